/*
 * Lists the entries of a zip archive and extracts or tests them, collecting failures as text for
 * the user. Directory fills the entry table, setFileSelected marks rows in it, and Unzip builds a
 * fresh Operation that reads the settings and selection from the cUnzip object. The Operation
 * opens the archive, picks the entries, checks the totals, and then takes each entry through name
 * check, folder creation, overwrite rules and copying. A failed entry is noted and the run goes
 * on; a failure before the first entry ends it. Both Directory and Unzip leave their error text in
 * m_lastError.
 */
#include "archive/cUnzip.h"

#include "archive/ZipSupport.h"
#include "platform/FileWrites.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <algorithm>
#include <sys/stat.h>

namespace bundra {

using namespace detail;

namespace {

QString methodName(zip_uint16_t method)
{
    switch (method) {
    case ZIP_CM_STORE: return QStringLiteral("Stored");
    case ZIP_CM_SHRINK: return QStringLiteral("Shrunk");
    case ZIP_CM_REDUCE_1: return QStringLiteral("Reduce1");
    case ZIP_CM_REDUCE_2: return QStringLiteral("Reduce2");
    case ZIP_CM_REDUCE_3: return QStringLiteral("Reduce3");
    case ZIP_CM_REDUCE_4: return QStringLiteral("Reduce4");
    case ZIP_CM_IMPLODE: return QStringLiteral("Implode");
    case ZIP_CM_DEFLATE: return QStringLiteral("Deflate");
    case ZIP_CM_DEFLATE64: return QStringLiteral("Deflate64");
    case ZIP_CM_BZIP2: return QStringLiteral("BZip2");
    case ZIP_CM_LZMA: return QStringLiteral("LZMA");
    case ZIP_CM_XZ: return QStringLiteral("XZ");
    case ZIP_CM_PPMD: return QStringLiteral("PPMd");
    // Unlisted codes are padded to three digits, so 20 gives "Unk:020".
    default: return QStringLiteral("Unk:%1").arg(method, 3, 10, QLatin1Char('0'));
    }
}

// True for "C:" and also for "C:x.txt", where the file name follows the drive directly; callers
// cut off the first two characters.
bool isDriveSpec(const QString &part) { return part.size() >= 2 && part[1] == QLatin1Char(':') && part[0].isLetter(); }

bool isLinkEntry(zip_t *z, zip_uint64_t index)
{
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(z, index, 0, &opsys, &attributes) < 0)
        return false;
    // For entries made on Unix the upper 16 bits hold the file mode: 0xA1FF0000 gives octal
    // 120777, whose type bits are those of a link. Other host systems give these bits no such
    // meaning, so their entries never count as links.
    return opsys == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

} // namespace

// State of a single run. The user's "all" and "none" answers, the password and the byte total end
// with it, so the next Unzip starts afresh. It refers to the cUnzip object, which must outlive it.
struct cUnzip::Operation {
    cUnzip &unzip;
    zip_t *za = nullptr;
    QString folder;
    QStringList failures;
    bool overwriteAll = false;
    bool overwriteNone = false;
    OperationPassword password;
    bool cancelled = false;
    // Bytes unpacked over all entries of the run, not just the current one; copyEntry holds it
    // against kMaxTotalSize.
    qint64 written = 0;

    explicit Operation(cUnzip &u) : unzip(u), overwriteAll(u.m_overwriteExisting) {}

