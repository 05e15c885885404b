/*
 * Picks the system-information program for the about box: a configured path wins over a search of
 * the PATH, and that path comes from the same per-user store as the window placement.
 */
#include "core/shell/SysInfo.h"

#include "core/shell/WindowPlacement.h"

#include <QSettings>
#include <QStandardPaths>

namespace quendal {

QStringList KnownSysInfoPrograms()
{
    return {QStringLiteral("msinfo32"), QStringLiteral("hardinfo2"), QStringLiteral("hardinfo"),
            QStringLiteral("kinfocenter"), QStringLiteral("gnome-system-monitor")};
}

QString FindSysInfoProgram(const QString &configuredPath)
{
    // A setting of blanks counts as none. A configured path ends the search, even if nothing can
    // be started from it.
    if (!configuredPath.trimmed().isEmpty())
        return configuredPath.trimmed();
    for (const QString &name : KnownSysInfoPrograms()) {
        const QString found = QStandardPaths::findExecutable(name);
        if (!found.isEmpty())
            return found;
    }
    return QString();
}

QString ConfiguredSysInfoPath(const QString &appTitle)
{
    return UserSettings(appTitle)->value(QStringLiteral("SysInfo/Path")).toString();
}

} // namespace quendal
