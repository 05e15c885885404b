#pragma once
// A caught failure shown to the user: its text, in an OK box under the caller's
// title and icon. Every window and component shows failures through here, so
// one failure reads the same wherever it is caught.

#include "platform/MessageBox.h"
#include "platform/PlatformExport.h"

#include <QString>

#include <exception>

namespace platform {

// The text a user is shown for a caught failure: a database error's own message,
// else what() read as UTF-8 (a failure that carries a QString builds what() from it).
PLATFORM_EXPORT QString failureText(const std::exception &e);

// Shows failureText(e) in an OK box. An empty title stands for the application
// title; details, when given, are shown on demand behind the box's own button.
PLATFORM_EXPORT Answer showFailure(const std::exception &e, const QString &title = QString(),
                                   Icon icon = Icon::Critical, const QString &details = QString());

} // namespace platform
