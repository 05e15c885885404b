/*
 * Turns table and column names given as text into the database's own spelling, so that they can be
 * put into SQL where bound parameters are not possible. The constructor resolves the table first
 * and then reads its column names once; the lookups afterwards work on that list and do not query
 * again. Quoting is a separate last step, applied to a name already found.
 */
#include "editor/SqlNames.h"

#include "editor/FieldModelError.h"
#include "platform/Db.h"

namespace dossora {

namespace db = platform::db;

namespace {

// Tables and views both count, matched without regard to case. An empty result means no match,
// which both callers test for.
QString canonicalTable(const QSqlDatabase &db, const QString &table)
{
    if (table.trimmed().isEmpty())
        return QString();
    return db::scalar(db,
                      QStringLiteral("select name from sqlite_master where type in ('table', 'view') and "
                                     "name = ? collate nocase"),
                      {table})
        .toString();
}

} // namespace

SqlNames::SqlNames(const QSqlDatabase &db, const QString &table)
{
    m_table = canonicalTable(db, table);
    if (m_table.isEmpty())
        throw FieldModelError(QStringLiteral("数据库中没有数据表 %1").arg(table));
    // Uses the resolved m_table, not the spelling passed in.
    const db::RowSet rs = db::query(db, QStringLiteral("select name from pragma_table_info(?)"), {m_table});
    for (int r = 0; r < rs.recordCount(); ++r)
        m_columns.append(rs.at(r, 0).toString());
}

bool SqlNames::tableExists(const QSqlDatabase &db, const QString &table)
{
    return !canonicalTable(db, table).isEmpty();
}

bool SqlNames::hasColumn(const QString &column) const { return m_columns.contains(column, Qt::CaseInsensitive); }

QString SqlNames::column(const QString &column) const
{
    for (const QString &c : m_columns) {
        if (c.compare(column, Qt::CaseInsensitive) == 0)
            return c;
    }
    throw FieldModelError(QStringLiteral("数据表 %1 中没有字段 %2").arg(m_table, column));
}

// Each term is rebuilt from a known column and a fixed keyword. With a column stored as A0104,
// "a0104  desc" becomes "A0104" in double quotes followed by DESC. An empty list or a trailing
// comma yields a term without words and throws.
QString SqlNames::orderBy(const QString &orderFields) const
{
    QStringList terms;
    for (const QString &term : orderFields.split(QLatin1Char(','))) {
        const QStringList words = term.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty() || words.size() > 2)
            throw FieldModelError(QStringLiteral("数据表 %1 的排序字段无效：%2").arg(m_table, orderFields));
        QString sql = quotedColumn(words[0]);
        if (words.size() == 2) {
            const QString dir = words[1].toUpper();
            if (dir != QLatin1String("ASC") && dir != QLatin1String("DESC"))
                throw FieldModelError(QStringLiteral("数据表 %1 的排序字段无效：%2").arg(m_table, orderFields));
            sql += QLatin1Char(' ') + dir;
        }
        terms.append(sql);
    }
    return terms.join(QStringLiteral(", "));
}

// Doubles embedded quotes, so a"b comes back as "a""b".
QString SqlNames::quote(const QString &identifier)
{
    QString q = identifier;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

} // namespace dossora
