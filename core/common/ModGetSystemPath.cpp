/*
 * Asks Qt for the writable documents location and normalises the path, keeping an empty answer
 * empty.
 */
#include "core/common/ModGetSystemPath.h"

#include <QDir>
#include <QStandardPaths>

namespace quendal {

QString GetMyDocumentsPath()
{
    const QString path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return path.isEmpty() ? QString() : QDir::cleanPath(path);
}

} // namespace quendal
