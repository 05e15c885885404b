#pragma once
// Putting a file's bytes under a second name without copying them where the
// file system allows it.

#include "platform/PlatformExport.h"

#include <QString>

namespace platform {

// Gives `target` (which must not exist) the content of `source`: a hard link
// where the system and the file system allow one, else a copy. A hard link
// shares the bytes, so the caller only reads the target or deletes it. False,
// with the reason in *error, when neither works.
PLATFORM_EXPORT bool linkOrCopyFile(const QString &source, const QString &target, QString *error = nullptr);

} // namespace platform
