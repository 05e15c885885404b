#include "platform/OutputFiles.h"

#include "platform/FileWrites.h"
#include "platform/PartialFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>
#endif

namespace platform {

namespace {

// More copies of one output in one second than anybody makes; past it something is wrong.
constexpr int MaxCopies = 999;

bool refused(QChar c)
{
    switch (c.unicode()) {
    case u'\\':
    case u'/':
    case u':':
    case u'*':
    case u'?':
    case u'"':
    case u'<':
    case u'>':
    case u'|':
    case 0x2028: // line and paragraph separators break a name as a line feed does
    case 0x2029: return true;
    default: break;
    }
    return c.category() == QChar::Other_Control || c == QDir::separator();
}

} // namespace

QString safeFileNamePart(const QString &text, int maxLength)
{
    QString safe;
    safe.reserve(text.size());
    for (const QChar c : text)
        safe += refused(c) ? QChar(u'_') : c;
    safe = safe.trimmed();
    if (safe.size() > maxLength) {
        qsizetype keep = qMax(0, maxLength);
        if (keep > 0 && safe.at(keep - 1).isHighSurrogate())
            --keep;
        safe.truncate(keep);
        safe = safe.trimmed();
    }
    return safe;
}

QString outputFileName(const QString &base, const QString &name, const QDateTime &time, const QString &extension,
                       int copy)
{
    QStringList parts;
    for (const QString &part : {safeFileNamePart(base), safeFileNamePart(name)})
        if (!part.isEmpty())
            parts << part;
    parts << time.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString fileName = parts.join(u'_');
    if (copy > 1)
        fileName += QStringLiteral(" (%1)").arg(copy);
    return fileName + safeFileNamePart(extension, 16);
}

QString uniqueOutputPath(const QString &folder, const QString &base, const QString &name, const QDateTime &time,
                         const QString &extension)
{
    const QDir dir(folder);
    for (int copy = 1; copy <= MaxCopies; ++copy) {
        const QString path = dir.filePath(outputFileName(base, name, time, extension, copy));
        if (!QFileInfo::exists(path))
            return path;
    }
    return QString();
}

Publish publishFile(const QString &from, const QString &to, QString *error)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    const auto failed = [&](int code) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(code));
        return Publish::Failed;
    };
#ifdef Q_OS_LINUX
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return Publish::Done;
    if (errno == EEXIST)
        return Publish::Taken;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return failed(errno);
#endif
#ifdef Q_OS_UNIX
    // A file system without that rename: a hard link is made only where no name is.
    if (::link(source.constData(), target.constData()) == 0) {
        ::unlink(source.constData());
        return Publish::Done;
    }
    if (errno == EEXIST)
        return Publish::Taken;
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS && errno != EMLINK)
        return failed(errno);
#endif
    // Neither (a FAT stick): the name is checked first, and QFile::rename never replaces a file.
    if (QFileInfo::exists(to) || QFileInfo(to).isSymLink())
        return Publish::Taken;
    QFile file(from);
    if (file.rename(to))
        return Publish::Done;
    if (QFileInfo::exists(to))
        return Publish::Taken;
    if (error)
        *error = file.errorString();
    return Publish::Failed;
}

namespace {

// Writes the whole output to a new partial file beside target and puts it on the disk.
// The partial file's path, or empty with the reason in *error (and no file left).
QString writePartial(const QString &target, const OutputWriter &write, QString *error)
{
    const QString partial = partialFilePath(target);
    QFile file(partial);
    QString why;
    // NewOnly: a file made meanwhile under that name by somebody else is never opened.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        if (error)
            *error = file.errorString();
        return QString();
    }
    bool done = write(file, &why);
    if (done && !flushAll(file)) {
        why = file.errorString();
        done = false;
    }
#ifdef Q_OS_UNIX
    // On the disk before it takes its name, so that a power cut cannot leave a final name
    // on a file whose bytes never arrived.
    if (done && ::fsync(file.handle()) != 0) {
        why = QString::fromLocal8Bit(std::strerror(errno));
        done = false;
    }
#endif
    if (done && file.error() != QFileDevice::NoError) {
        why = file.errorString();
        done = false;
    }
    file.close();
    if (!done) {
        QFile::remove(partial);
        if (error)
            *error = why.isEmpty() ? file.errorString() : why;
        return QString();
    }
    return partial;
}

} // namespace

QString writeOutputFile(const QString &folder, const QString &base, const QString &name, const QDateTime &time,
                        const QString &extension, const OutputWriter &write, QString *error)
{
    removeAbandonedPartialFiles(folder);
    const QDir dir(folder);
    const QString partial = writePartial(dir.filePath(outputFileName(base, name, time, extension)), write, error);
    if (partial.isEmpty())
        return QString();
    QString why = QStringLiteral("同名文件过多");
    for (int copy = 1; copy <= MaxCopies; ++copy) {
        const QString path = dir.filePath(outputFileName(base, name, time, extension, copy));
        const Publish published = publishFile(partial, path, &why);
        if (published == Publish::Done)
            return path;
        if (published == Publish::Failed)
            break;
    }
    QFile::remove(partial);
    if (error)
        *error = why;
    return QString();
}

bool writeOutputFileAs(const QString &path, const OutputWriter &write, QString *error)
{
    const QString folder = QFileInfo(path).absolutePath();
    removeAbandonedPartialFiles(folder);
    const QString partial = writePartial(path, write, error);
    if (partial.isEmpty())
        return false;
    QString why;
    const Publish published = publishFile(partial, path, &why);
    if (published == Publish::Done)
        return true;
    QFile::remove(partial);
    if (error)
        *error = published == Publish::Taken ? QStringLiteral("已有同名文件") : why;
    return false;
}

} // namespace platform
