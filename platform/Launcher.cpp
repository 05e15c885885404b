#include "platform/Launcher.h"

#include <QDesktopServices>
#include <QProcess>

namespace platform {

namespace {

class DesktopLauncher : public Launcher {
public:
    bool openFile(const QString &path) override { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }
    bool openUrl(const QUrl &url) override { return QDesktopServices::openUrl(url); }
    bool startProcess(const QString &program, const QStringList &arguments) override
    {
        return QProcess::startDetached(program, arguments);
    }
};

Launcher *g_launcher = nullptr;

} // namespace

Launcher::~Launcher() = default;

Launcher &launcher()
{
    static DesktopLauncher desktop;
    return g_launcher ? *g_launcher : desktop;
}

void setLauncher(Launcher *l) { g_launcher = l; }

} // namespace platform
