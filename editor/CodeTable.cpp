/*
 * Reads code tables whose names are only known at run time. open() matches the name against the
 * database's own table list and notes which optional columns exist; the object it returns then
 * builds its statements from that name and those two flags. codesOfLength() and search() differ
 * only in their condition, which read() joins to a common select list, filter and order. The two
 * static metadata readers need no opened table, since there the name is a bound value.
 */
#include "editor/CodeTable.h"

#include "platform/Db.h"

#include <QSqlRecord>

namespace dossora {

namespace {

bool hasColumn(const QSqlRecord &record, const char *column)
{
    for (int i = 0; i < record.count(); ++i)
        if (record.fieldName(i).compare(QLatin1String(column), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Makes an SQL identifier by doubling inner quotes: a"b becomes "a""b", so a quote in the name
// cannot end the identifier early.
QString quoted(const QString &identifier)
{
    QString inner = identifier;
    return QLatin1Char('"') + inner.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

} // namespace

CodeTable::CodeTable(const QSqlDatabase &db, const QString &name, bool hasShorthand, bool hasAttr)
    : m_db(db), m_name(name), m_hasShorthand(hasShorthand), m_hasAttr(hasAttr)
{}

std::optional<CodeTable> CodeTable::open(const QSqlDatabase &db, const QString &name)
{
    if (name.trimmed().isEmpty())
        return std::nullopt;
    for (const QString &table : db.tables(QSql::Tables)) {
        if (table.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        const QSqlRecord record = db.record(table);
        if (!hasColumn(record, "DmCod") || !hasColumn(record, "DmCpt"))
            return std::nullopt;
        // Passes on the database's spelling of the name, not the caller's, because a quoted
        // identifier may be compared with regard to case.
        return CodeTable(db, table, hasColumn(record, "DmHnd"), hasColumn(record, "DmAttr"));
    }
    return std::nullopt;
}

std::optional<QString> CodeTable::description(const QSqlDatabase &db, const QString &name)
{
    const QVariant value =
        platform::db::scalar(db, QStringLiteral("select codtbldsc from S_CodeTableDefine where dmgrp = ?"), {name});
    // No row and a Null description both give nullopt; an empty description is returned as an
    // empty string.
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toString();
}

QList<int> CodeTable::levelLengths(const QSqlDatabase &db, const QString &name)
{
    const platform::db::RowSet rows = platform::db::query(
        db, QStringLiteral("select Bit from S_CodeLevDefine where dmgrp = ? order by LevelNum"), {name});
    QList<int> lengths;
    // Lengths are narrowed to 16 bits, so a stored 65537 would come out as 1.
    for (int r = 0; r < rows.recordCount(); ++r)
        lengths << qint16(rows.at(r, 0).toInt());
    return lengths;
}

QString CodeTable::selectList() const
{
    // A missing column is replaced by a constant, so the result has the same four columns for any
    // table and read() can fetch them by position. One arg call fills all three places in a single
    // pass, so a "%1" inside the table name is not taken for a placeholder.
    return QStringLiteral("select DmCod, DmCpt, %1 as Hnd, %2 as Sel from %3 ")
        .arg(m_hasShorthand ? QStringLiteral("coalesce(DmHnd, '')") : QStringLiteral("''"),
             m_hasAttr ? QStringLiteral("(coalesce(cast(DmAttr as integer), 0) <> 0)") : QStringLiteral("0"),
             quoted(m_name));
}

// The condition is pasted in after an "and": it must be fixed text with "?" for each value, and an
// "or" in it needs its own parentheses, or it would bypass the filter on empty codes and captions.
QList<CodeEntry> CodeTable::read(const QString &where, const QVariantList &params) const
{
    const platform::db::RowSet rows =
        platform::db::query(m_db,
                            selectList() + QStringLiteral("where DmCod <> '' and DmCpt <> '' and ") + where +
                                QStringLiteral(" order by DmCod"),
                            params);
    QList<CodeEntry> entries;
    entries.reserve(rows.recordCount());
    for (int r = 0; r < rows.recordCount(); ++r)
        entries.append(
            {rows.at(r, 0).toString(), rows.at(r, 1).toString(), rows.at(r, 2).toString(), rows.at(r, 3).toInt() != 0});
    return entries;
}

QList<CodeEntry> CodeTable::codesOfLength(int length) const
{
    return read(QStringLiteral("length(DmCod) = ?"), {length});
}

// Typed "a%" becomes "%a%\%%": an "a", then anything, then a real percent sign, then anything.
// Empty text gives "%", which matches every caption that is not Null.
QString CodeTable::searchPattern(const QString &typed)
{
    QString pattern = QStringLiteral("%");
    for (const QChar c : typed) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            pattern += QLatin1Char('\\');
        pattern += c;
        pattern += QLatin1Char('%');
    }
    return pattern;
}

QList<CodeEntry> CodeTable::search(const QString &typed) const
{
    if (!m_hasAttr)
        return {}; // without DmAttr no code is selectable
    const QString pattern = searchPattern(typed);
    // The same pattern is bound twice, once for the caption and once for the shorthand; without a
    // DmHnd column that half must be left out, or the statement would fail.
    if (m_hasShorthand)
        return read(QStringLiteral("(coalesce(cast(DmAttr as integer), 0) <> 0) and "
                                   "(DmCpt like ? escape '\\' or DmHnd like ? escape '\\')"),
                    {pattern, pattern});
    return read(QStringLiteral("(coalesce(cast(DmAttr as integer), 0) <> 0) and DmCpt like ? escape '\\'"), {pattern});
}

} // namespace dossora
