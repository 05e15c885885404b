/*
 * Indexes a folder's files once, on construction, by lower-case name, and opens rowset entries for
 * reading whole or row by row. readRowset() resolves a name through the index and hands the path
 * to readRowsetFile(); openRowset() starts from a path already resolved. Both ways pass
 * openCapped() before the reader sees the file, and failures come back as a PackageRefusal.
 */
#include "exchange/PackageFolder.h"

#include "formats/rowset/RowsetReader.h"
#include "formats/rowset/RowsetStreamReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quendal {

namespace {

// Opens a set file of the package for reading, refusing one over the size cap.
bool openCapped(QFile &file, const QString &path, const QString &entry, PackageRefusal *refusal)
{
    // `refusal` is written without a check and must not be null here; callers pass a local one and
    // forward it through refused().
    file.setFileName(path);
    // A file of exactly the cap is accepted. A missing file has size 0, passes this test and is
    // refused by the open below.
    if (file.size() > PackageFolder::MaxRowsetBytes) {
        *refusal = {entry + QStringLiteral("太大（%1 字节），不能导入！").arg(file.size()), QString()};
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        *refusal = {entry + QStringLiteral("无法读取，不能导入！"), file.errorString()};
        return false;
    }
    return true;
}

// Gives the reader the same byte cap that openCapped() applies to the file's size.
rowset::RowsetLimits rowsetLimits()
{
    rowset::RowsetLimits limits;
    limits.maxBytes = PackageFolder::MaxRowsetBytes;
    return limits;
}

// Always returns false, so a failing caller can return it directly. A null `refusal` is allowed,
// for callers that only need to know whether the read worked.
bool refused(PackageRefusal *refusal, PackageRefusal why)
{
    if (refusal)
        *refusal = std::move(why);
    return false;
}

} // namespace

PackageFolder::PackageFolder(const QString &folder, const QString &packageName)
    : m_folder(folder), m_packageName(packageName)
{
    const QDir dir(folder);
    // The empty name needs its own test: QDir takes it as the current directory, which exists.
    if (folder.isEmpty() || !dir.exists())
        return;
    // Symbolic links are no entries: a package never needs one, and one could point anywhere.
    const auto infos = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo &info : infos) {
        const QString key = info.fileName().toLower();
        if (m_paths.contains(key)) {
            // The first file listed keeps the key, and each later clash adds a pair of names:
            // "A01.xml" and "a01.xml" add both spellings.
            m_ambiguous << QFileInfo(m_paths.value(key)).fileName() << info.fileName();
            continue;
        }
        m_paths.insert(key, info.absoluteFilePath());
    }
}

QString PackageFolder::entryPath(const QString &name) const { return m_paths.value(name.toLower()); }

QString PackageFolder::entryText(const QString &packageName, const QString &name)
{
    if (packageName.isEmpty())
        return QStringLiteral("数据包中的“%1”").arg(name);
    // Both names go in with one call: with chained calls, a "%2" inside the package's name would
    // be replaced too.
    return QStringLiteral("数据包“%1”中的“%2”").arg(packageName, name);
}

PackageRefusal PackageFolder::missingEntry(const QString &entry) { return {entry + QStringLiteral("不存在！"), {}}; }

PackageRefusal PackageFolder::damagedEntry(const QString &entry, const QString &reason)
{
    return {entry + QStringLiteral("已损坏，或不是本系统导出的数据文件，不能导入！"), entry + QStringLiteral("：") + reason};
}

bool PackageFolder::readRowset(const QString &name, rowset::RowsetReader &reader, PackageRefusal *refusal) const
{
    const QString entry = entryText(name);
    const QString path = entryPath(name);
    if (path.isEmpty())
        return refused(refusal, missingEntry(entry));
    return readRowsetFile(path, entry, reader, refusal);
}

bool PackageFolder::readRowsetFile(const QString &path, const QString &entry, rowset::RowsetReader &reader,
                                   PackageRefusal *refusal)
{
    // The file closes on return, so read() has to take in all rows before then.
    QFile file;
    PackageRefusal why;
    if (!openCapped(file, path, entry, &why))
        return refused(refusal, why);
    if (!reader.read(&file, rowsetLimits()))
        return refused(refusal, damagedEntry(entry, reader.errorString()));
    return true;
}

bool PackageFolder::openRowset(const QString &path, const QString &entry, QFile &file,
                               rowset::RowsetStreamReader &reader, PackageRefusal *refusal)
{
    PackageRefusal why;
    if (!openCapped(file, path, entry, &why))
        return refused(refusal, why);
    // The reader goes on reading from `file` after this returns, so the caller must keep it alive
    // and open until the last row.
    if (!reader.open(&file, rowsetLimits()))
        return refused(refusal, damagedEntry(entry, reader.errorString()));
    return true;
}

} // namespace quendal
