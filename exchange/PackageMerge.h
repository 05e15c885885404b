#pragma once
// Merges an unpacked data package into this database: the selected candidates
// with every row of every information set, their photos, and the sender's unit
// tree re-coded under a receiving unit (the target level code).

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace quendal {

struct AppState;

// The selected candidates' rows of every set this installation lists: their old
// rows go, the package's rows come in with new order numbers after the largest,
// their units re-based under the target. True when every set was merged; false
// after a message, with the database as it was.
bool PersonDataImport(const AppState &state, const QString &folder, const QStringList &ids, const QString &target);

// Copies the selected candidates' photos into the photo folder, replacing older
// ones. False after a message.
bool PersonPhotoImport(const AppState &state, const QString &folder, const QStringList &ids);

// The package's units, re-based under the target, each replacing the unit of
// the same code. False after a message (none when the package has no unit and
// the target is not "001"), with the database as it was.
bool UnitDataImport(const AppState &state, const QString &folder, const QString &target);

// The level code of a unit in the package's unit file; "" when there is none.
QString GetPackUnitLevCod(const QString &unitCode, const QString &unitFile);

// The largest order number (A0199) of the candidates; 0 when there is none.
qint64 GetMaxPersonOrder(const QSqlDatabase &db);

// The longest level code among the package's units; -1 (after no message) when
// the unit file cannot be read.
int LongestPackageLevelCode(const QString &folder);

enum class MergeOutcome {
    Refused,      // nothing changed; the reason was shown
    Merged,       // candidates, units and photos are in
    PhotosFailed, // candidates and units are in; a photo could not be copied (shown)
};

// The import's finish: candidates and units in one transaction, then, once that
// is committed, the photos.
MergeOutcome MergePackage(const AppState &state, const QString &folder, const QStringList &ids, const QString &target);

} // namespace quendal
