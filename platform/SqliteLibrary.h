#pragma once
// The list cursor steps statements on the Qt driver's own SQLite handle with the SQLite this
// program links: that is sound only when the driver was built on the very same library (two
// copies of SQLite on one handle is undefined behaviour). The program checks this once at start
// and refuses to run otherwise.

#include "platform/PlatformExport.h"

#include <QSqlDatabase>
#include <QString>

namespace platform::db {

// Empty when the open connection's driver uses the SQLite this program links; otherwise the
// reason, for the clerk.
PLATFORM_EXPORT QString sqliteLibraryMismatch(const QSqlDatabase &db);
// The same for a driver whose code holds `inDriver` (an address in the driver's library).
PLATFORM_EXPORT QString sqliteLibraryMismatchAt(const void *inDriver);

} // namespace platform::db
