#include "formats/ooxml/ZipIo.h"

#include <QThread>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>
#include <zip.h>
#include <zlib.h>

namespace ooxml::detail {

namespace {

QString damaged(const QString &why) { return QStringLiteral("文档已损坏：%1").arg(why); }

QString tooLarge(const QString &why) { return QStringLiteral("文档超出限度，不予打开：%1").arg(why); }

// What went wrong, in words a user reads for what a damaged file usually shows, and in
// libzip's own words otherwise.
QString errorText(zip_error_t *error)
{
    switch (zip_error_code_zip(error)) {
    case ZIP_ER_NOZIP: return QStringLiteral("不是 ZIP 压缩格式，或文件不完整");
    case ZIP_ER_INCONS: return QStringLiteral("压缩包的目录与内容不一致");
    case ZIP_ER_CRC: return QStringLiteral("校验和不符");
    case ZIP_ER_ZLIB:
    case ZIP_ER_COMPRESSED_DATA: return QStringLiteral("压缩数据有错");
    case ZIP_ER_COMPNOTSUPP: return QStringLiteral("使用了不支持的压缩方法");
    case ZIP_ER_EOF: return QStringLiteral("数据提前结束");
    default: return QString::fromLocal8Bit(zip_error_strerror(error));
    }
}

QString errorText(zip_t *z) { return errorText(zip_get_error(z)); }

QString nameText(const QByteArray &name) { return QString::fromUtf8(name); }

// Owns an archive opened for reading; it only ever reads, so closing is discarding.
class ReadArchive {
public:
    explicit ReadArchive(zip_t *z) : m_z(z) {}
    ~ReadArchive()
    {
        if (m_z)
            zip_discard(m_z);
    }
    ReadArchive(const ReadArchive &) = delete;
    ReadArchive &operator=(const ReadArchive &) = delete;
    zip_t *get() const { return m_z; }

private:
    zip_t *m_z;
};

struct EntryInfo {
    zip_uint64_t index;
    QByteArray name;
    zip_uint64_t size;
};

// Everything that can be told from the directory, before a byte is unpacked.
bool checkDirectory(zip_t *z, const PackageLimits &limits, QList<EntryInfo> *infos, QString *error)
{
    const zip_int64_t count = zip_get_num_entries(z, 0);
    if (count > limits.maxParts) {
        *error = tooLarge(QStringLiteral("部件多于 %1 个").arg(limits.maxParts));
        return false;
    }
    quint64 total = 0;
    for (zip_uint64_t i = 0; i < zip_uint64_t(count); ++i) {
        zip_stat_t st;
        if (zip_stat_index(z, i, ZIP_FL_ENC_RAW, &st) < 0) {
            *error = damaged(errorText(z));
            return false;
        }
        const QByteArray name(st.name ? st.name : "");
        if (!(st.valid & ZIP_STAT_SIZE) || !(st.valid & ZIP_STAT_COMP_SIZE)) {
            *error = damaged(QStringLiteral("部件“%1”没有记录长度").arg(nameText(name)));
            return false;
        }
        if (name.endsWith('/') && st.size == 0)
            continue; // a folder entry some zip programs add; folders are not parts
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) {
            *error = QStringLiteral("文档已加密，不能打开。");
            return false;
        }
        if (st.size > quint64(limits.maxPartSize)) {
            *error = tooLarge(QStringLiteral("部件“%1”解压后大于 %2 字节").arg(nameText(name)).arg(limits.maxPartSize));
            return false;
        }
        if (st.size >= quint64(limits.ratioCheckedFrom) && st.comp_size * quint64(limits.maxRatio) < st.size) {
            *error = tooLarge(QStringLiteral("部件“%1”的压缩比大于 %2:1").arg(nameText(name)).arg(limits.maxRatio));
            return false;
        }
        total += st.size;
        if (total > quint64(limits.maxTotalSize)) {
            *error = tooLarge(QStringLiteral("全部部件解压后大于 %1 字节").arg(limits.maxTotalSize));
            return false;
        }
        infos->append({i, name, st.size});
    }
    return true;
}

// Unpacks one entry, never past its declared size (which checkDirectory has capped).
bool unpack(zip_t *z, const EntryInfo &info, QByteArray *data, QString *error)
{
    zip_file_t *f = zip_fopen_index(z, info.index, 0);
    if (!f) {
        *error = damaged(QStringLiteral("部件“%1”无法解压（%2）").arg(nameText(info.name), errorText(z)));
        return false;
    }
    data->resize(qsizetype(info.size));
    // One byte more than declared shows an entry whose data runs past its record.
    char extra = 0;
    zip_uint64_t done = 0;
    QString why;
    while (why.isEmpty()) {
        char *at = done < info.size ? data->data() + done : &extra;
        const zip_uint64_t want = done < info.size ? info.size - done : 1;
        const zip_int64_t n = zip_fread(f, at, want);
        if (n < 0)
            why = errorText(zip_file_get_error(f));
        else if (n == 0)
            break;
        else if (done >= info.size)
            why = QStringLiteral("数据比记录的长度长");
        else
            done += zip_uint64_t(n);
    }
    zip_fclose(f);
    if (why.isEmpty() && done != info.size)
        why = QStringLiteral("数据比记录的长度短");
    if (!why.isEmpty()) {
        *error = damaged(QStringLiteral("部件“%1”无法解压（%2）").arg(nameText(info.name), why));
        return false;
    }
    return true;
}

bool storedAsIs(const QByteArray &name)
{
    const QByteArray lower = name.toLower();
    for (const char *suffix : {".png", ".jpg", ".jpeg", ".gif"})
        if (lower.endsWith(suffix))
            return true;
    return false;
}

bool isAscii(const QByteArray &bytes)
{
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// A large part (a filled list's sheet) is deflated in pieces on several threads, as one
// raw deflate stream: each piece starts from the 32 KiB before it, so the stream packs as
// tightly as a single pass, and all but the last end on a byte boundary without ending
// the stream. The pieces have a fixed size, so that equal parts give equal bytes whatever
// the number of threads.
constexpr qsizetype kPieceSize = qsizetype(1) << 20;
constexpr qsizetype kWindow = 32 * 1024;

struct Piece {
    QByteArray deflated;
    uLong crc = 0;
    bool ok = false;
};

void deflatePiece(const QByteArray &data, qsizetype offset, Piece *piece)
{
    const qsizetype length = qMin(kPieceSize, data.size() - offset);
    const bool last = offset + length == data.size();
    const auto *bytes = reinterpret_cast<const Bytef *>(data.constData());
    z_stream s{};
    if (deflateInit2(&s, 1, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return;
    const qsizetype window = qMin(kWindow, offset);
    bool ok = window == 0 || deflateSetDictionary(&s, bytes + offset - window, uInt(window)) == Z_OK;
    // A flush adds a few bytes over the bound of a finished stream.
    piece->deflated.resize(qsizetype(deflateBound(&s, uLong(length))) + 64);
    s.next_in = const_cast<Bytef *>(bytes + offset);
    s.avail_in = uInt(length);
    s.next_out = reinterpret_cast<Bytef *>(piece->deflated.data());
    s.avail_out = uInt(piece->deflated.size());
    const int result = ok ? deflate(&s, last ? Z_FINISH : Z_SYNC_FLUSH) : Z_STREAM_ERROR;
    ok = ok && s.avail_in == 0 && (last ? result == Z_STREAM_END : result == Z_OK && s.avail_out > 0);
    piece->deflated.truncate(qsizetype(s.total_out));
    deflateEnd(&s);
    piece->crc = crc32(0, bytes + offset, uInt(length));
    piece->ok = ok;
}

// data as one raw deflate stream, with its CRC-32; false when zlib fails.
bool deflateInPieces(const QByteArray &data, QByteArray *deflated, uLong *crc)
{
    const qsizetype count = (data.size() + kPieceSize - 1) / kPieceSize;
    std::vector<Piece> pieces(static_cast<std::size_t>(count));
    std::atomic<qsizetype> next{0};
    const auto work = [&] {
        for (qsizetype i = next++; i < count; i = next++)
            deflatePiece(data, i * kPieceSize, &pieces[std::size_t(i)]);
    };
    std::vector<std::thread> helpers;
    const qsizetype threads = qBound(qsizetype(1), qsizetype(QThread::idealThreadCount()), qsizetype(8));
    try {
        for (qsizetype t = 1; t < qMin(threads, count); ++t)
            helpers.emplace_back(work);
    } catch (const std::system_error &) {
        // No more threads: the ones there are, this one included, do every piece.
    }
    work();
    for (std::thread &helper : helpers)
        helper.join();
    qsizetype total = 0;
    for (const Piece &piece : pieces) {
        if (!piece.ok)
            return false;
        total += piece.deflated.size();
    }
    deflated->clear();
    deflated->reserve(total);
    *crc = crc32(0, nullptr, 0);
    for (qsizetype i = 0; i < count; ++i) {
        const Piece &piece = pieces[std::size_t(i)];
        deflated->append(piece.deflated);
        *crc = crc32_combine(*crc, piece.crc, z_off_t(qMin(kPieceSize, data.size() - i * kPieceSize)));
    }
    return true;
}

void appendLittleEndian(QByteArray &out, quint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

// A zip of one deflated entry, opened for libzip to copy its compressed bytes from as
// they are.
class DeflatedEntry {
public:
    ~DeflatedEntry()
    {
        if (m_zip)
            zip_discard(m_zip);
    }

    // Null when the data is too small to gain from pieces, too large for a plain zip
    // entry, or cannot be deflated; the caller deflates it the usual way then.
    static std::unique_ptr<DeflatedEntry> make(const QByteArray &data)
    {
        if (data.size() <= kPieceSize || data.size() >= qsizetype(0xFFFF0000u))
            return nullptr;
        QByteArray deflated;
        uLong crc = 0;
        if (!deflateInPieces(data, &deflated, &crc) || deflated.size() >= qsizetype(0xFFFF0000u))
            return nullptr;
        auto entry = std::unique_ptr<DeflatedEntry>(new DeflatedEntry);
        QByteArray &zip = entry->m_bytes;
        const auto header = [&](quint32 signature, bool central) {
            appendLittleEndian(zip, signature, 4);
            if (central)
                appendLittleEndian(zip, 20, 2); // made by
            appendLittleEndian(zip, 20, 2);     // needed to extract
            appendLittleEndian(zip, 4, 2);      // flags: the fastest deflate
            appendLittleEndian(zip, 8, 2);      // deflated
            appendLittleEndian(zip, 0, 2);      // time
            appendLittleEndian(zip, (1 << 5) | 1, 2);
            appendLittleEndian(zip, quint32(crc), 4);
            appendLittleEndian(zip, quint32(deflated.size()), 4);
            appendLittleEndian(zip, quint32(data.size()), 4);
            appendLittleEndian(zip, 1, 2); // name length
            appendLittleEndian(zip, 0, 2); // extra field length
            if (central) {
                appendLittleEndian(zip, 0, 2); // comment length
                appendLittleEndian(zip, 0, 2); // disk
                appendLittleEndian(zip, 0, 2); // internal attributes
                appendLittleEndian(zip, 0, 4); // external attributes
                appendLittleEndian(zip, 0, 4); // local header offset
            }
            zip.append('e');
        };
        zip.reserve(deflated.size() + 128);
        header(0x04034b50, false);
        zip.append(deflated);
        const quint32 directory = quint32(zip.size());
        header(0x02014b50, true);
        const quint32 directorySize = quint32(zip.size()) - directory;
        appendLittleEndian(zip, 0x06054b50, 4);
        appendLittleEndian(zip, 0, 4); // disks
        appendLittleEndian(zip, 1, 2);
        appendLittleEndian(zip, 1, 2);
        appendLittleEndian(zip, directorySize, 4);
        appendLittleEndian(zip, directory, 4);
        appendLittleEndian(zip, 0, 2); // comment length

        zip_error_t error;
        zip_error_init(&error);
        zip_source_t *source = zip_source_buffer_create(zip.constData(), zip_uint64_t(zip.size()), 0, &error);
        entry->m_zip = source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error) : nullptr;
        zip_error_fini(&error);
        if (!entry->m_zip) {
            zip_source_free(source);
            return nullptr;
        }
        return entry;
    }

    // A source of the deflated bytes, for an entry of target.
    zip_source_t *source(zip_t *target) const { return zip_source_zip(target, m_zip, 0, ZIP_FL_COMPRESSED, 0, -1); }

private:
    DeflatedEntry() = default;
    QByteArray m_bytes; // read by m_zip until it is discarded
    zip_t *m_zip = nullptr;
};

} // namespace

bool readZip(const QByteArray &bytes, const PackageLimits &limits, QList<ZipEntry> *entries, QString *error)
{
    zip_error_t zerror;
    zip_error_init(&zerror);
    zip_source_t *source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &zerror);
    if (!source) {
        *error = damaged(errorText(&zerror));
        zip_error_fini(&zerror);
        return false;
    }
    zip_t *z = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &zerror);
    if (!z) {
        zip_source_free(source);
        *error = damaged(errorText(&zerror));
        zip_error_fini(&zerror);
        return false;
    }
    zip_error_fini(&zerror);
    ReadArchive archive(z);

    QList<EntryInfo> infos;
    if (!checkDirectory(z, limits, &infos, error))
        return false;
    QList<ZipEntry> read;
    read.reserve(infos.size());
    for (const EntryInfo &info : infos) {
        ZipEntry entry{info.name, {}};
        if (!unpack(z, info, &entry.data, error))
            return false;
        read.append(std::move(entry));
    }
    *entries = std::move(read);
    return true;
}

bool writeZip(const QList<ZipEntry> &entries, QByteArray *zip, QString *error)
{
    zip_error_t zerror;
    zip_error_init(&zerror);
    const auto fail = [&](const QString &why) {
        *error = QStringLiteral("无法生成文档：%1").arg(why);
        zip_error_fini(&zerror);
        return false;
    };
    zip_source_t *buffer = zip_source_buffer_create(nullptr, 0, 0, &zerror);
    if (!buffer)
        return fail(errorText(&zerror));
    zip_t *z = zip_open_from_source(buffer, ZIP_TRUNCATE, &zerror);
    if (!z) {
        zip_source_free(buffer);
        return fail(errorText(&zerror));
    }
    // The buffer has to outlive the archive, which writes into it when it closes.
    zip_source_keep(buffer);
    const auto failArchive = [&](const QString &why) {
        zip_discard(z);
        zip_source_free(buffer);
        return fail(why);
    };

    // Read by the archive until it closes.
    std::vector<std::unique_ptr<DeflatedEntry>> deflated;
    for (const ZipEntry &entry : entries) {
        const bool stored = storedAsIs(entry.name);
        const DeflatedEntry *inPieces = nullptr;
        if (!stored) {
            if (std::unique_ptr<DeflatedEntry> made = DeflatedEntry::make(entry.data)) {
                inPieces = made.get();
                deflated.push_back(std::move(made));
            }
        }
        zip_source_t *data = inPieces ? inPieces->source(z)
                                      : zip_source_buffer(z, entry.data.constData(), zip_uint64_t(entry.data.size()), 0);
        if (!data)
            return failArchive(QString::fromLocal8Bit(zip_strerror(z)));
        const zip_flags_t flags = isAscii(entry.name) ? ZIP_FL_ENC_GUESS : ZIP_FL_ENC_UTF_8;
        const zip_int64_t index = zip_file_add(z, entry.name.constData(), data, flags);
        if (index < 0) {
            zip_source_free(data);
            return failArchive(QString::fromLocal8Bit(zip_strerror(z)));
        }
        const zip_int32_t method = stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
        // The fastest deflate: documents and workbooks are written while the user
        // waits, and their XML compresses well at any level. A fixed time
        // (1980-01-01 00:00), so that equal packages are equal bytes.
        if (zip_set_file_compression(z, zip_uint64_t(index), method, method == ZIP_CM_STORE ? 0 : 1) < 0 ||
            zip_file_set_dostime(z, zip_uint64_t(index), 0, (1 << 5) | 1, 0) < 0)
            return failArchive(QString::fromLocal8Bit(zip_strerror(z)));
    }
    if (zip_close(z) < 0)
        return failArchive(QString::fromLocal8Bit(zip_strerror(z)));

    zip_stat_t st;
    if (zip_source_stat(buffer, &st) < 0 || zip_source_open(buffer) < 0) {
        const QString why = QString::fromLocal8Bit(zip_error_strerror(zip_source_error(buffer)));
        zip_source_free(buffer);
        return fail(why);
    }
    QByteArray out(qsizetype(st.size), Qt::Uninitialized);
    const zip_int64_t n = zip_source_read(buffer, out.data(), st.size);
    zip_source_close(buffer);
    zip_source_free(buffer);
    if (n != zip_int64_t(st.size))
        return fail(QStringLiteral("读回的长度不符"));
    zip_error_fini(&zerror);
    *zip = std::move(out);
    return true;
}

} // namespace ooxml::detail
