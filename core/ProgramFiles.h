#pragma once
// The names of the files the program keeps in its program folder.

#include <QString>

namespace quendal::files {

inline const QString Database = QStringLiteral("Quenbase.db");
inline const QString InstanceLock = QStringLiteral("Quenbase.lock");
inline const QString BrowseOptions = QStringLiteral("PersonList.Ini");
inline const QString Photos = QStringLiteral("QuenPhotos");
inline const QString Help = QStringLiteral("Quenbase.chm");

} // namespace quendal::files