    // folder may be the root "/", which already ends in a slash. An empty argument gives the
    // folder with its closing slash, the prefix relativePath compares with.
    QString under(const QString &relative) const
    {
        return (folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/')) + relative;
    }

    void message(int level, const QString &text)
    {
        // The set level is a threshold: a message goes out when its own level is equal or higher.
        if (unzip.m_messageLevel <= level)
            raiseEvent(unzip.Progress, 1, withBackslashes(text));
    }

    // Only records the failure; the caller must still return. One recorded failure is enough to
    // make the whole run return false, even if the other entries were extracted.
    void failed(const QString &text)
    {
        failures << text;
        message(euzPartialMessages, text);
    }

    bool askCancel(const QString &entryName)
    {
        // The handler receives the flag by reference. Without a handler it stays false and the run
        // goes to its end.
        raiseEvent(unzip.Cancel, withBackslashes(entryName), cancelled);
        return cancelled;
    }

    bool overwrite(const QString &entryName)
    {
        if (overwriteAll)
            return true;
        if (overwriteNone || !unzip.m_promptToOverwrite)
            return false;
        // The default stands when no handler is set or it gives no answer, so an existing file is
        // kept unless someone agrees to replace it.
        EUZOverWriteResponse answer = euzDoNotOverwrite;
        raiseEvent(unzip.OverwritePrompt, withBackslashes(entryName), answer);
        switch (answer) {
        case euzOverwriteThisFile: return true;
        case euzOverwriteAllFiles: overwriteAll = true; return true;
        case euzOverwriteNone: overwriteNone = true; return false;
        default: return false;
        }
    }

    // The path under the folder an entry goes to, or empty when the name is refused.
    QString relativePath(const QString &name, QString *why) const
    {
        const QStringList parts = withSlashes(name).split(QLatin1Char('/'));
        QStringList kept;
        if (unzip.m_useFolderNames) {
            for (int i = 0; i < parts.size(); ++i) {
                QString part = parts[i];
                // Only the first part can carry a drive. "C:\a\.\b.txt" splits into "C:", "a", "."
                // and "b.txt" and ends as "a/b.txt"; empty parts are dropped, so "/etc/x" becomes
                // "etc/x".
                if (i == 0 && isDriveSpec(part))
                    part = part.mid(2);
                // A name with ".." is refused, not resolved. The test follows the cutting of the
                // drive, so "C:.." is caught too.
                if (part == QLatin1String("..")) {
                    *why = QStringLiteral("“%1”的路径中含有“..”，未解压。").arg(name);
                    return {};
                }
                if (!part.isEmpty() && part != QLatin1String("."))
                    kept << part;
            }
        } else {
            // Without folder names only the last part counts, so "a/../b.txt" gives "b.txt" and
            // the ".." before it does not matter.
            QString base = parts.last();
            if (parts.size() == 1 && isDriveSpec(base))
                base = base.mid(2);
            if (!base.isEmpty() && base != QLatin1String(".") && base != QLatin1String(".."))
                kept << base;
        }
        if (kept.isEmpty()) {
            *why = QStringLiteral("“%1”不是有效的文件名，未解压。").arg(name);
            return {};
        }
        QString path = kept.join(QLatin1Char('/'));
        if (unzip.m_spaceToUnderscore)
            path.replace(QLatin1Char(' '), QLatin1Char('_'));
        const QString target = QDir::cleanPath(under(path));
        // The prefix ends in a slash, so with the folder "/out" a target such as "/out-2/x" does
        // not pass as being inside it.
        if (!target.startsWith(under(QString()))) {
            *why = QStringLiteral("“%1”会解压到目标文件夹之外，未解压。").arg(name);
            return {};
        }
        return path;
    }

    // Creates the folders of a relative path, refusing to pass through a link or a file.
    bool makeFolders(const QString &relative, const QString &name)
    {
        QString sofar;
        // Goes down one level at a time so that each existing part is looked at before anything is
        // made beneath it. Only parts below the target folder are checked; the target folder
        // itself may be reached through a link.
        for (const QString &part : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
            sofar += sofar.isEmpty() ? part : QLatin1Char('/') + part;
            const QString path = under(sofar);
            const QFileInfo info(path);
            // This test comes first because exists() and isDir() follow links: a link to a folder
            // would pass for a folder, and a broken one for nothing there.
            if (info.isSymLink()) {
                failed(QStringLiteral("“%1”的路径中有链接“%2”，未解压。").arg(name, path));
                return false;
            }
            if (info.exists() && !info.isDir()) {
                failed(QStringLiteral("“%1”的路径中“%2”不是文件夹，未解压。").arg(name, path));
                return false;
            }
            if (!info.exists() && !QDir().mkdir(path)) {
                failed(QStringLiteral("无法创建文件夹“%1”。").arg(path));
                return false;
            }
        }
        return true;
    }

    QString tooLarge() const { return QStringLiteral("大于 %1 字节的限度").arg(unzip.m_maxFileSize); }

    zip_file_t *openEntry(zip_uint64_t index, bool encrypted, QString *why)
    {
        if (!encrypted) {
            zip_file_t *f = zip_fopen_index(za, index, 0);
            if (!f)
                *why = zipErrorText(za);
            return f;
        }
        // The password that opened one entry is tried first on the next.
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (!password.obtain(unzip.PasswordRequest)) {
                *why = QStringLiteral("没有输入密码");
                return nullptr;
            }
            zip_file_t *f = zip_fopen_index_encrypted(za, index, 0, password.bytes().constData());
            if (f)
                return f;
            if (zip_error_code_zip(zip_get_error(za)) != ZIP_ER_WRONGPASSWD) {
                *why = zipErrorText(za);
                return nullptr;
            }
            password.forget();
        }
        *why = QStringLiteral("密码不正确");
        return nullptr;
    }

