/*
 * Writes files and archives for the tests and reads archives back, using libzip where it can and
 * editing bytes where libzip would refuse or normalise the content. buildArchive lets libzip
 * finish the file before clearUtf8Flags edits it; the other patching functions likewise load a
 * closed archive whole, change it and write it back. entryNames decodes what readArchive returns.
 * Failed checks are recorded in the running test, but an ASSERT leaves only the function it stands
 * in, so a caller that must stop has to check for itself.
 */
#include "tests/archive/ArchiveFixtures.h"

#include "archive/ArchiveError.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

// gtest finds this by argument-dependent lookup, so it has to stand in the global namespace beside
// QString and not in fixtures.
void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

namespace fixtures {

QDateTime stamp(int day, int hour, int minute, int second)
{
    // Only the day varies within March 2021. Zip's DOS times count in steps of two seconds, so an
    // odd second passed here would not come back from an archive unchanged.
    return QDateTime(QDate(2021, 3, day), QTime(hour, minute, second));
}

void writeStampedFile(const QString &path, const QByteArray &data, const QDateTime &modified)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    ASSERT_NO_FATAL_FAILURE(::writeFile(path, data));
    QFile f(path);
    // setFileTime needs an open file, and Append opens it without cutting off the data just
    // written. The time is set last because writing would move it.
    ASSERT_TRUE(f.open(QIODevice::Append)) << path.toStdString();
    f.setFileTime(modified, QFileDevice::FileModificationTime);
}

void writeRawFile(const QByteArray &path, const QByteArray &data)
{
    const std::filesystem::path file(path.toStdString());
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    // The path is printed in hex because its bytes need not be readable text.
    ASSERT_TRUE(out) << path.toHex().constData();
    out.write(data.constData(), data.size());
}

void removeRawTree(const QString &root)
{
    // Passing an error code keeps remove_all from throwing on a filesystem error; a failure to
    // remove is ignored.
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::path(QFile::encodeName(root).toStdString()), ec);
}

quint32 crc32(const QByteArray &data)
{
    quint32 crc = 0xffffffffu;
    for (char c : data) {
        // The cast stops a negative char from being sign-extended and changing the upper 24 bits
        // as well.
        crc ^= quint8(c);
        // Bits are taken lowest first. 0u - (crc & 1u) is 0 for a clear low bit and 0xffffffff for
        // a set one, so the polynomial is mixed in only when a 1 is shifted out.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QStringList tree(const QString &root)
{
    QStringList found;
    // Hidden and System bring in dot files and links whose target is gone. Links to folders are
    // listed but not entered, as FollowSymlinks is not set.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    const QDir base(root);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        // isDir() follows a link, so the second test keeps the "/" off a link that points to a
        // folder.
        found << base.relativeFilePath(info.filePath()) + (info.isDir() && !info.isSymLink() ? "/" : "");
    }
    found.sort();
    return found;
}

namespace {

// libzip flags every name that is valid UTF-8; this takes the flag off the named entries again.
void clearUtf8Flags(const QString &path, const QSet<QByteArray> &names)
{
    const QString file = path;
    QByteArray all = readFile(file);
    // Reads a little-endian number from its highest byte down: the bytes 2c 01 give 0x012c, which
    // is 300.
    const auto le = [&](qsizetype at, int bytes) {
        quint32 v = 0;
        for (int k = bytes - 1; k >= 0; --k)
            v = v << 8 | quint8(all[at + k]);
        return v;
    };
    // Visits the central directory headers by their signature. In each, the name length is at 28,
    // the offset of the local header at 42 and the name itself at 46.
    for (qsizetype at = all.indexOf("PK\x01\x02"); at >= 0; at = all.indexOf("PK\x01\x02", at + 4)) {
        if (!names.contains(all.mid(at + 46, le(at + 28, 2))))
            continue;
        const qsizetype local = le(at + 42, 4);
        // The UTF-8 flag is bit 11 of a 16-bit field, so it is 0x08 in the high byte. The field
        // starts at 8 in the central header and at 6 in the local one; both copies are cleared so
        // that they agree.
        all[at + 9] = char(all[at + 9] & ~0x08);
        all[local + 7] = char(all[local + 7] & ~0x08);
    }
    ASSERT_NO_FATAL_FAILURE(::writeFile(file, all));
}

} // namespace

void buildArchive(const QString &path, const QList<RawEntry> &entries)
{
    int error = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(z, nullptr);
    QSet<QByteArray> unflagged;
    for (const RawEntry &e : entries) {
        zip_int64_t index;
        // A name ending in "/" becomes a folder entry, and its data is not used.
        if (e.name.endsWith('/')) {
            index = zip_dir_add(z, e.name.constData(), e.nameFlags);
        } else {
            // libzip does not copy the buffer and reads it only in zip_close, so the entries must
            // stay alive and unchanged until then. The final 0 leaves ownership with them.
            zip_source_t *src = zip_source_buffer(z, e.data.constData(), zip_uint64_t(e.data.size()), 0);
            index = zip_file_add(z, e.name.constData(), src, e.nameFlags);
        }
        ASSERT_GE(index, 0) << e.name.constData() << ": " << zip_strerror(z);
        // Unix keeps the file mode in the upper 16 bits of the attributes: S_IFLNK | 0777 becomes
        // 0xa1ff0000. A link takes precedence over madeBy. For MS-DOS, 0x10 marks a folder and
        // 0x20 a plain file.
        if (e.link)
            zip_file_set_external_attributes(z, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                             zip_uint32_t(S_IFLNK | 0777) << 16);
        else if (e.madeBy == ZIP_OPSYS_DOS)
            zip_file_set_external_attributes(z, zip_uint64_t(index), 0, ZIP_OPSYS_DOS,
                                             e.name.endsWith('/') ? 0x10 : 0x20);
        if (e.unflagged)
            unflagged.insert(e.name);
    }
    // The file is written only here, so the flags can be cleared no earlier.
    ASSERT_EQ(zip_close(z), 0) << zip_strerror(z);
    if (!unflagged.isEmpty())
        clearUtf8Flags(path, unflagged);
}

QList<StoredEntry> readArchive(const QString &path)
{
    QList<StoredEntry> result;
    int error = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    EXPECT_NE(z, nullptr) << "cannot open " << path.toStdString();
    // ASSERT cannot be used in a function that returns a value, so the failure is recorded above
    // and the function left by hand.
    if (!z)
        return result;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        StoredEntry e;
        e.rawName = zip_get_name(z, zip_uint64_t(i), ZIP_FL_ENC_RAW);
        const QByteArray strict = zip_get_name(z, zip_uint64_t(i), ZIP_FL_ENC_STRICT);
        // Non-ASCII names read strictly stay as stored only when they carry the UTF-8 flag.
        const bool ascii = std::all_of(e.rawName.cbegin(), e.rawName.cend(), [](char c) { return quint8(c) < 0x80; });
        // A pure ASCII name reports false even if flagged; it reads the same in UTF-8 and GBK, so
        // entryNames is not affected.
        e.utf8Flag = !ascii && strict == e.rawName;
        zip_stat_t st;
        zip_stat_index(z, zip_uint64_t(i), 0, &st);
        e.encrypted = st.encryption_method != ZIP_EM_NONE;
        zip_file_get_external_attributes(z, zip_uint64_t(i), 0, &e.madeBy, &e.attributes);
        // Encrypted entries and folders are still listed, with their data left empty.
        if (!e.encrypted && !e.rawName.endsWith('/')) {
            zip_file_t *f = zip_fopen_index(z, zip_uint64_t(i), 0);
            QByteArray data(qsizetype(st.size), '\0');
            if (f) {
                zip_fread(f, data.data(), st.size);
                zip_fclose(f);
            }
            e.data = data;
        }
        result << e;
    }
    zip_discard(z);
    return result;
}

