#include "archive/cZip.h"

#include "archive/DeflateQueue.h"
#include "archive/FolderListing.h"
#include "archive/ZipSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QSet>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace bundra {

using namespace detail;

namespace {

[[noreturn]] void fail(const QString &text) { throw ArchiveError(ArchiveError::OperationFailed, text); }

// An entry name as peers expect it: relative, "/" between folders, no drive, no "." or "..".
QString cleanEntryName(const QString &path)
{
    QStringList parts;
    const QStringList pieces = withSlashes(path).split(QLatin1Char('/'));
    for (int i = 0; i < pieces.size(); ++i) {
        QString part = pieces[i];
        if (i == 0 && part.size() >= 2 && part[1] == QLatin1Char(':') && part[0].isLetter())
            part = part.mid(2);
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            continue;
        parts << part;
    }
    return parts.join(QLatin1Char('/'));
}

QString joinPath(const QString &folder, const QString &name)
{
    if (folder.isEmpty())
        return name;
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

bool isJpegName(const QString &name)
{
    return name.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive) ||
           name.endsWith(QLatin1String(".jpeg"), Qt::CaseInsensitive);
}

// Zip times have two-second steps; a file counts as newer only beyond that step.
qint64 zipSeconds(const QDateTime &t) { return t.toSecsSinceEpoch() & ~qint64(1); }

// The new archive is written to a hidden file beside the target and replaces the target only when
// committed; a temporary file that was not committed is removed, whatever stopped the operation.
class TemporaryArchive {
public:
    explicit TemporaryArchive(const QString &target) : m_target(target)
    {
        const QFileInfo info(target);
        do {
            m_path = info.absolutePath() + QStringLiteral("/.") + info.fileName() + QLatin1Char('.') +
                     QString::number(QRandomGenerator::global()->generate(), 16) + QStringLiteral(".tmp");
        } while (QFileInfo::exists(m_path) || QFileInfo(m_path).isSymLink());
    }
    ~TemporaryArchive()
    {
        if (!m_committed)
            QFile::remove(m_path);
    }
    TemporaryArchive(const TemporaryArchive &) = delete;
    TemporaryArchive &operator=(const TemporaryArchive &) = delete;

    const QString &path() const { return m_path; }

    // Renames the file over the target in one step, so that readers see the old or the new archive.
    bool commit(QString *error)
    {
        std::error_code ec;
        std::filesystem::rename(std::filesystem::path(QFile::encodeName(m_path).toStdString()),
                                std::filesystem::path(QFile::encodeName(m_target).toStdString()), ec);
        if (ec) {
            *error = QString::fromLocal8Bit(ec.message());
            return false;
        }
        m_committed = true;
        return true;
    }

private:
    QString m_target;
    QString m_path;
    bool m_committed = false;
};

struct SourceFile {
    QByteArray path;      // as the file system spells it
    QByteArray canonical; // every link resolved
    QString entryName;
    QDateTime modified;
};

} // namespace

struct cZip::Operation {
    cZip &zip;
    const bool deleting;
    QString baseFolder;
    QString target;
    QByteArray targetCanonical;
    bool targetExists = false;
    QList<SourceFile> files;
    QStringList folders;
    QSet<QString> folderSet;
    QHash<QString, QByteArray> pathOfEntry; // entry name -> source file
    // Files deflated on worker threads, and those taken from it: the archive reads them until
    // it is closed or discarded, so they are declared before it and outlive it.
    std::shared_ptr<DeflateQueue> deflating;
    std::vector<std::unique_ptr<DeflatedFile>> deflated;
    ZipHandle za;
    // Entry name -> its indexes in the working copy; other tools may store a name more than once.
    QHash<QString, QList<zip_uint64_t>> existing;
    // Names kept without the UTF-8 mark, so that the mark libzip sets can be taken off again.
    QSet<QByteArray> peerNames;
    OperationPassword password;
    bool cancelled = false;

    Operation(cZip &z, bool deleting) : zip(z), deleting(deleting)
    {
        // What was deflated ahead belongs to the next Zip; the one after starts afresh.
        if (deleting)
            return; // nothing is deflated
        deflating = std::move(zip.m_deflateAhead);
        if (!deflating)
            deflating = std::make_shared<DeflateQueue>();
    }

    void progress()
    {
        if (!zip.m_quiet)
            raiseEvent(zip.Progress, 1, QString());
    }

