#pragma once
// Profile (INI) files with the semantics of the Windows profile calls: section
// and key names compare without regard to case, values are text with the
// surrounding blanks and one pair of enclosing quotes removed, lines starting
// with ';' are comments, and the first of two equal sections or keys wins.

#include "platform/PlatformExport.h"

#include <QString>

namespace platform {

// The value, or defaultValue when the file, section or key is missing.
PLATFORM_EXPORT QString readProfileString(const QString &file, const QString &section, const QString &key,
                                          const QString &defaultValue = QString());

// Sets one value, creating the file and the section when needed and keeping every
// other line as it was. Written through a temporary file; false when it cannot be written.
PLATFORM_EXPORT bool writeProfileString(const QString &file, const QString &section, const QString &key,
                                        const QString &value);

} // namespace platform
