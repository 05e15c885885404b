#pragma once
// The names of the files the program keeps in its program folder.

#include <QString>

namespace quendal::files {

inline const QString Database = QStringLiteral("Quenbase.db");
inline const QString InstanceLock = QStringLiteral("Quenbase.lock");
inline const QString BrowseOptions = QStringLiteral("PersonList.Ini");
inline const QString Photos = QStringLiteral("QuenPhotos");
inline const QString Help = QStringLiteral("Quenbase.chm");
// Working folders of the data exchange: a package is assembled in the first and
// unpacked into the second.
inline const QString ExportWork = QStringLiteral("outTemp");
inline const QString ImportWork = QStringLiteral("inputTemp");

} // namespace quendal::files
