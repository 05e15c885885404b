#pragma once
// The candidate list of an unpacked package ("PersonLst.xml"), which the import
// wizard shows for ticking. The list came from outside: its rows are counted one
// at a time before any is kept, and a list longer than an installation can hold,
// or longer than the package's candidate file, is refused before it fills a
// window. Reading it holds its rows once, never the file beside them.

#include "platform/Db.h"

#include <QString>

namespace quendal {

class InfoCaptions;
class PackageColumns;
class PackageFolder;
struct PackageRefusal;

// The most candidates an installation holds: the order number's limit.
inline constexpr int MaxInstallationCandidates = 32767;

// Reads and checks the package's candidate list into `list`. The texts the list
// shows are held to the lengths of their fields: `candidateKinds` (the candidate
// table's declarations) for the name and the work unit, the list's own for the rest.
// False with the refusal for the clerk (missing, unreadable, too long; a candidate's
// value named by the candidate and the field's caption) in `refusal`.
bool ReadPackagePersonList(const PackageFolder &package, const InfoCaptions &captions,
                           const PackageColumns &candidateKinds, platform::db::RowSet &list, PackageRefusal *refusal);

} // namespace quendal
