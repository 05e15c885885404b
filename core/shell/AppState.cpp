/*
 * Resolves file names against the program folder, with the executable's folder as second choice
 * for installed files.
 */
#include "core/shell/AppState.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace quendal {

// QDir::filePath does not check that the file exists.
QString AppState::programFile(const QString &name) const { return QDir(ProgramDir).filePath(name); }

QString AppState::installedFile(const QString &name) const
{
    const QString own = programFile(name);
    if (QFileInfo::exists(own))
        return own;
    const QString installed = QDir(QCoreApplication::applicationDirPath()).filePath(name);
    return QFileInfo::exists(installed) ? installed : own;
}

} // namespace quendal
