#pragma once
// The names in a folder that end with a given text, found without a look at
// every other entry: a photo folder holds one file per candidate, tens of
// thousands, and the names sought are few.

#include "platform/PlatformExport.h"

#include <QString>
#include <QStringList>

namespace platform {

// The names of the entries of `folder` that are not folders and end with
// `suffix` (compared without regard to the case of ASCII letters), hidden ones
// included, in no particular order. Empty when the folder cannot be read.
PLATFORM_EXPORT QStringList namesEndingWith(const QString &folder, const QString &suffix);

} // namespace platform
