#pragma once
// Moving a unit with its whole subtree under another superior unit: the unit
// gets the next free level code below the superior, every unit beneath it is
// re-coded from that, and the candidates of every moved unit follow.
//
// planUnitMove checks the move and works out the new codes, applyUnitMove
// writes them; moveUnit does both in one transaction. None of them shows a
// window, except the level-limit message of GetNewUnitCode.

#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace quendal {

// One unit of a moved subtree, old and new codes.
struct UnitRecode {
    QString oldCod;
    QString oldLevCod;
    QString newCod;
    QString newLevCod;

    bool operator==(const UnitRecode &) const = default;
};

struct UnitMovePlan {
    // Why the move cannot be made, as the user is told; empty when it can.
    QString refusal;
    // The moved unit first, then its subtree, shallower levels first.
    QList<UnitRecode> rows;

    bool refused() const { return !refusal.isEmpty(); }
};

// The re-coding list for moving the unit with level code `unitLev` under the
// unit with level code `superiorLev`, or the refusal, checked in this order: no
// unit chosen (blank, or this installation's own unit), no superior chosen,
// the same unit, a superior beneath the unit, a unit that is not in the table,
// new codes longer than 15 characters, no free code below the superior.
// Reads only. Database failures throw platform::db::DbError.
UnitMovePlan planUnitMove(const QSqlDatabase &conn, const QString &unitLev, const QString &superiorLev);

// Writes a plan: each unit's row gets its new codes, and the candidates whose
// A0115A is the unit's old code get its new one. Runs in one transaction (a
// savepoint inside an open one); a failure undoes every write and throws.
void applyUnitMove(const QSqlDatabase &conn, const UnitMovePlan &plan);

// Plans and applies in one transaction. Returns the plan; a refused plan has
// written nothing. A failure leaves the database as it was and throws.
UnitMovePlan moveUnit(const QSqlDatabase &conn, const QString &unitLev, const QString &superiorLev);

} // namespace quendal