    // Reads an entry to its end, checking its recorded size (libzip checks the CRC);
    // out may be null when only testing.
    bool copyEntry(zip_uint64_t index, const zip_stat_t &st, const QString &name, QIODevice *out)
    {
        QString why;
        zip_file_t *f = openEntry(index, st.encryption_method != ZIP_EM_NONE, &why);
        if (!f) {
            failed(QStringLiteral("“%1”无法解压：%2").arg(name, why));
            return false;
        }
        QByteArray buffer(64 * 1024, Qt::Uninitialized);
        qint64 done = 0;
        bool ok = true;
        for (;;) {
            const zip_int64_t n = zip_fread(f, buffer.data(), zip_uint64_t(buffer.size()));
            if (n < 0) {
                why = QString::fromLocal8Bit(zip_file_strerror(f));
                ok = false;
                break;
            }
            if (n == 0)
                break;
            // Counted before writing, so a chunk that breaks a limit does not reach the output.
            // The sizes in the archive are only claims, and these checks use the bytes that really
            // arrive.
            done += n;
            written += n;
            // A stream longer than its record is an archive lying about its size.
            if (quint64(done) > st.size || written > kMaxTotalSize) {
                why = QStringLiteral("数据比记录的长度长");
                ok = false;
                break;
            }
            if (unzip.m_maxFileSize > 0 && done > unzip.m_maxFileSize) {
                why = tooLarge();
                ok = false;
                break;
            }
            if (out && !platform::writeAll(*out, buffer.constData(), n)) {
                why = out->errorString();
                ok = false;
                break;
            }
        }
        zip_fclose(f);
        // The loop also ends normally when the data stops early, so a short entry shows only here.
        if (ok && quint64(done) != st.size) {
            why = QStringLiteral("数据比记录的长度短");
            ok = false;
        }
        if (!ok)
            failed(QStringLiteral("“%1”无法解压：%2").arg(name, why));
        return ok;
    }

    void extract(zip_uint64_t index)
    {
        const QString name = decodeEntryName(za, index);
        zip_stat_t st;
        if (zip_stat_index(za, index, 0, &st) < 0) {
            failed(QStringLiteral("“%1”无法解压：%2").arg(name, zipErrorText(za)));
            return;
        }
        const bool folderEntry = name.endsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('\\'));
        // Testing comes before the checks on links and paths because it writes nothing to disk.
        // Link entries are therefore read like files, and folder entries, which have no data to
        // check, are passed over.
        if (unzip.m_testZip) {
            if (!folderEntry && copyEntry(index, st, name, nullptr))
                message(euzAllMessages, QStringLiteral("    testing: %1   OK").arg(name));
            return;
        }
        if (isLinkEntry(za, index)) {
            failed(QStringLiteral("“%1”是链接，未解压。").arg(name));
            return;
        }
        if (folderEntry) {
            // Without folder names every file goes straight into the target folder, so folder
            // entries have nothing to do and are not failures.
            if (!unzip.m_useFolderNames)
                return;
            QString why;
            const QString relative = relativePath(name, &why);
            if (relative.isEmpty())
                failed(why);
            else if (makeFolders(relative, name))
                message(euzAllMessages, QStringLiteral("   creating: %1/").arg(relative));
            return;
        }

