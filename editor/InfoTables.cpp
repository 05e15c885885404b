/*
 * Turns rows of S_InfoTable into InfoTableRow values. The lookups differ only in the where and
 * order clauses they append to one shared select; readRows runs the statement and evens out
 * missing or odd values. Nothing is cached, so each call queries the connection it is given.
 */
#include "editor/InfoTables.h"

#include "platform/Db.h"

namespace dossora {

namespace db = platform::db;

namespace {

const QString kSelect =
    QStringLiteral("select TblName, TblDesc, Property, OtherProp, orderfield, maxnumber from S_InfoTable");

QList<InfoTableRow> readRows(const QSqlDatabase &conn, const QString &sql, const QVariantList &params = {})
{
    db::RowSet rs = db::query(conn, sql, params);
    QList<InfoTableRow> rows;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        InfoTableRow row;
        row.TblName = rs.text("TblName");
        row.TblDesc = rs.text("TblDesc");
        // A missing Property reads as one record, as a set without a row does.
        row.Property = rs.isNull("Property") || rs.value("Property").toInt() != 0;
        row.OtherProp = rs.value("OtherProp").toInt();
        // Trimming makes an order field of blanks count as empty, so effectiveOrderField falls
        // back to the record number: "A0299" for the set A02.
        row.orderfield = rs.text("orderfield").trimmed();
        // A missing or negative limit becomes 0, which hasLimit reads as no limit.
        row.maxnumber = qMax(0, rs.value("maxnumber").toInt());
        rows.append(row);
    }
    return rows;
}

} // namespace

QString InfoTableRow::effectiveOrderField() const { return orderfield.isEmpty() ? recordNumberColumn() : orderfield; }

QList<InfoTableRow> InfoTables::menuSets(const QSqlDatabase &db)
{
    return readRows(db, kSelect + QStringLiteral(" where TblName like 'a%' order by OtherProp, TblName"));
}

QList<InfoTableRow> InfoTables::all(const QSqlDatabase &db)
{
    return readRows(db, kSelect + QStringLiteral(" order by TblName"));
}

std::optional<InfoTableRow> InfoTables::find(const QSqlDatabase &db, const QString &tabId)
{
    const QList<InfoTableRow> rows = readRows(db, kSelect + QStringLiteral(" where TblName = ?"), {tabId});
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

bool InfoTables::isMult(const QSqlDatabase &db, const QString &tabId)
{
    const std::optional<InfoTableRow> row = find(db, tabId);
    // The row is tested first because find gives none for an unlisted set.
    return row && row->isMult();
}

} // namespace dossora
