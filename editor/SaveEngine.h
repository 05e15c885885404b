#pragma once
// Writing the record shown in an information-set panel: the candidate record and
// any other set with one record per candidate by insert or by updating the
// shown columns (columns no panel shows are kept), a set with several records
// per candidate by replacing the record and numbering the candidate's records
// 1..n in the set's order. Every save is one transaction: a failure leaves the stored rows
// as they were. Refused rules are shown in one box titled "错误信息", run-time
// errors in one titled "信息保存".

#include "editor/DossoraExport.h"
#include "editor/FieldControl.h"
#include "editor/cFieldItems.h"
#include "editor/cWhInfo.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace dossora {

// The values of DealType, a 32-bit number in the editor window's interface.
inline constexpr int DealNew = 0;    // the candidate has no stored basic record yet
inline constexpr int DealStored = 3; // it has one

class DOSSORA_EXPORT SaveEngine {
public:
    struct Request {
        int DealType = DealNew; // DealNew or DealStored
        int PersonType = 1; // candidate kind, stored with a new candidate record
        cWhInfo WhInfo;     // set, candidate, record number and order field of the panel
    };

    struct Result {
        bool saved = false;
        // Record number ({T}99) of the written record after renumbering; 0 for a
        // single-record set and the candidate record.
        int recordNumber = 0;
        int orderNumber = 0;   // A0199 given to a new candidate record
        bool nameRead = false; // the candidate record was written: personName is its name
        QString personName;    // A0101, empty when Null, for the window's name label
        QString focusControl;  // the control of the first refused rule
    };

    // Validates the panel's controls (in the panel's order) against its field
    // items and writes the record. fieldItems may be null (a panel without
    // fields), which is a run-time error.
    static Result Save(const QSqlDatabase &db, const Request &request, const QList<FieldControl> &controls,
                       const cFieldItems *fieldItems);

    static QString errorTitle() { return QStringLiteral("信息保存"); }
};

} // namespace dossora
