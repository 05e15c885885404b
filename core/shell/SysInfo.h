#pragma once
// The system-information program that the about box starts: the program
// configured in the settings store (section "SysInfo", key "Path"), else the
// first of the known system-information programs found on the PATH.

#include <QString>
#include <QStringList>

namespace quendal {

// The known programs, in the order they are looked for.
QStringList KnownSysInfoPrograms();

// The program to start: the configured path as it stands (it is not checked),
// else the first known program on the PATH; empty when there is none.
QString FindSysInfoProgram(const QString &configuredPath);

// The configured path from the per-user settings store of the application.
QString ConfiguredSysInfoPath(const QString &appTitle);

} // namespace quendal
