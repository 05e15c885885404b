/*
 * Loads both caption tables into hashes once, after which the two lookups answer from memory
 * without touching the database. Loading and lookup normalise names in the same way, trimmed and
 * lower-cased, so a caller may pass any case or stray blanks. A blank caption is dropped while
 * loading, which lets the fallbacks treat it like a missing one.
 */
#include "exchange/InfoCaptions.h"

#include "platform/Db.h"

namespace quendal {

namespace {

QString fieldKey(const QString &table, const QString &column)
{
    // The bar keeps table and column apart: without it "A0" with "115A" and "A01" with "15A" would
    // share one key.
    return table.trimmed().toLower() + u'|' + column.trimmed().toLower();
}

} // namespace

InfoCaptions InfoCaptions::load(const QSqlDatabase &db)
{
    InfoCaptions captions;
    auto sets = platform::db::query(db, QStringLiteral("SELECT TblName, TblDesc FROM S_InfoTable"));
    for (sets.moveFirst(); !sets.eof(); sets.moveNext()) {
        const QString caption = sets.text(QStringLiteral("TblDesc")).trimmed();
        if (!caption.isEmpty())
            captions.m_sets.insert(sets.text(QStringLiteral("TblName")).trimmed().toLower(), caption);
    }
    auto items = platform::db::query(db, QStringLiteral("SELECT tblname, ItemName, ItemDesc FROM S_InfoItem"));
    for (items.moveFirst(); !items.eof(); items.moveNext()) {
        const QString caption = items.text(QStringLiteral("ItemDesc")).trimmed();
        if (!caption.isEmpty())
            captions.m_fields.insert(
                fieldKey(items.text(QStringLiteral("tblname")), items.text(QStringLiteral("ItemName"))), caption);
    }
    return captions;
}

QString InfoCaptions::setCaption(const QString &table) const { return m_sets.value(table.trimmed().toLower(), table); }

QString InfoCaptions::fieldCaption(const QString &table, const QString &column) const
{
    const auto found = m_fields.constFind(fieldKey(table, column));
    if (found != m_fields.cend())
        return *found;
    // Columns the program keeps itself have no field in S_InfoItem: a set's record
    // number, and the candidate's nominating unit.
    if (column.trimmed().compare(table.trimmed() + QStringLiteral("99"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("记录序号");
    if (column.trimmed().compare(QLatin1String("A0115A"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("推荐单位");
    // The column comes back as the caller wrote it, neither trimmed nor lower-cased.
    return column;
}

} // namespace quendal
