#include "core/common/ModFilesOrPrinter.h"

#include "platform/FailureBox.h"
#include "platform/FileWrites.h"
#include "platform/PrintService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace quendal {

bool HasPrinter()
{
    try {
        return platform::PrintService::instance().hasPrinter();
    } catch (const std::exception &e) {
        platform::showFailure(e, QStringLiteral("检测打印机"));
        return false;
    }
}

bool FolderExists(const QString &path) { return !path.isEmpty() && QFileInfo(path).isDir(); }

bool DeleteFolderAll(const QString &folder)
{
    // QDir("") is the current folder: an empty path must never get this far.
    if (!FolderExists(folder))
        return false;
    QDir dir(folder);
    if (dir.isRoot())
        return false;
    return dir.removeRecursively();
}

bool FileExists(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo fi(path);
    return fi.exists() && !fi.isDir();
}

bool IsValidFileName(const QString &name) { return !name.isEmpty() && !name.contains(u'?') && !name.contains(u'*'); }

bool SplitFilePath(const QString &path, QString &folder, QString &fileName, QString &extension)
{
    const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    if (slash < 0)
        return false;
    folder = path.left(slash);
    fileName = path.mid(slash + 1);
    const qsizetype dot = fileName.indexOf(u'.');
    if (dot < 0)
        return false;
    extension = fileName.mid(dot + 1);
    return true;
}

bool CopyFileTo(const QString &source, const QString &destination, QString *why)
{
    QString reason;
    const auto fail = [&](const QString &text) {
        if (why)
            *why = text;
        return false;
    };
    if (!FileExists(source))
        return fail(QStringLiteral("文件“%1”不存在").arg(QFileInfo(source).fileName()));
    if (destination.isEmpty())
        return fail(QStringLiteral("没有指定目标文件"));
    // Replacing the source by itself would empty it.
    if (QFileInfo::exists(destination) &&
        QFileInfo(destination).canonicalFilePath() == QFileInfo(source).canonicalFilePath())
        return fail(QStringLiteral("源文件与目标文件是同一个文件"));
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return fail(in.errorString());
    // Written whole beside the destination and put in its place only then: a full disk
    // keeps the file there was, and the reason comes back instead of "Unknown error".
    QSaveFile out(destination);
    if (!out.open(QIODevice::WriteOnly))
        return fail(out.errorString());
    if (!platform::copyAndCommit(in, out, &reason))
        return fail(reason);
    return true;
}

} // namespace quendal
