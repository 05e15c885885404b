#include "platform/FileLinks.h"

#include <QFile>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace platform {

bool linkOrCopyFile(const QString &source, const QString &target, QString *error)
{
#ifdef Q_OS_UNIX
    if (::link(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) == 0)
        return true;
#endif
    // Another file system, or none that links: copy.
    QFile file(source);
    if (file.copy(target))
        return true;
    if (error)
        *error = file.errorString();
    return false;
}

} // namespace platform
