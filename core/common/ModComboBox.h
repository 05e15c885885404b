#pragma once
// Drop-down lists filled from queries, and finding an entry by its text.

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

class QComboBox;

namespace quendal {

// The units of a unit drop-down, shallower levels first, then by code.
inline const QString kUnitComboSql =
    QStringLiteral("select DmLevCod,DmCpt from KDTB76 order by length(DmLevCod),DmCod");

// Clears the drop-down and adds one entry per record: the named fields, each
// through GetFieldStr mode 0, joined by "|". Then selects the first entry when
// there is one; that selection is the one currentIndexChanged the filling
// emits. A failure is reported through ReportError ("FillControl:"); the
// entries added until then stay and none is selected.
void FillCombo(const QSqlDatabase &conn, const QString &sql, QComboBox *combo, const QStringList &fields);

// FillCombo with kUnitComboSql: entries "DmLevCod|DmCpt".
void FillUnitCombo(const QSqlDatabase &conn, QComboBox *combo);

// Index of the first entry whose text (blanks removed at both ends) equals the
// value (exact) or contains it (not exact), case counting; -1 when none does,
// and for a null value or one that is blank.
int GetComboIndex(const QComboBox *combo, const QVariant &value, bool exact);

} // namespace quendal
