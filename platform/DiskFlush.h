#pragma once
// Puts files on the disk itself, not only in the system's cache: a write that a
// later step relies on (a database commit, the removal of an older copy) is
// flushed first, so that a power cut between the two cannot leave the later step
// done and the write lost.

#include "platform/PlatformExport.h"

#include <QString>
#include <QStringList>

namespace platform {

// Flushes `files`, just written into `folder` (names or paths), together with
// the folder's own entries. Where the system can flush a whole file system at
// once (Linux), that one flush stands for the many: flushing file by file costs
// milliseconds a file. False with the system's reason in `error`.
PLATFORM_EXPORT bool flushWrittenFiles(const QString &folder, const QStringList &files, QString *error);

// Flushes a folder's entries (names made, renamed or removed in it), not the
// files' contents. False with the system's reason in `error`; where folders
// cannot be flushed (Windows, whose file system logs its entries itself), true.
PLATFORM_EXPORT bool flushFolder(const QString &folder, QString *error);

} // namespace platform
