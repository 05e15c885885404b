#pragma once
// Candidate ids: 36 characters, upper-case hexadecimal in the 8-4-4-4-12 form,
// drawn from the scratch table S_GUID so the database generates them.

#include "platform/PlatformExport.h"

#include <QSqlDatabase>
#include <QString>

namespace platform {

// Clears S_GUID, inserts the marker row and returns its id without braces.
// Empty when the table gave no row; DbError when a statement fails.
PLATFORM_EXPORT QString drawCandidateId(const QSqlDatabase &db);

// True for a well-formed id; checked before an id becomes part of a path or a query.
PLATFORM_EXPORT bool isCandidateId(const QString &id);

} // namespace platform
