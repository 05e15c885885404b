#pragma once
// Folders of the desktop session.

#include <QString>

namespace quendal {

// The current user's documents folder, without a closing separator; "" when
// the system names none.
QString GetMyDocumentsPath();

} // namespace quendal
