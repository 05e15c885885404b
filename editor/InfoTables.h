#pragma once
// Reader of S_InfoTable, the list of information sets: captions, one or several
// records per candidate, menu order, order field and record limit.

#include "editor/DossoraExport.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

namespace dossora {

struct DOSSORA_EXPORT InfoTableRow {
    QString TblName;
    QString TblDesc;      // empty when missing
    bool Property = true; // true: one record per candidate
    int OtherProp = 0;    // menu order
    QString orderfield;   // as stored, possibly empty
    int maxnumber = 0;    // 0: no limit

    bool isMult() const { return !Property; }
    // The record-number column of a set: the table name followed by "99".
    QString recordNumberColumn() const { return TblName + QStringLiteral("99"); }
    // The order field, or the record-number column when none is stored.
    QString effectiveOrderField() const;
    bool hasLimit() const { return maxnumber > 0; }
};

class DOSSORA_EXPORT InfoTables {
public:
    // The sets of the editor's menu: names beginning with "a" (any case), by ascending OtherProp.
    static QList<InfoTableRow> menuSets(const QSqlDatabase &db);
    // Every set, by ascending table name (what the data exchange copies).
    static QList<InfoTableRow> all(const QSqlDatabase &db);
    // The row of one set; none when S_InfoTable lacks it.
    static std::optional<InfoTableRow> find(const QSqlDatabase &db, const QString &tabId);
    // A set without a row counts as a set of one record.
    static bool isMult(const QSqlDatabase &db, const QString &tabId);
};

} // namespace dossora
