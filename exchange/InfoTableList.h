#pragma once
// The information sets a data package carries, in the order the package writer
// and the merge walk them: one entry per set of S_InfoTable (by table name),
// then the unit table.

#include <QSqlDatabase>
#include <QString>
#include <QVector>

namespace quendal {

struct InfoTableEntry {
    QString TblName;  // the table name as stored, blanks trimmed
    QString TblDesc;  // its caption
    int MultiRow = 0; // 1: several rows per candidate, numbered in TblName + "99"

    bool isUnitTable() const { return TblName.compare(UnitTableName, Qt::CaseInsensitive) == 0; }

    static inline const QString UnitTableName = QStringLiteral("KDTB76");
};
using InfoTableList = QVector<InfoTableEntry>;

// Replaces the list with the sets of S_InfoTable (blank names skipped) and the
// unit table "KDTB76" / "单位推选表" last. False after telling the user: no set
// at all ("系统没有设置人员信息集！") or a database error (its text, "人员信息集").
bool GetInfoTableList(const QSqlDatabase &db, InfoTableList &list);

} // namespace quendal
