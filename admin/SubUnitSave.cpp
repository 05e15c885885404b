/*
 * Sorts the grid's rows into renamed and added units, passes the removed codes through, and writes
 * all three groups in one transaction.
 */
#include "admin/SubUnitSave.h"

#include "platform/Db.h"

namespace quendal {

namespace db = platform::db;

SubUnitChanges subUnitChanges(const QVector<SubUnitRow> &rows, const QStringList &removedCodes)
{
    SubUnitChanges changes;
    changes.removed = removedCodes;
    for (const SubUnitRow &row : rows) {
        if (row.isNew) {
            // A half-filled new row is skipped without a message.
            if (!row.name.isEmpty() && !row.code.isEmpty())
                changes.added.append(row);
        } else if (row.name != row.originalName && !row.name.isEmpty()) {
            // A stored unit whose name was cleared is not a rename and keeps its stored name.
            changes.renamed.append(row);
        }
    }
    return changes;
}

void saveSubUnitChanges(const QSqlDatabase &conn, const SubUnitChanges &changes)
{
    db::Transaction transaction(conn);
    for (const SubUnitRow &row : changes.renamed)
        db::exec(conn, QStringLiteral("update KDTB76 set DmCpt = ? where DmCod = ?"), {row.name, row.code});
    // Removals run before the inserts, so a code freed here can be given to a new unit in the same
    // save.
    for (const QString &code : changes.removed)
        db::exec(conn, QStringLiteral("delete from KDTB76 where DmCod = ?"), {code});
    // A new unit's name also fills DmAbr.
    for (const SubUnitRow &row : changes.added)
        db::exec(conn, QStringLiteral("insert into KDTB76 (DmCod,DmCpt,DmLevCod,DmAbr,DmAttr) values (?,?,?,?,'1')"),
                 {row.code, row.name, row.levCod, row.name});
    transaction.commit();
}

} // namespace quendal
