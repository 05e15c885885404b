#pragma once
// The walk of a panel's controls before a save: for each value control, which
// column is written with which value (already converted for binding), and the
// save-time rules of the field's type. Failed rules become lines of one message;
// nothing is written while there is one. Texts are taken cleaned (platform::cleanText):
// what is checked and stored is what the field shows.

#include "editor/DossoraExport.h"
#include "editor/FieldControl.h"
#include "editor/cFieldItems.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace dossora {

struct DOSSORA_EXPORT ColumnEntry {
    QString column;       // ItemName of the field
    bool setNull = false; // true: the column becomes Null (an insert leaves it out)
    QVariant value;       // converted: ISO date text, integer, 0/1/2, or text (never a null string)

    bool operator==(const ColumnEntry &) const = default;
};

class DOSSORA_EXPORT SaveWalk {
public:
    enum class Mode { Insert, Update };

    struct Result {
        QList<ColumnEntry> entries; // in walk order
        QString messages;           // the failed rules' lines, joined by CR LF; empty when all pass
        QString focusControl;       // the control of the first failed rule
        bool passed() const { return messages.isEmpty(); }
    };

    // Walks the controls in the order given. basicRecord adds the identity-card
    // rules of the candidate record. A value control without a field item
    // throws FieldModelError.
    static Result run(const QList<FieldControl> &controls, const cFieldItems &items, Mode mode, bool basicRecord);

    // The text of the box that shows refused rules.
    static QString messageTitle() { return QStringLiteral("错误信息"); }
};

} // namespace dossora