        QString why;
        const QString relative = relativePath(name, &why);
        if (relative.isEmpty()) {
            failed(why);
            return;
        }
        const int slash = relative.lastIndexOf(QLatin1Char('/'));
        // Archives need not list their folders, so the parents are made here as well. For
        // "a/b/c.txt" the last slash is at 3 and "a/b" is created; a bare name has -1 and needs no
        // folder.
        if (slash > 0 && !makeFolders(relative.left(slash), name))
            return;
        const QString target = under(relative);
        const QFileInfo existing(target);
        // Must come before exists(), which follows the link and would report on the file behind
        // it, or on nothing if the link is broken.
        if (existing.isSymLink()) {
            failed(QStringLiteral("“%1”的目标“%2”是链接，未解压。").arg(name, target));
            return;
        }
        const QDateTime entryTime = (st.valid & ZIP_STAT_MTIME) ? QDateTime::fromSecsSinceEpoch(st.mtime) : QDateTime();
        if (existing.exists()) {
            if (existing.isDir()) {
                failed(QStringLiteral("“%1”的目标“%2”是文件夹，未解压。").arg(name, target));
                return;
            }
            // Stands before the overwrite question so that the user is not asked about files that
            // would be skipped anyway. A file of the same age counts as up to date, and an entry
            // without a time is not skipped here. Skipping is not a failure.
            if (unzip.m_extractOnlyNewer && entryTime.isValid() && existing.lastModified() >= entryTime)
                return;
            if (!overwrite(name))
                return;
        }

        // Refuses by the recorded size before an output file is opened; copyEntry applies the same
        // limit to the real bytes.
        if (unzip.m_maxFileSize > 0 && st.size > quint64(unzip.m_maxFileSize)) {
            failed(QStringLiteral("“%1”无法解压：%2").arg(name, tooLarge()));
            return;
        }
        // QSaveFile writes to a temporary file and replaces the target only in commit(). Until the
        // entry has been read to its end and its size and CRC agree, an old file under that name
        // stays as it was.
        QSaveFile out(target);
        if (!out.open(QIODevice::WriteOnly)) {
            failed(QStringLiteral("无法写入“%1”：%2").arg(target, out.errorString()));
            return;
        }
        if (!copyEntry(index, st, name, &out)) {
            out.cancelWriting();
            return;
        }
        if (!platform::flushAll(out)) {
            // The error text is taken before cancelWriting(), which may change the state of the
            // file object.
            failed(QStringLiteral("无法写入“%1”：%2").arg(target, out.errorString()));
            out.cancelWriting();
            return;
        }
        if (!out.commit()) {
            failed(QStringLiteral("无法写入“%1”：%2").arg(target, out.errorString()));
            return;
        }
        // The time can be set only now, because commit() has just put the new file in place.
        // Append opens it without cutting its contents. A time that cannot be set does not count
        // as a failure.
        if (entryTime.isValid()) {
            QFile written(target);
            if (written.open(QIODevice::Append))
                written.setFileTime(entryTime, QFileDevice::FileModificationTime);
        }
        message(euzAllMessages,
                (st.comp_method == ZIP_CM_STORE ? QStringLiteral(" extracting: %1") : QStringLiteral("  inflating: %1"))
                    .arg(relative));
    }

