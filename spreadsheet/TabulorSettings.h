#pragma once
// The component's settings file. Tabulor cannot know the program folder, so the program
// names the file at start-up ("Tabulor.ini" in its program folder); tests name their own.
//
// Section "Protect", key "Password": the sheet protection password used when a release
// protects its sheet. A missing file or key, or no file named at all, protects without a
// password. The password is only ever read from here; it is written into a workbook as a
// salted hash and never logged or shown.

#include "spreadsheet/TabulorExport.h"

#include <QString>

namespace tabulor {

inline constexpr const char *kProtectSection = "Protect";
inline constexpr const char *kPasswordKey = "Password";

// An empty path forgets the file.
TABULOR_EXPORT void setSettingsFile(const QString &path);
TABULOR_EXPORT QString settingsFile();

// The protection password of the settings file; empty when none is set.
TABULOR_EXPORT QString protectionPassword();

} // namespace tabulor
