#pragma once
// Merges an unpacked data package into this database: the selected candidates
// with every row of every information set, their photos, and the sender's unit
// tree re-coded under a receiving unit (the target level code).
//
// The package came from outside. Each operation checks it whole (files present,
// readable and not case-ambiguous, ids of the candidate form, columns known to
// the receiving table, keys unique, level codes well formed and no deeper than
// five levels once re-based, values of the kinds and lengths the receiving
// fields declare, photos under a size cap) and refuses the whole package if any
// check fails, with a message naming file, row and column, or, for a candidate's
// value, the candidate, set and field (file and row in the details). Everything but the sets' rows is checked
// before the first write; the rows, too many to hold, are checked as they are
// read and written, inside the one transaction, which a refusal rolls back: the
// database is left as it was. The photos are written beside their places before
// the commit and put in place after it (exchange/StagedPhotos.h), so that a stop
// at any moment leaves rows and photos in step once FinishPhotoMerges ran. This
// installation's own unit row ("001") is never replaced by a sender's unit.
//
// The merge's steps one part at a time are private to this library:
// exchange/PackageMergeSteps.h.

#include <QString>
#include <QStringList>

namespace quendal {

struct AppState;

// The longest level code among the package's units; -1 (after no message) when
// the unit file cannot be read.
int LongestPackageLevelCode(const QString &folder);

enum class MergeOutcome {
    Refused,      // nothing changed; the reason was shown
    Declined,     // nothing changed: the clerk would not have units of this installation renamed
    Merged,       // candidates, units and photos are in
    PhotosFailed, // candidates and units are in; a photo could not be copied (shown)
};

// Settles the photos an interrupted merge left waiting: put in place when the
// merge committed, removed when it did not. Run at start-up and before each
// merge. Tells the user when photos were put in place, and why when some could
// not be settled (then false: no merge may start over them).
bool FinishPhotoMerges(const AppState &state);

// The import's finish: the whole package checked first, then, when units of
// this installation would be renamed, the clerk asked (exchange/UnitTakeover.h);
// candidates and units in one transaction, then, once that is committed, the photos.
// `packageName`, the package file's name, names its entries in messages.
MergeOutcome MergePackage(const AppState &state, const QString &folder, const QStringList &ids, const QString &target,
                          const QString &packageName = QString());

} // namespace quendal
