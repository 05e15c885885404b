/*
 * Numbers all candidates by their stored order and writes a code built from year and position to
 * each. The ids are collected first, then one prepared update runs per candidate inside a
 * transaction.
 */
#include "admin/SelectionCodes.h"

#include "core/common/PublicFunction.h"
#include "platform/Db.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace quendal {

namespace db = platform::db;

QString selectionCode(const QString &year, int position)
{
    // Year "2024" and position 7 give "QX" + "24" + "007". A year typed with two characters or
    // fewer contributes nothing.
    return QStringLiteral("QX") + year.mid(2) + PadStrBySide(QString::number(position), 0, QStringLiteral("0"), 3);
}

int generateSelectionCodes(const QSqlDatabase &conn, const QString &year)
{
    // The order is read to the end before the first write, so the updates
    // cannot disturb the walk.
    const db::RowSet rs = db::query(conn, QStringLiteral("select A00 from A01 order by A0199"));
    QStringList ids;
    ids.reserve(rs.recordCount());
    for (int r = 0; r < rs.recordCount(); ++r)
        ids << rs.at(r, 0).toString();

    db::Transaction transaction(conn);
    QSqlQuery update(conn);
    if (!update.prepare(QStringLiteral("update A01 set A0137 = ? where A00 = ?")))
        throw db::DbError(update.lastError());
    for (int i = 0; i < ids.size(); ++i) {
        // The list index starts at 0, positions at 1.
        update.bindValue(0, selectionCode(year, i + 1));
        update.bindValue(1, ids[i]);
        if (!update.exec())
            throw db::DbError(update.lastError());
    }
    transaction.commit();
    return int(ids.size());
}

} // namespace quendal
