#pragma once
// Names of the files the outputs write: "<output>_<candidate or list>_<time stamp>",
// made safe for any file system and never one that is already taken, so that an
// output never replaces a template, a working copy or an earlier output.

#include "platform/PlatformExport.h"

#include <QDateTime>
#include <QIODevice>
#include <QString>

#include <functional>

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

// How a finished file takes its final name.
enum class Publish { Done, Taken, Failed };

// Gives the whole file at `from` the name `to` unless some file has that name: in one
// step where the system allows (a rename that refuses to replace, else a hard link and
// the old name removed), so that a file that took the name meanwhile is never replaced.
// Taken when it has; Failed with the system's reason in *error otherwise. On a file
// system that offers neither, the name is checked and then renamed.
PLATFORM_EXPORT Publish publishFile(const QString &from, const QString &to, QString *error);

// Writes the whole file through write(), which gets an open, empty device and says why
// it failed; false leaves no file behind.
using OutputWriter = std::function<bool(QIODevice &out, QString *why)>;

// Writes an output into the folder under the first free name of the form above. The
// bytes go to a partial file beside it (see PartialFiles.h), which is put on the disk
// and only then takes the name: no file appears under a final name unless it is whole,
// no file is ever replaced, and two outputs of the same moment (two programs sharing a
// documents folder) take different names. Partial files of writes that were cut short
// are removed from the folder first. The path written, or empty with the reason in
// *error: the system's words, with no path.
PLATFORM_EXPORT QString writeOutputFile(const QString &folder, const QString &base, const QString &name,
                                        const QDateTime &time, const QString &extension, const OutputWriter &write,
                                        QString *error);
// The same under the one name `path`; false, and nothing written, when it is taken.
PLATFORM_EXPORT bool writeOutputFileAs(const QString &path, const OutputWriter &write, QString *error);

} // namespace platform
