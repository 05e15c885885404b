#include "editor/FieldModel.h"

#include "editor/SqlNames.h"
#include "platform/Db.h"

#include <QDate>

namespace dossora {

namespace db = platform::db;

namespace {

db::RowSet readInfoItems(const QSqlDatabase &conn, const QString &tabId)
{
    // "Check" and "IsNUll" are SQL keywords and need their quotes.
    return db::query(conn,
                     QStringLiteral("select tblname, ItemName, ItemDesc, FieldType, FieldLength, CodeTable, style, "
                                    "\"Check\", FldOrder, FldWidth, FldExplain, \"IsNUll\" "
                                    "from S_InfoItem where tblname = ?"),
                     {tabId});
}

std::unique_ptr<cFieldItem> itemFromRow(const db::RowSet &rs)
{
    auto item = std::make_unique<cFieldItem>();
    item->setTblName(rs.text("tblname"));
    item->setItemName(rs.text("ItemName"));
    item->setItemDesc(rs.text("ItemDesc"));
    item->setFieldType(rs.text("FieldType"));
    item->setFieldLength(rs.isNull("FieldLength") ? QStringLiteral("0") : rs.text("FieldLength"));
    item->setCodeTable(rs.text("CodeTable"));
    item->setStyle(rs.text("style"));
    item->setCheck(rs.text("Check"));
    item->setFldOrder(rs.text("FldOrder"));
    item->setFldWidth(rs.isNull("FldWidth") ? qint16(2000) : qint16(rs.value("FldWidth").toInt()));
    item->setFldExplain(rs.text("FldExplain"));
    item->setIsNUll(rs.isNull("IsNUll") || rs.value("IsNUll").toInt() != 0);
    return item;
}

QString itemKey(const db::RowSet &rs) { return rs.text("tblname") + QLatin1Char('_') + rs.text("ItemName"); }

// A stored value as the panels expect it: Null as empty text, a date column as a QDate.
QVariant storedValue(const cFieldItem &item, const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    if (item.FieldType().compare(QLatin1String("datetime"), Qt::CaseInsensitive) == 0) {
        const QDate date = QDate::fromString(value.toString().left(10), Qt::ISODate);
        if (date.isValid())
            return date;
    }
    return value;
}

QString codeCaption(const QSqlDatabase &conn, const QString &codeTable, const QVariant &code)
{
    const SqlNames table(conn, codeTable);
    const db::RowSet rs = db::query(
        conn, QStringLiteral("select DmCpt from %1 where DmCod = ?").arg(table.quotedTable()), {code.toString()});
    return rs.recordCount() > 0 ? rs.at(0, 0).toString() : QString();
}

} // namespace

cFieldItems GetFieldItems(const QSqlDatabase &db, const QString &TabId)
{
    db::RowSet rs = readInfoItems(db, TabId);
    cFieldItems items;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        items.Add(itemFromRow(rs), itemKey(rs));
    return items;
}

cFieldItems GetFieldItemsValue(const QSqlDatabase &db, const QString &TabId, const QString &personID, qint16 id)
{
    db::RowSet meta = readInfoItems(db, TabId);
    cFieldItems items;
    if (meta.recordCount() == 0)
        return items;

    const SqlNames table(db, TabId);
    QString sql = QStringLiteral("select * from %1 where A00 = ?").arg(table.quotedTable());
    QVariantList params{personID};
    if (id >= 1) {
        sql += QStringLiteral(" and %1 = ?").arg(table.quotedColumn(TabId + QStringLiteral("99")));
        params.append(int(id));
    }
    sql += QStringLiteral(" limit 1");
    db::RowSet record = db::query(db, sql, params);
    const bool found = record.recordCount() > 0;

    for (meta.moveFirst(); !meta.eof(); meta.moveNext()) {
        std::unique_ptr<cFieldItem> item = itemFromRow(meta);
        // Every metadata row must name a column of the set, whether or not a record is there.
        const QString column = table.column(item->ItemName());
        if (found) {
            item->setDmcod(storedValue(*item, record.value(column)));
            if (!item->CodeTable().isEmpty())
                item->setDmcpt(codeCaption(db, item->CodeTable(), item->Dmcod()));
        }
        items.Add(std::move(item), itemKey(meta));
    }
    return items;
}

} // namespace dossora