    bool askCancel()
    {
        if (!cancelled)
            raiseEvent(zip.Cancel, QString(), cancelled);
        return cancelled;
    }

    // A name that is neither UTF-8 nor GBK cannot become an entry name; rather than leave its file
    // out, the Zip stops and names it.
    [[noreturn]] void unreadableName(const QByteArray &path)
    {
        fail(QStringLiteral("“%1”的名称既不是 UTF-8 也不是 GBK 文字，无法压缩。").arg(shownPath(path)));
    }

    // unreadablePart: a folder on storedPath whose name cannot be read, if any.
    void collectFolder(const QString &storedPath, const QByteArray &unreadablePart = {})
    {
        if (zip.m_junkFolderNames || zip.m_noDirectoryEntries)
            return;
        const QString name = cleanEntryName(storedPath);
        if (name.isEmpty())
            return;
        if (!unreadablePart.isEmpty())
            unreadableName(unreadablePart);
        // Every folder on the way gets its entry too, parents first.
        const QStringList parts = name.split(QLatin1Char('/'));
        QString path;
        for (const QString &part : parts) {
            path = joinPath(path, part);
            if (!folderSet.contains(path)) {
                folderSet.insert(path);
                folders << path;
            }
        }
    }

    void collectFile(const FileSystemEntry &file, const QString &storedPath, const QByteArray &unreadablePart = {})
    {
        const QByteArray canonical = canonicalPath(file.path);
        if (canonical.isEmpty() || canonical == targetCanonical)
            return; // never the archive itself
        if (!file.readable)
            unreadableName(file.path);
        if (!zip.m_junkFolderNames && !unreadablePart.isEmpty())
            unreadableName(unreadablePart);
        const QString name = zip.m_junkFolderNames ? file.name : cleanEntryName(storedPath);
        if (name.isEmpty())
            return;
        const auto known = pathOfEntry.constFind(name);
        if (known != pathOfEntry.constEnd()) {
            if (*known == canonical)
                return; // the same file named by two FileSpec entries
            fail(QStringLiteral("要压缩的文件中有两个同名的“%1”（%2 和 %3）。")
                     .arg(name, shownPath(*known), shownPath(canonical)));
        }
        pathOfEntry.insert(name, canonical);
        const int slash = name.lastIndexOf(QLatin1Char('/'));
        if (slash > 0)
            collectFolder(name.left(slash));
        files.append({file.path, canonical, name, file.modified});
    }

    void walk(const QByteArray &folder, const QString &storedFolder, const QByteArray &unreadablePart,
              const QString &pattern, bool recurse)
    {
        QList<FileSystemEntry> entries;
        QString error;
        if (!listFolder(folder, &entries, &error))
            fail(QStringLiteral("无法读取文件夹“%1”：%2").arg(shownPath(folder), error));
        for (const FileSystemEntry &entry : std::as_const(entries)) {
            if (!zip.m_includeHidden && entry.name.startsWith(QLatin1Char('.')))
                continue;
            // An unreadable name is matched by what can be read of it; the file stops the Zip only
            // when it would be taken.
            const QString stored = joinPath(storedFolder, entry.name);
            if (entry.isDir) {
                // Linked folders are not followed: they may loop or lead anywhere.
                if (recurse && !entry.isLink) {
                    const QByteArray unreadable = entry.readable ? unreadablePart : entry.path;
                    collectFolder(stored, unreadable);
                    walk(entry.path, stored, unreadable, pattern, true);
                }
            } else if (entry.isFile && wildcardMatch(pattern, entry.name)) {
                collectFile(entry, stored, unreadablePart);
            }
        }
    }

    void collect()
    {
        const bool recurse = zip.m_recurse != 0;
        for (const QString &spec : std::as_const(zip.m_specs)) {
            const QString s = withSlashes(spec);
            const int slash = s.lastIndexOf(QLatin1Char('/'));
            const QString folderPart = slash < 0 ? QString() : (slash == 0 ? QStringLiteral("/") : s.left(slash));
            const QString namePart = s.mid(slash + 1);
            const QString folder = QDir::cleanPath(
                QDir(baseFolder).absoluteFilePath(folderPart.isEmpty() ? QStringLiteral(".") : folderPart));
            if (!QFileInfo(folder).isDir())
                fail(QStringLiteral("找不到要压缩的文件“%1”。").arg(spec));
            if (hasWildcards(namePart)) {
                walk(QFile::encodeName(folder), folderPart, {}, namePart, recurse);
                continue;
            }
            FileSystemEntry named;
            const QString path = namePart.isEmpty() ? folder : folder + QLatin1Char('/') + namePart;
            const QString stored = namePart.isEmpty() ? folderPart : joinPath(folderPart, namePart);
            if (!statEntry(QFile::encodeName(path), &named))
                fail(QStringLiteral("找不到要压缩的文件“%1”。").arg(spec));
            if (named.isFile) {
                collectFile(named, stored);
            } else if (named.isDir) {
                collectFolder(stored);
                if (recurse)
                    walk(named.path, stored, {}, QStringLiteral("*"), true);
            } else {
                fail(QStringLiteral("找不到要压缩的文件“%1”。").arg(spec));
            }
        }
        if (files.isEmpty() && folders.isEmpty())
            fail(QStringLiteral("没有找到要压缩的文件。"));
    }