QStringList entryNames(const QString &path)
{
    QStringList names;
    for (const StoredEntry &e : readArchive(path))
        names << (e.utf8Flag ? QString::fromUtf8(e.rawName) : QStringDecoder("GBK").decode(e.rawName));
    names.sort();
    return names;
}

int errorNumber(const std::function<void()> &call)
{
    try {
        call();
    } catch (const bundra::ArchiveError &e) {
        return e.number();
    }
    return 0;
}

QString errorText(const std::function<void()> &call)
{
    try {
        call();
    } catch (const bundra::ArchiveError &e) {
        return e.text();
    }
    return QString();
}

void setArchiveComment(const QString &path, const QByteArray &comment)
{
    const QString file = path;
    QByteArray all = readFile(file);
    // The end record is 22 bytes long without a comment, and its last two bytes hold the comment's
    // length.
    ASSERT_GE(all.size(), 22);
    ASSERT_TRUE(all.endsWith(QByteArray(2, '\0'))); // no comment yet
    ASSERT_EQ(all.mid(all.size() - 22, 4), QByteArray("PK\x05\x06", 4));
    // The length goes in low byte first, so 300 bytes give 2c 01. The field holds at most 65535.
    all[all.size() - 2] = char(comment.size() & 0xff);
    all[all.size() - 1] = char(comment.size() >> 8);
    all += comment;
    ASSERT_NO_FATAL_FAILURE(::writeFile(file, all));
}

void replaceBytes(const QString &path, const QByteArray &from, const QByteArray &to)
{
    // A different length would shift the data behind it and make the offsets stored in the archive
    // wrong.
    ASSERT_EQ(from.size(), to.size());
    const QString file = path;
    QByteArray all = readFile(file);
    ASSERT_TRUE(all.contains(from)) << from.constData();
    all.replace(from, to);
    ASSERT_NO_FATAL_FAILURE(::writeFile(file, all));
}

void patchDeclaredSize(const QString &path, quint32 size)
{
    const QString file = path;
    QByteArray all = readFile(file);
    const qsizetype cd = all.indexOf(QByteArray("PK\x01\x02", 4));
    ASSERT_GE(cd, 0);
    // The size sits at offset 24 of the central header, low byte first. The local header and the
    // data stay as they are, so the declared size can differ from the real one.
    for (int k = 0; k < 4; ++k)
        all[cd + 24 + k] = char((size >> (8 * k)) & 0xff);
    ASSERT_NO_FATAL_FAILURE(::writeFile(file, all));
}

} // namespace fixtures