    bool run()
    {
        QString error;
        ZipHandle archive(openArchive(unzip.m_zipFile, ZIP_RDONLY, &error));
        if (!archive) {
            unzip.m_lastError = error;
            return false;
        }
        // A borrowed pointer: archive owns the zip and discards it when run() returns.
        za = archive.get();
        const zip_uint64_t count = zip_uint64_t(zip_get_num_entries(za, 0));

        // Some but not all entries of the table selected: those; otherwise everything.
        QList<zip_uint64_t> wanted;
        // An empty table gives true for both, so Unzip without a Directory call takes the whole
        // archive.
        const bool all =
            std::all_of(unzip.m_entries.cbegin(), unzip.m_entries.cend(), [](const Entry &e) { return e.selected; });
        const bool none =
            std::none_of(unzip.m_entries.cbegin(), unzip.m_entries.cend(), [](const Entry &e) { return e.selected; });
        if (all || none) {
            for (zip_uint64_t i = 0; i < count; ++i)
                wanted << i;
        } else {
            QSet<zip_uint64_t> seen;
            for (const Entry &e : std::as_const(unzip.m_entries)) {
                if (!e.selected)
                    continue;
                // The archive may have changed since it was listed: find the entry by its name.
                zip_int64_t index = zip_int64_t(e.index);
                // The listed index is kept if the stored bytes there still match; otherwise the
                // name is searched for. Raw bytes are compared because different stored names can
                // decode to the same text.
                const char *now = e.index < count ? zip_get_name(za, e.index, ZIP_FL_ENC_RAW) : nullptr;
                if (!now || e.rawName != QByteArray(now))
                    index = zip_name_locate(za, e.rawName.constData(), ZIP_FL_ENC_RAW);
                if (index < 0) {
                    failed(QStringLiteral("压缩文件中没有“%1”。")
                               .arg(e.folder.isEmpty() ? e.name : e.folder + QLatin1Char('\\') + e.name));
                    continue;
                }
                // Several rows can lead to the same entry after the search by name; it is
                // extracted once, in the order of its first row.
                if (!seen.contains(zip_uint64_t(index))) {
                    seen.insert(zip_uint64_t(index));
                    wanted << zip_uint64_t(index);
                }
            }
        }

        qint64 total = 0;
        for (zip_uint64_t index : std::as_const(wanted)) {
            zip_stat_t st;
            if (zip_stat_index(za, index, 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE))
                total += qint64(qMin<zip_uint64_t>(st.size, zip_uint64_t(kMaxTotalSize) + 1));
        }
        // This check precedes mkpath, so a refused archive leaves nothing on disk.
        if (qint64(wanted.size()) > kMaxEntries || total > kMaxTotalSize) {
            unzip.m_lastError = QStringLiteral("压缩文件“%1”解压后有 %2 个文件、%3 字节，超出限度，不予解压。")
                                    .arg(unzip.m_zipFile)
                                    .arg(wanted.size())
                                    .arg(total);
            return false;
        }

        const QString given = withSlashes(unzip.m_unzipFolder).trimmed();
        // An empty setting means the current folder, and a relative one is taken from there. The
        // path must be absolute and clean because relativePath compares cleaned targets with it as
        // text.
        folder = QDir::cleanPath(QDir(given.isEmpty() ? QDir::currentPath() : given).absolutePath());
        if (!unzip.m_testZip && !QDir().mkpath(folder)) {
            unzip.m_lastError = QStringLiteral("无法创建解压文件夹“%1”。").arg(folder);
            return false;
        }

        for (zip_uint64_t index : std::as_const(wanted)) {
            extract(index);
            // Asked after each entry, so cancelling does not interrupt a file halfway, and files
            // already extracted stay. Cancelling after the last entry also makes the run return
            // false.
            if (askCancel(decodeEntryName(za, index)))
                break;
        }
        if (cancelled)
            failures << QStringLiteral("解压已取消。");
        unzip.m_lastError = failures.join(QLatin1Char('\n'));
        return failures.isEmpty();
    }
};

cUnzip::cUnzip() = default;

const cUnzip::Entry &cUnzip::entry(int lIndex) const
{
    // Rows count from 1: with three entries, 1 to 3 are valid, while 0 and 4 throw.
    if (lIndex < 1 || lIndex > m_entries.size())
        throw ArchiveError(ArchiveError::SubscriptOutOfRange, QStringLiteral("下标越界"));
    return m_entries.at(lIndex - 1);
}

