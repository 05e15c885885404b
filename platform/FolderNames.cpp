/*
 * Lists a folder's entries by the end of their names, reading the directory directly on Unix and
 * through a QDir wildcard elsewhere. On Unix the raw name bytes are tested first, so only a match
 * whose type is still open costs a file lookup.
 */
#include "platform/FolderNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#if defined(Q_OS_UNIX)
#include <dirent.h>
#include <strings.h>
#endif

namespace platform {

QStringList namesEndingWith(const QString &folder, const QString &suffix)
{
    QStringList names;
#if defined(Q_OS_UNIX)
    // The directory is read as it is: no file information is built for the names
    // that do not end with the suffix.
    DIR *dir = opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return names;
    const QByteArray tail = QFile::encodeName(suffix);
    while (const dirent *entry = readdir(dir)) {
        const size_t length = strlen(entry->d_name);
        // The length test must come first: for a name shorter than the suffix, the comparison
        // would start before the name.
        if (length < size_t(tail.size()) ||
            strncasecmp(entry->d_name + length - size_t(tail.size()), tail.constData(), size_t(tail.size())) != 0)
            continue;
        const QString name = QFile::decodeName(entry->d_name);
        // Some file systems leave the type unknown, and a link's type says nothing of its target,
        // so both are looked up; a link to a folder is skipped.
        if (entry->d_type == DT_DIR || ((entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) &&
                                        QFileInfo(QDir(folder).filePath(name)).isDir()))
            continue;
        names << name;
    }
    closedir(dir);
#else
    names =
        QDir(folder).entryList({QLatin1Char('*') + suffix}, QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
#endif
    return names;
}

} // namespace platform
