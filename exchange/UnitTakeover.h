#pragma once
// Before a merge replaces units of this installation: a package's unit, re-based
// under the receiving unit, replaces the unit of the same code here. When that
// unit has another name, the clerk's own unit would silently become the
// sender's, with this installation's candidates under it, so the merge asks
// first. The same sender sending again (same code, same name) is not asked about.

#include <QSqlDatabase>
#include <QString>
#include <QVector>

namespace quendal {

class MergePlan;

// A unit of this installation that a package's unit would rename.
struct UnitTakeover {
    QString level;       // its level code
    QString nameHere;    // DmCpt here
    QString namePackage; // DmCpt in the package
    int candidates = 0;  // this installation's candidates in it or beneath it, the merged ones aside
};

// The units of a loaded plan that would replace a unit of another name, in the
// plan's unit order. DbError when the database cannot be read.
QVector<UnitTakeover> FindUnitTakeovers(const QSqlDatabase &db, const MergePlan &plan);

// Asks (Yes/No) when the plan would rename units of this installation, listing
// them. True when none would be renamed or the clerk agreed. DbError as above.
bool ConfirmUnitTakeovers(const QSqlDatabase &db, const MergePlan &plan);

} // namespace quendal
