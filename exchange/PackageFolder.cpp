#include "exchange/PackageFolder.h"

#include "formats/rowset/RowsetReader.h"
#include "formats/rowset/RowsetStreamReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quendal {

namespace {

// Opens a set file of the package for reading, refusing one over the size cap.
bool openCapped(QFile &file, const QString &path, QString *why)
{
    file.setFileName(path);
    if (file.size() > PackageFolder::MaxRowsetBytes) {
        *why = QStringLiteral("数据包中文件 %1 太大（%2 字节），不能导入。").arg(path).arg(file.size());
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        *why = QStringLiteral("数据包中文件 %1 无法读取：%2").arg(path, file.errorString());
        return false;
    }
    return true;
}

rowset::RowsetLimits rowsetLimits()
{
    rowset::RowsetLimits limits;
    limits.maxBytes = PackageFolder::MaxRowsetBytes;
    return limits;
}

QString notARowset(const QString &path, const QString &reason)
{
    return QStringLiteral("数据包中文件 %1 不是合法的数据文件：%2").arg(path, reason);
}

} // namespace

PackageFolder::PackageFolder(const QString &folder) : m_folder(folder)
{
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return;
    // Symbolic links are no entries: a package never needs one, and one could point anywhere.
    const auto infos = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo &info : infos) {
        const QString key = info.fileName().toLower();
        if (m_paths.contains(key)) {
            m_ambiguous << QFileInfo(m_paths.value(key)).fileName() << info.fileName();
            continue;
        }
        m_paths.insert(key, info.absoluteFilePath());
    }
}

QString PackageFolder::entryPath(const QString &name) const { return m_paths.value(name.toLower()); }

QString PackageFolder::displayPath(const QString &name) const
{
    const QString path = entryPath(name);
    return path.isEmpty() ? QDir(m_folder).filePath(name) : path;
}

bool PackageFolder::readRowset(const QString &name, rowset::RowsetReader &reader, QString *error) const
{
    const auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    const QString path = entryPath(name);
    if (path.isEmpty())
        return fail(QStringLiteral("数据包中文件 %1 不存在！").arg(displayPath(name)));
    QFile file;
    QString why;
    if (!openCapped(file, path, &why))
        return fail(why);
    if (!reader.read(&file, rowsetLimits()))
        return fail(notARowset(path, reader.errorString()));
    return true;
}

bool PackageFolder::openRowset(const QString &path, QFile &file, rowset::RowsetStreamReader &reader, QString *error)
{
    const auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    QString why;
    if (!openCapped(file, path, &why))
        return fail(why);
    if (!reader.open(&file, rowsetLimits()))
        return fail(notARowset(path, reader.errorString()));
    return true;
}

} // namespace quendal