    // Where the archive goes, checked before anything is read or written.
    void resolveTarget()
    {
        if (zip.m_zipFile.trimmed().isEmpty())
            fail(QStringLiteral("没有指定压缩文件。"));
        const QString base = withSlashes(zip.m_basePath).trimmed();
        baseFolder = base.isEmpty() ? QDir::currentPath() : QDir(base).absolutePath();
        target = QDir::cleanPath(QDir(baseFolder).absoluteFilePath(zip.m_zipFile));
        const QFileInfo info(target);
        targetCanonical = canonicalPath(QFile::encodeName(target));
        if (info.isDir())
            fail(QStringLiteral("“%1”是文件夹，不能作为压缩文件。").arg(target));
        targetExists = info.exists();
        if (deleting && !targetExists)
            fail(QStringLiteral("找不到压缩文件“%1”。").arg(target));
        if (!QFileInfo(info.absolutePath()).isDir())
            fail(QStringLiteral("压缩文件的文件夹“%1”不存在。").arg(QDir::toNativeSeparators(info.absolutePath())));
    }

    // The archive is changed in a copy (or built new there); the target stays untouched until commit.
    void openWorkingCopy(const QString &copyPath)
    {
        const bool keepEntries = deleting || zip.m_append || zip.m_update || zip.m_freshen;
        QString error;
        if (keepEntries && targetExists) {
            QFile source(target);
            if (!source.copy(copyPath))
                fail(QStringLiteral("无法读取压缩文件“%1”：%2").arg(target, source.errorString()));
            za.reset(openArchive(copyPath, 0, &error));
        } else {
            za.reset(openArchive(copyPath, ZIP_CREATE | ZIP_EXCL, &error));
        }
        if (!za)
            fail(error.replace(copyPath, target));

        // The entries already there, by the names clients know them under.
        const zip_int64_t count = zip_get_num_entries(za.get(), 0);
        for (zip_int64_t i = 0; i < count; ++i) {
            QByteArray raw;
            bool unflagged = false;
            existing[decodeEntryName(za.get(), zip_uint64_t(i), &raw, &unflagged)].append(zip_uint64_t(i));
            if (unflagged)
                peerNames.insert(raw);
        }
    }

    // The number of entries deleted.
    int deleteMatching()
    {
        QStringList patterns;
        for (const QString &spec : std::as_const(zip.m_specs)) {
            const QString s = withSlashes(spec);
            patterns << (zip.m_junkFolderNames ? s.mid(s.lastIndexOf(QLatin1Char('/')) + 1) : cleanEntryName(s));
        }
        int deleted = 0;
        for (auto it = existing.cbegin(); it != existing.cend(); ++it) {
            const QString name = it.key();
            if (std::none_of(patterns.cbegin(), patterns.cend(),
                             [&](const QString &p) { return wildcardMatch(p, name); }))
                continue;
            for (const zip_uint64_t index : it.value()) {
                if (zip_delete(za.get(), index) < 0)
                    fail(QStringLiteral("无法删除“%1”：%2").arg(name, zipErrorText(za.get())));
                ++deleted;
                progress();
            }
        }
        return deleted;
    }

    void addFolders()
    {
        for (const QString &folder : std::as_const(folders)) {
            if (existing.contains(folder + QLatin1Char('/')))
                continue;
            const EncodedName name = encodeEntryName(folder);
            const zip_int64_t index = zip_dir_add(za.get(), name.bytes.constData(), nameFlags(name));
            if (index < 0 || !setPeerAttributes(za.get(), zip_uint64_t(index), true))
                fail(QStringLiteral("无法加入文件夹“%1”：%2").arg(folder, zipErrorText(za.get())));
            if (!name.utf8)
                peerNames.insert(name.bytes + '/');
        }
    }

