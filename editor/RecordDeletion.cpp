#include "editor/RecordDeletion.h"

#include "editor/SqlNames.h"

#include "platform/Db.h"

namespace dossora {

namespace db = platform::db;

void DeleteRecord(const QSqlDatabase &conn, const cWhInfo &info)
{
    const QString tabId = info.TabId();
    const SqlNames names(conn, tabId);
    const QString personId = info.personID();
    db::Transaction transaction(conn);
    if (info.IsMult()) {
        const QString number = names.quotedColumn(tabId + QStringLiteral("99"));
        db::exec(conn, QStringLiteral("delete from %1 where A00 = ? and %2 = ?").arg(names.quotedTable(), number),
                 {personId, info.id()});
        // The rest are numbered 1..n in their order; each new number is free
        // when it is given, as the old numbers only grow.
        const db::RowSet rest = db::query(
            conn,
            QStringLiteral("select %1 from %2 where A00 = ? and %1 > 0 order by %1").arg(number, names.quotedTable()),
            {personId});
        int next = 1;
        for (int r = 0; r < rest.recordCount(); ++r, ++next) {
            const int old = rest.at(r, 0).toInt();
            if (old == next)
                continue;
            db::exec(conn,
                     QStringLiteral("update %1 set %2 = ? where A00 = ? and %2 = ?").arg(names.quotedTable(), number),
                     {next, personId, old});
        }
    } else {
        // The basic record takes the candidate's rows of every other set with it.
        db::exec(conn, QStringLiteral("delete from %1 where A00 = ?").arg(names.quotedTable()), {personId});
    }
    transaction.commit();
}

} // namespace dossora
