#pragma once
// Unpacks a received data package into the working folder of the import.

#include <QString>

namespace quendal {

// Removes the folder with everything in it, creates it anew and extracts every
// entry of the package into it, without the entries' folders. False after
// telling the user why (exclamation icon, title "文件解压"): the folder could
// not be made, the archive cannot be read, not every entry came out, or two
// entries would land on one file name once their folders are dropped and case
// is ignored (which of them the package means is unclear).
bool UnzipToFolder(const QString &package, const QString &folder);

} // namespace quendal