    // UpdateOnlyIfNewer and FreshenFiles keep entries when one of them is at least as new as the file.
    bool entryIsCurrent(const QList<zip_uint64_t> &copies, const SourceFile &file)
    {
        return std::any_of(copies.cbegin(), copies.cend(), [&](zip_uint64_t index) {
            zip_stat_t st;
            return zip_stat_index(za.get(), index, 0, &st) == 0 && (st.valid & ZIP_STAT_MTIME) &&
                   qint64(st.mtime) >= zipSeconds(file.modified);
        });
    }

    // UpdateOnlyIfNewer and FreshenFiles leave some files out.
    bool isTaken(const SourceFile &file)
    {
        const QList<zip_uint64_t> copies = existing.value(file.entryName);
        if (zip.m_freshen && copies.isEmpty())
            return false;
        return !((zip.m_freshen || zip.m_update) && !copies.isEmpty() && entryIsCurrent(copies, file));
    }

    // Deflated on a worker thread unless it is stored or encrypted: those the archive itself writes.
    bool deflatesAhead(const SourceFile &file) const { return !zip.m_encrypt && !isJpegName(file.entryName); }

    [[noreturn]] void failCancelled() { fail(QStringLiteral("压缩已取消，“%1”未改动。").arg(target)); }

    // The file's data: deflated already when a worker did it (then *modified is the time for its
    // entry), else read while the archive is written.
    zip_source_t *sourceOf(const SourceFile &file, std::optional<time_t> *modified)
    {
        if (deflatesAhead(file) && deflating->contains(file.canonical)) {
            std::unique_ptr<DeflatedFile> done = deflating->take(file.canonical);
            if (askCancel())
                failCancelled();
            if (done) {
                if (zip_source_t *src = done->source(za.get())) {
                    *modified = done->modified();
                    deflated.push_back(std::move(done));
                    return src;
                }
            }
        }
        zip_source_t *src = zip_source_file(za.get(), file.path.constData(), 0, -1);
        if (!src)
            fail(QStringLiteral("无法读取文件“%1”：%2").arg(shownPath(file.path), zipErrorText(za.get())));
        return src;
    }

    void addFile(const SourceFile &file)
    {
        const QList<zip_uint64_t> copies = existing.value(file.entryName);
        std::optional<time_t> modified;
        zip_source_t *src = sourceOf(file, &modified);
        const auto failed = [&] {
            fail(QStringLiteral("无法加入文件“%1”：%2").arg(shownPath(file.path), zipErrorText(za.get())));
        };
        const EncodedName name = encodeEntryName(file.entryName);
        zip_int64_t index;
        if (!copies.isEmpty()) {
            // The first copy takes the new data in its place; further copies of the name go, so that
            // no reader finds the old data under it.
            index = zip_int64_t(copies.first());
            if (zip_file_replace(za.get(), copies.first(), src, 0) < 0) {
                zip_source_free(src);
                failed();
            }
            for (qsizetype i = 1; i < copies.size(); ++i)
                if (zip_delete(za.get(), copies[i]) < 0)
                    fail(QStringLiteral("无法删除“%1”：%2").arg(file.entryName, zipErrorText(za.get())));
            // Another tool may have spelt the name otherwise (UTF-8 on Unix, say); it is now spelt as ours are.
            const char *stored = zip_get_name(za.get(), copies.first(), ZIP_FL_ENC_RAW);
            if ((!stored || name.bytes != stored) &&
                zip_file_rename(za.get(), copies.first(), name.bytes.constData(), nameFlags(name)) < 0)
                failed();
        } else {
            index = zip_file_add(za.get(), name.bytes.constData(), src, nameFlags(name));
            if (index < 0) {
                zip_source_free(src);
                failed();
            }
        }
        if (!name.utf8)
            peerNames.insert(name.bytes);
        if (!setPeerAttributes(za.get(), zip_uint64_t(index), false))
            failed();
        if (modified && zip_file_set_mtime(za.get(), zip_uint64_t(index), *modified, 0) < 0)
            failed();
        // JPEG data does not deflate; storing it saves the time and every reader takes stored entries.
        const bool stored = isJpegName(file.entryName);
        if (zip_set_file_compression(za.get(), zip_uint64_t(index), stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                     stored ? 0 : DeflateLevel) < 0)
            failed();
        if (zip.m_encrypt) {
            if (!password.obtain(zip.PasswordRequest))
                fail(QStringLiteral("没有输入密码，不能加密压缩文件。"));
            if (zip_file_set_encryption(za.get(), zip_uint64_t(index), ZIP_EM_TRAD_PKWARE,
                                        password.bytes().constData()) < 0)
                fail(QStringLiteral("无法加密“%1”：%2").arg(file.entryName, zipErrorText(za.get())));
        }
        progress();
    }

