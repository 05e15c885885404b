#pragma once
// Files being written beside the file they are to become (a package, a document, a
// workbook). Each carries in its name a mark of the process writing it: the machine,
// the boot, the process id and the process's start time. A write cut short (a kill, a
// power cut) leaves its partial file behind; the next start, or the next write into
// the same folder, removes the partial files whose writer no longer runs. A file
// without the mark is never touched, nor one whose writer may still run (on another
// computer sharing the folder, say).

#include "platform/PlatformExport.h"

#include <QString>

namespace platform {

// A new name beside target for the file that is to become it: hidden, made of the
// target's name and this process's mark. Another partial file of the same target and
// process gets a different name (a counter and a random part).
PLATFORM_EXPORT QString partialFilePath(const QString &target);

// Whether the file name carries the mark of a partial file, and if so whether the
// process that wrote it is known to have ended (on this machine: another boot, or no
// process of that id and start time). Files written next to a partial file by a
// library under a name derived from it (libzip's "<name>.XXXXXX") carry the mark too.
enum class PartialFileState { NotPartial, Running, Abandoned };
PLATFORM_EXPORT PartialFileState partialFileState(const QString &fileName);

// Removes the folder's partial files whose writer has ended: regular files only, never
// a link, a folder or a file without the mark. Best effort: what cannot be removed
// stays for the next time.
PLATFORM_EXPORT void removeAbandonedPartialFiles(const QString &folder);

} // namespace platform
