#pragma once
// Names of the files the outputs write: "<output>_<candidate or list>_<time stamp>",
// made safe for any file system and never one that is already taken, so that an
// output never replaces a template, a working copy or an earlier output.

#include "platform/PlatformExport.h"

#include <QDateTime>
#include <QString>

namespace platform {

// The text made fit for a part of a file name: path separators, control characters
// and \ / : * ? " < > | become "_", blanks at both ends go, and at most maxLength
// characters stay (a character outside the basic plane is never split).
PLATFORM_EXPORT QString safeFileNamePart(const QString &text, int maxLength = 60);

// "<base>_<name>_<yyyyMMdd-HHmmss><extension>", each part made safe; an empty name
// part is left out with its "_". A copy number from 2 on adds " (n)" before the
// extension (which includes its dot: ".docx").
PLATFORM_EXPORT QString outputFileName(const QString &base, const QString &name, const QDateTime &time,
                                       const QString &extension, int copy = 1);

// The first path of that form in the folder that no file takes yet.
PLATFORM_EXPORT QString uniqueOutputPath(const QString &folder, const QString &base, const QString &name,
                                         const QDateTime &time, const QString &extension);

// Takes the first free path of that form by creating it as an empty file, so that two
// outputs of the same moment (two programs sharing a documents folder) cannot both
// take it. The caller writes the file and removes it when it fails. Empty, with the
// reason in *error, when no file can be created in the folder.
PLATFORM_EXPORT QString reserveOutputFile(const QString &folder, const QString &base, const QString &name,
                                          const QDateTime &time, const QString &extension, QString *error);

} // namespace platform
