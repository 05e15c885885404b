#include "platform/FileLinks.h"

#include "platform/FileWrites.h"

#include <QFile>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace platform {

namespace {

// A copy that says why it failed: QFile::copy reports a full disk only as a block it
// could not write.
bool copyFile(const QString &source, const QString &target, QString *why)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        *why = in.errorString();
        return false;
    }
    if (QFile::exists(target)) {
        *why = QStringLiteral("目标文件已存在");
        return false;
    }
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        *why = out.errorString();
        return false;
    }
    return copyAndCommit(in, out, why);
}

} // namespace

bool linkOrCopyFile(const QString &source, const QString &target, QString *error)
{
#ifdef Q_OS_UNIX
    if (::link(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) == 0)
        return true;
#endif
    // Another file system, or none that links: copy.
    QString why;
    if (copyFile(source, target, &why))
        return true;
    if (error)
        *error = why;
    return false;
}

} // namespace platform
