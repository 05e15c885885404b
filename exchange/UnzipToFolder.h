#pragma once
// Unpacks a received data package into the working folder of the import.

#include <QSqlDatabase>
#include <QString>

namespace quendal {

// Removes the folder with everything in it, creates it anew and extracts the
// entries a package can hold: the rowset files of the package (its fixed ones
// and one per information set this installation lists) and the candidates'
// "<id>.jpg" photos, names compared without regard to case; any other entry is
// skipped without writing it. Each is written under its cap (a rowset under
// PackageFolder::MaxRowsetBytes, a photo under MergePlan::MaxPhotoBytes),
// counted on the bytes written.
//
// A package is flat. It is refused before anything is written when an entry's
// name has a folder, "..", a drive or starts at the root; when an entry it can
// hold is over its cap; when any entry, or all it can hold together, would
// grow past PackageFolder::RatioCheckedFrom bytes by more than
// PackageFolder::MaxPackedRatio times its packed size; or when two entries
// differ only in case. False after telling the user why (exclamation icon,
// title "文件解压"), also when the folder could not be made, the archive
// cannot be read or not every entry came out.
bool UnzipToFolder(const QSqlDatabase &db, const QString &package, const QString &folder);

} // namespace quendal
