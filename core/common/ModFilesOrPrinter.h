#pragma once
// Files, folders and printers.

#include <QString>

namespace quendal {

// True when the print service's destination has at least one printer. A failure
// of the check is shown (title "检测打印机", critical icon) and counts as no printer.
bool HasPrinter();

// True when the folder exists; false for an empty path.
bool FolderExists(const QString &path);

// Deletes the folder with everything in it, read-only files too. False after
// any failure (what was deleted stays deleted), and for an empty path, a
// missing folder or a root folder, which are never touched.
bool DeleteFolderAll(const QString &folder);

// True when the file exists (a folder is no file).
bool FileExists(const QString &path);

// True when the name is not empty and holds neither "?" nor "*".
bool IsValidFileName(const QString &name);

// Splits a path at its last separator ("/" or "\"): folder before it, file name
// after it, extension after the first "." of the file name. False, with nothing
// set, when there is no separator; false, with folder and name set and the
// extension untouched, when the name has no ".".
bool SplitFilePath(const QString &path, QString &folder, QString &fileName, QString &extension);

// Copies the file, replacing an existing destination once the copy is whole. False
// after any failure, with the reason in *why when given; the destination then stays
// as it was.
bool CopyFileTo(const QString &source, const QString &destination, QString *why = nullptr);

} // namespace quendal
