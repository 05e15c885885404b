#include "core/common/ModFilesOrPrinter.h"

#include "platform/FailureBox.h"
#include "platform/PrintService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <utility>

namespace quendal {

namespace {

PrinterProbe &printerProbe()
{
    static PrinterProbe probe;
    return probe;
}

} // namespace

bool HasPrinter()
{
    try {
        if (const PrinterProbe &probe = printerProbe())
            return probe();
        return platform::PrintService::instance().hasPrinter();
    } catch (const std::exception &e) {
        platform::showFailure(e, QStringLiteral("检测打印机"));
        return false;
    }
}

PrinterProbe setPrinterProbe(PrinterProbe probe) { return std::exchange(printerProbe(), std::move(probe)); }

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

bool CopyFileTo(const QString &source, const QString &destination)
{
    if (!FileExists(source) || destination.isEmpty())
        return false;
    const QFileInfo target(destination);
    if (target.exists()) {
        // Removing the target first would delete the source itself.
        if (target.canonicalFilePath() == QFileInfo(source).canonicalFilePath())
            return false;
        if (target.isDir() || !QFile::remove(destination))
            return false;
    }
    return QFile::copy(source, destination);
}

} // namespace quendal
