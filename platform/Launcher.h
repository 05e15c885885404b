#pragma once
// Opening files and URLs with the desktop's program, and starting processes.
// Tests install a launcher that records instead.

#include "platform/PlatformExport.h"

#include <QString>
#include <QStringList>
#include <QUrl>

namespace platform {

class PLATFORM_EXPORT Launcher {
public:
    virtual ~Launcher();
    virtual bool openFile(const QString &path) = 0;
    virtual bool openUrl(const QUrl &url) = 0;
    // Starts a program without waiting for it; false when it cannot start.
    virtual bool startProcess(const QString &program, const QStringList &arguments) = 0;
};

PLATFORM_EXPORT Launcher &launcher();
// nullptr restores the desktop launcher. The caller keeps ownership.
PLATFORM_EXPORT void setLauncher(Launcher *l);

} // namespace platform