    void addCollected()
    {
        addFolders();
        QList<const SourceFile *> taken;
        for (const SourceFile &file : std::as_const(files)) {
            if (isTaken(file))
                taken << &file;
        }
        // Every worker starts before the first entry is added; entries still go in in their order.
        for (const SourceFile *file : std::as_const(taken)) {
            if (deflatesAhead(*file))
                deflating->add(file->canonical);
        }
        for (const SourceFile *file : std::as_const(taken))
            addFile(*file);
        if (zip_get_num_entries(za.get(), 0) == 0)
            fail(QStringLiteral("没有找到要压缩的文件。"));
    }

    // Writes the working copy, puts the peers' flags right and replaces the target with it.
    void commit(TemporaryArchive &copy)
    {
        zip_register_cancel_callback_with_state(
            za.get(), [](zip_t *, void *state) { return static_cast<Operation *>(state)->askCancel() ? 1 : 0; },
            nullptr, this);
        if (zip.m_verbose)
            zip_register_progress_callback_with_state(
                za.get(), 0.01, [](zip_t *, double, void *state) { static_cast<Operation *>(state)->progress(); },
                nullptr, this);
        QString error;
        if (!za.close(&error)) {
            if (cancelled)
                failCancelled();
            fail(QStringLiteral("无法写入压缩文件“%1”：%2").arg(target, error));
        }

        if (!QFileInfo::exists(copy.path())) {
            // libzip writes no file for an archive without entries; peers read this one.
            QFile empty(copy.path());
            const QByteArray endRecord = QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0');
            if (!empty.open(QIODevice::WriteOnly) || empty.write(endRecord) != endRecord.size() || !empty.flush())
                fail(QStringLiteral("无法写入压缩文件“%1”：%2").arg(target, empty.errorString()));
        }
        if (!peerNames.isEmpty() && !clearUtf8Flags(copy.path(), peerNames, &error))
            fail(error.replace(copy.path(), target));
        if (!copy.commit(&error))
            fail(QStringLiteral("无法写入压缩文件“%1”：%2").arg(target, error));
    }
};

cZip::cZip() = default;

EZPMsgLevel cZip::MessageLevel() const
{
    if (m_verbose)
        return ezpAllMessages;
    if (m_quiet)
        return ezpPartialMessages;
    return ezpNoMessages;
}

void cZip::setMessageLevel(EZPMsgLevel level)
{
    switch (level) {
    case ezpAllMessages:
        m_verbose = true;
        m_quiet = false;
        break;
    case ezpPartialMessages:
        m_verbose = false;
        m_quiet = true;
        break;
    case ezpNoMessages:
        m_verbose = false;
        m_quiet = false;
        break;
    }
}

int cZip::AddFileSpec(const QString &sSpec)
{
    m_specs.append(sSpec);
    return 0;
}

QString cZip::FileSpec(int nIndex) const
{
    if (nIndex < 1 || nIndex > m_specs.size())
        throw ArchiveError(ArchiveError::SubscriptOutOfRange, QStringLiteral("下标越界"));
    return m_specs.at(nIndex - 1);
}

void cZip::Zip() { run(false); }

void cZip::DeflateAhead(const QString &path)
{
    if (isJpegName(path))
        return; // stored, never deflated
    if (!m_deflateAhead)
        m_deflateAhead = std::make_shared<DeflateQueue>();
    m_deflateAhead->add(
        canonicalPath(QFile::encodeName(QDir(withSlashes(m_basePath)).absoluteFilePath(withSlashes(path)))));
}

void cZip::Delete() { run(true); }

void cZip::run(bool deleting)
{
    Operation op(*this, deleting);
    op.resolveTarget();
    if (!deleting)
        op.collect();
    TemporaryArchive copy(op.target);
    op.openWorkingCopy(copy.path());
    if (!deleting) {
        op.addCollected();
    } else if (op.deleteMatching() == 0) {
        return; // nothing to delete: the archive stays exactly as it is
    }
    op.commit(copy);
}

} // namespace bundra
