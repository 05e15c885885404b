#pragma once
// What the subordinate-unit grid writes: the units it renamed, removed and
// added, and nothing else, so that the level codes, addresses and contacts of
// the unit table stay as they are.

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVector>

namespace quendal {

// One unit row of the grid.
struct SubUnitRow {
    QString code;         // DmCod: stored, or the one a new unit will get
    QString levCod;       // DmLevCod
    QString name;         // as edited, blanks removed at both ends
    QString originalName; // as loaded; empty for a new unit
    bool isNew = false;
};

struct SubUnitChanges {
    QVector<SubUnitRow> renamed;
    QVector<SubUnitRow> added;
    QStringList removed; // DmCod of the units taken out of the grid
    bool isEmpty() const { return renamed.isEmpty() && added.isEmpty() && removed.isEmpty(); }
};

// The changes between the rows as loaded and as the grid holds them now. New
// rows without a name or a code are no units yet.
SubUnitChanges subUnitChanges(const QVector<SubUnitRow> &rows, const QStringList &removedCodes);

// Writes the changes in one transaction: renames by DmCod, removals, then new
// units with DmAttr "1". A failure throws DbError and leaves the table as it was.
void saveSubUnitChanges(const QSqlDatabase &db, const SubUnitChanges &changes);

} // namespace quendal