void cUnzip::setFileSelected(int lIndex, bool selected)
{
    // Called only for its range check, which throws before the table is touched.
    entry(lIndex);
    m_entries[lIndex - 1].selected = selected;
}

void cUnzip::setZipFile(const QString &path)
{
    m_zipFile = path;
    // The rows hold indexes and names of the previous archive, so they must not select entries in
    // the new one.
    m_entries.clear();
}

// Returns 0 on success and 1 on failure, with the reason in m_lastError.
int cUnzip::Directory()
{
    m_lastError.clear();
    if (m_zipFile.trimmed().isEmpty()) {
        m_lastError = QStringLiteral("没有指定压缩文件。");
        return 1;
    }
    ZipHandle za(openArchive(m_zipFile, ZIP_RDONLY, &m_lastError));
    if (!za)
        return 1;
    QList<Entry> listed;
    const zip_int64_t count = zip_get_num_entries(za.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        Entry e;
        e.index = quint64(i);
        // The raw name is kept beside the shown one because Unzip needs the stored bytes to find
        // the entry again.
        const QString shown = withBackslashes(decodeEntryName(za.get(), e.index, &e.rawName));
        const int cut = shown.lastIndexOf(QLatin1Char('\\'));
        e.name = shown.mid(cut + 1);
        if (e.name.isEmpty())
            continue; // a folder entry
        // "a\b\c.txt" gives the folder "a\b" and the name "c.txt"; "\c.txt" keeps "\" as its
        // folder, and a bare name has none.
        e.folder = cut < 0 ? QString() : cut == 0 ? QStringLiteral("\\") : shown.left(cut);
        zip_stat_t st;
        if (zip_stat_index(za.get(), e.index, 0, &st) < 0) {
            m_lastError = QStringLiteral("无法读取压缩文件“%1”：%2").arg(m_zipFile, zipErrorText(za.get()));
            return 1;
        }
        e.size = qint64(st.size);
        e.packedSize = qint64(st.comp_size);
        // Packed size as a percentage of the original, rounded by adding half the divisor: 2 of 3
        // bytes gives (200 + 1) / 3 = 67. An empty file gets 0, which avoids dividing by zero.
        e.ratio = st.size ? int((st.comp_size * 100 + st.size / 2) / st.size) : 0;
        e.method = methodName(st.comp_method);
        if (st.valid & ZIP_STAT_MTIME)
            e.date = QDateTime::fromSecsSinceEpoch(st.mtime);
        e.crc = st.crc;
        e.encrypted = st.encryption_method != ZIP_EM_NONE;
        listed << e;
    }
    // Rows are added only after the whole archive was read, so an error on the way leaves the
    // table as it was.
    m_entries << listed;
    return 0;
}

bool cUnzip::Unzip()
{
    m_lastError.clear();
    if (m_zipFile.trimmed().isEmpty()) {
        m_lastError = QStringLiteral("没有指定压缩文件。");
        return false;
    }
    Operation op(*this);
    return op.run();
}

void cUnzip::GetVersion(int &lMajor, int &lMinor, int &lRevision, QDateTime &dDate, QString &sExtraInfo) const
{
    Q_UNUSED(dDate);
    // The text "1.2.3-x" yields 1, 2, 3 and "-x". A missing third number is captured as empty
    // text, which toInt turns into 0.
    static const QRegularExpression form(QStringLiteral("^(\\d+)\\.(\\d+)(?:\\.(\\d+))?(.*)$"));
    const QRegularExpressionMatch m = form.match(QString::fromLatin1(zip_libzip_version()));
    lMajor = m.captured(1).toInt();
    lMinor = m.captured(2).toInt();
    lRevision = m.captured(3).toInt();
    // The extra text always has exactly ten characters, cut or filled with spaces. dDate is left
    // as the caller passed it.
    sExtraInfo = m.captured(4).trimmed().left(10).leftJustified(10, QLatin1Char(' '));
}

} // namespace bundra
