#include "platform/OutputFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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

QString reserveOutputFile(const QString &folder, const QString &base, const QString &name, const QDateTime &time,
                          const QString &extension, QString *error)
{
    const QDir dir(folder);
    QString why = QStringLiteral("文件夹“%1”中同名文件过多").arg(QDir::toNativeSeparators(folder));
    for (int copy = 1; copy <= MaxCopies; ++copy) {
        const QString path = dir.filePath(outputFileName(base, name, time, extension, copy));
        if (QFileInfo::exists(path))
            continue;
        QFile file(path);
        // NewOnly: a file made meanwhile by somebody else is never opened, let alone emptied.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return path;
        if (QFileInfo::exists(path))
            continue;
        why = QStringLiteral("无法创建文件“%1”：%2").arg(QDir::toNativeSeparators(path), file.errorString());
        break;
    }
    if (error)
        *error = why;
    return QString();
}

} // namespace platform
