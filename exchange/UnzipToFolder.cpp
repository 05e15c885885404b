#include "exchange/UnzipToFolder.h"

#include "archive/Bundra.h"
#include "core/common/ModFilesOrPrinter.h"
#include "exchange/MergePlan.h"
#include "exchange/PackageFolder.h"
#include "platform/CandidateId.h"
#include "platform/Db.h"
#include "platform/FailureBox.h"
#include "platform/MessageBox.h"

#include <QDir>
#include <QHash>
#include <QSet>

namespace quendal {

namespace {

enum class EntryKind { Skipped, Rowset, Photo };

const QString kUnzipTitle = QStringLiteral("文件解压");

bool refuse(const QString &text)
{
    platform::msgBox(text, platform::Buttons::Ok, platform::Icon::Exclamation, kUnzipTitle);
    return false;
}

// A package that could not be unpacked for a reason of the disk or the archive:
// the archive library's words go behind the details button.
const platform::WriteFailure kNotUnpacked{QStringLiteral("数据包没有解压"), false};

bool refuseFailure(const QString &text)
{
    platform::showWriteFailure(kNotUnpacked, text, kUnzipTitle, platform::Icon::Exclamation);
    return false;
}

// The working folder of the program could not be emptied or made: the clerk needs
// no path inside the program folder, only what stops the import.
bool refuseWorkFolder(const QString &folder)
{
    platform::MessageRequest box{QStringLiteral("数据包没有解压：程序文件夹中的临时文件夹无法清空或创建，"
                                                "程序文件夹可能是只读的，或已被移走。"),
                                 platform::Buttons::Ok, platform::Icon::Exclamation, kUnzipTitle};
    box.details = QDir::toNativeSeparators(folder);
    platform::msgBox(std::move(box));
    return false;
}

// The rowset files a package can hold here, lower-cased. Without a readable set
// list only the fixed ones: the merge then names the set file it misses.
QSet<QString> rowsetNames(const QSqlDatabase &db)
{
    QSet<QString> names;
    for (const char *fixed : {"PersonLst", "UnitCod", "Version", "KDTB76"})
        names.insert(QString::fromLatin1(fixed).toLower() + QStringLiteral(".xml"));
    try {
        auto rs = platform::db::query(db, QStringLiteral("SELECT TblName FROM S_InfoTable"));
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            const QString name = rs.text(QStringLiteral("TblName")).trimmed();
            if (!name.isEmpty())
                names.insert(name.toLower() + QStringLiteral(".xml"));
        }
    } catch (const platform::db::DbError &) {}
    return names;
}

EntryKind kindOf(const QString &name, const QSet<QString> &rowsets)
{
    const QString lower = name.toLower();
    if (rowsets.contains(lower))
        return EntryKind::Rowset;
    if (lower.endsWith(QStringLiteral(".jpg")) && platform::isCandidateId(name.left(name.size() - 4).toUpper()))
        return EntryKind::Photo;
    return EntryKind::Skipped;
}

bool flatName(const QString &directory, const QString &name)
{
    return directory.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") && !name.contains(u':') &&
           !name.contains(u'/') && !name.contains(u'\\');
}

// More than MaxPackedRatio to one, once it unpacks to RatioCheckedFrom bytes or more.
bool inflatesTooMuch(qint64 size, qint64 packed)
{
    return size >= PackageFolder::RatioCheckedFrom && packed * PackageFolder::MaxPackedRatio < size;
}

// Extracts the chosen entries under one cap; nothing when none is chosen (an empty
// selection would mean every entry).
bool extract(bundra::cUnzip &unzip, const QList<bool> &chosen, qint64 cap)
{
    if (!chosen.contains(true))
        return true;
    for (int i = 1; i <= unzip.FileCount(); ++i)
        unzip.setFileSelected(i, chosen[i - 1]);
    unzip.setMaxFileSize(cap);
    return unzip.Unzip() || refuseFailure(unzip.LastError());
}

} // namespace

bool UnzipToFolder(const QSqlDatabase &db, const QString &package, const QString &folder)
{
    try {
        if ((FolderExists(folder) && !DeleteFolderAll(folder)) || !QDir().mkpath(folder))
            return refuseWorkFolder(folder);

        bundra::cUnzip unzip;
        unzip.setOverwriteExisting(true);
        unzip.setZipFile(package);
        if (unzip.Directory() != 0)
            return refuseFailure(unzip.LastError());

        const QSet<QString> rowsets = rowsetNames(db);
        QHash<QString, QString> names; // lower-case file name -> the entry that takes it
        QList<bool> rowsetEntries;
        QList<bool> photoEntries;
        qint64 kept = 0;
        qint64 keptPacked = 0;
        for (int i = 1; i <= unzip.FileCount(); ++i) {
            const QString dir = unzip.FileDirectory(i);
            const QString name = unzip.Filename(i);
            const QString entry = dir.isEmpty() ? name : (dir.endsWith(u'\\') ? dir : dir + u'\\') + name;
            if (!flatName(dir, name))
                return refuse(QStringLiteral("数据包中的文件“%1”带有文件夹、“..”、盘符或根路径，不是合法的数据包，"
                                             "不能解压！")
                                  .arg(entry));
            const QString key = name.toLower();
            if (names.contains(key))
                return refuse(QStringLiteral("数据包中的文件“%1”和“%2”同名，不能解压！").arg(names.value(key), entry));
            names.insert(key, entry);

            const qint64 size = unzip.FileSize(i);
            const qint64 packed = unzip.FilePackedSize(i);
            if (inflatesTooMuch(size, packed))
                return refuse(QStringLiteral("数据包中的文件“%1”解压后有 %2 字节，是压缩后的 %3 倍以上，不能解压！")
                                  .arg(entry)
                                  .arg(size)
                                  .arg(PackageFolder::MaxPackedRatio));
            const EntryKind kind = kindOf(name, rowsets);
            const qint64 cap = kind == EntryKind::Photo ? MergePlan::MaxPhotoBytes : PackageFolder::MaxRowsetBytes;
            if (kind != EntryKind::Skipped && size > cap)
                return refuse(QStringLiteral("数据包中的文件“%1”有 %2 字节，超过了允许的 %3 字节，不能解压！")
                                  .arg(entry)
                                  .arg(size)
                                  .arg(cap));
            if (kind != EntryKind::Skipped) {
                kept += size;
                keptPacked += packed;
            }
            rowsetEntries << (kind == EntryKind::Rowset);
            photoEntries << (kind == EntryKind::Photo);
        }
        // Many small entries, each under the size the ratio is checked from, add up too.
        if (inflatesTooMuch(kept, keptPacked))
            return refuse(QStringLiteral("数据包解压后有 %1 字节，是压缩后的 %2 倍以上，不能解压！")
                              .arg(kept)
                              .arg(PackageFolder::MaxPackedRatio));

        unzip.setUnzipFolder(folder + u'/');
        return extract(unzip, rowsetEntries, PackageFolder::MaxRowsetBytes) &&
               extract(unzip, photoEntries, MergePlan::MaxPhotoBytes);
    } catch (const bundra::ArchiveError &e) {
        return refuseFailure(e.text());
    } catch (const std::exception &e) {
        platform::showWriteFailure(kNotUnpacked, e, kUnzipTitle, platform::Icon::Exclamation);
        return false;
    }
}

} // namespace quendal
