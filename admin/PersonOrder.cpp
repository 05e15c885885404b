/*
 * Finds the candidates whose order number no longer fits their grid row and stores the new
 * numbers. Grid text becomes a number through orderNumberValue, orderChanges compares old with
 * new, and writeOrderChanges saves only the differences.
 */
#include "admin/PersonOrder.h"

#include "platform/Db.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <cmath>

namespace quendal {

namespace db = platform::db;

// The left join keeps candidates whose sex code is missing from the code table.
const QString kPersonOrderSql =
    QStringLiteral("Select A01.A0199,A01.A00,A01.A0101,A01.A0115,A01.A0104,GB2261_A0102.dmcpt as A0102 "
                   "From (A01 LEFT JOIN GB2261 GB2261_A0102 ON A01.A0102 = GB2261_A0102.dmcod) Order by A01.A0199");

QVector<OrderChange> orderChanges(const QVector<OrderRow> &rows)
{
    QVector<OrderChange> changes;
    for (const OrderRow &row : rows)
        if (row.oldNumber != row.positionNumber)
            changes.append({row.id, row.positionNumber});
    return changes;
}

double orderNumberValue(const QString &text)
{
    // Takes the longest number at the start and ignores the rest: " 12.5abc" gives 12.5, "1e3"
    // gives 1000.
    static const QRegularExpression leadingNumber(
        QStringLiteral("^\\s*([+-]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][+-]?\\d+)?)"));
    const QRegularExpressionMatch m = leadingNumber.match(text);
    if (!m.hasMatch())
        return 0;
    const double value = m.captured(1).toDouble();
    // A text such as "1e999" overflows to infinity and counts as 0.
    return std::isfinite(value) ? value : 0;
}

namespace {

// Whole numbers are bound as integers, so the column keeps integer values.
QVariant boundNumber(double number)
{
    // Below 9.0e15 a double still holds whole numbers exactly, so the cast loses nothing: 3.0 is
    // bound as 3, 2.5 stays a double.
    if (std::trunc(number) == number && std::abs(number) < 9.0e15)
        return QVariant(qint64(number));
    return QVariant(number);
}

} // namespace

void writeOrderChanges(const QSqlDatabase &conn, const QVector<OrderChange> &changes)
{
    if (changes.isEmpty())
        return;
    db::Transaction transaction(conn);
    // One prepared statement for every row: a save may move thousands.
    QSqlQuery update(conn);
    if (!update.prepare(QStringLiteral("update A01 set A0199 = ? where A00 = ?")))
        throw db::DbError(update.lastError());
    for (const OrderChange &change : changes) {
        update.bindValue(0, boundNumber(change.number));
        update.bindValue(1, change.id);
        if (!update.exec())
            throw db::DbError(update.lastError());
    }
    transaction.commit();
}

} // namespace quendal
