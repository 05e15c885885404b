/*
 * Reads S_InfoTable in name order into the caller's list and closes it with the fixed unit table.
 * The list is emptied before the query and again on a database error, so a false result never
 * leaves a partial list behind.
 */
#include "exchange/InfoTableList.h"

#include "platform/Db.h"
#include "platform/FailureBox.h"
#include "platform/MessageBox.h"

namespace quendal {

bool GetInfoTableList(const QSqlDatabase &db, InfoTableList &list)
{
    list.clear();
    try {
        auto rs =
            platform::db::query(db, QStringLiteral("SELECT TblName, TblDesc, Property, OtherProp FROM S_InfoTable "
                                                   "ORDER BY TblName"));
        if (rs.recordCount() == 0) {
            platform::msgBox(QStringLiteral("系统没有设置人员信息集！"), platform::Buttons::Ok,
                             platform::Icon::Exclamation, QStringLiteral("人员信息导入导出"));
            return false;
        }
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            const QString name = rs.text(QStringLiteral("TblName")).trimmed();
            if (name.isEmpty())
                continue;
            // A set without the one-row mark keeps several rows per candidate.
            const QVariant oneRow = rs.value(QStringLiteral("Property"));
            // Only a valid value that reads as false makes the set multi-row; an invalid one
            // leaves it at 0, and planSet then demands no record number column of its file.
            const bool multiRow = oneRow.isValid() && !oneRow.toBool();
            list.append({name, rs.text(QStringLiteral("TblDesc")), multiRow ? 1 : 0});
        }
    } catch (const platform::db::DbError &e) {
        list.clear();
        platform::showFailure(e, QStringLiteral("人员信息集"));
        return false;
    }
    list.append({InfoTableEntry::UnitTableName, QStringLiteral("单位推选表"), 0});
    return true;
}

} // namespace quendal
