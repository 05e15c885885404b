/*
 * Holds the settings file's path under a mutex and reads the protection password from that file at
 * each request, so a changed file or path takes effect at the next call.
 */
#include "spreadsheet/TabulorSettings.h"

#include "platform/IniFile.h"

#include <QMutex>

namespace tabulor {

namespace {

QMutex settingsMutex;

QString &settingsPath()
{
    static QString path;
    return path;
}

} // namespace

void setSettingsFile(const QString &path)
{
    const QMutexLocker lock(&settingsMutex);
    settingsPath() = path;
}

QString settingsFile()
{
    const QMutexLocker lock(&settingsMutex);
    return settingsPath();
}

QString protectionPassword()
{
    // Works on a copy of the path, so the lock is not held while the file is read.
    const QString file = settingsFile();
    if (file.isEmpty())
        return QString();
    return platform::readProfileString(file, QString::fromLatin1(kProtectSection), QString::fromLatin1(kPasswordKey));
}

} // namespace tabulor
