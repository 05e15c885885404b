/*
 * Reads and writes zip archives in memory through libzip. Reading makes two passes: checkDirectory
 * judges the declared sizes of all entries and collects those to read, then unpack extracts each
 * and holds it to its declared size. Writing queues all entries and has libzip compress them into
 * a memory buffer on closing, after which the buffer is read back. Results reach the caller's
 * output only on success, and much of the code settles who frees a libzip source at each point of
 * failure.
 */
#include "formats/ooxml/ZipIo.h"

#include <zip.h>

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

// What the directory pass hands to the unpacking pass. index is the position in the archive, which
// differs from the position in the list once a folder entry has been skipped.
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
        // The raw flag returns the name bytes as stored, without libzip converting their encoding.
        if (zip_stat_index(z, i, ZIP_FL_ENC_RAW, &st) < 0) {
            *error = damaged(errorText(z));
            return false;
        }
        const QByteArray name(st.name ? st.name : "");
        // libzip fills in only the fields flagged in valid, so both sizes must be flagged before
        // the checks below may use them.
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
        // With the default limits, an entry of 10 MiB packed into 40 KiB is refused: 40 KiB times
        // 200 is 8000 KiB, less than 10240 KiB. Small entries are exempt because short repetitive
        // XML can reach high ratios harmlessly. Multiplying instead of dividing also covers a
        // packed size of zero.
        if (st.size >= quint64(limits.ratioCheckedFrom) && st.comp_size * quint64(limits.maxRatio) < st.size) {
            *error = tooLarge(QStringLiteral("部件“%1”的压缩比大于 %2:1").arg(nameText(name)).arg(limits.maxRatio));
            return false;
        }
        // The sum is checked after each entry, and each size has already been capped, so the total
        // cannot wrap around before the comparison.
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
    // This allocation trusts the declared size, so unpack must run only on entries that passed
    // checkDirectory.
    data->resize(qsizetype(info.size));
    // One byte more than declared shows an entry whose data runs past its record.
    char extra = 0;
    zip_uint64_t done = 0;
    QString why;
    // zip_fread may return less than asked, so the loop continues from done. For a declared size
    // of 5 it reads until done is 5, then asks for one byte into extra: 0 ends the loop, 1 means
    // too much data. An empty entry starts with that probe at once. The probe also takes libzip to
    // the end of the entry, where it compares the checksum.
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
    // A read error is reported as such; the short-length message is only for data that ended
    // cleanly but too early.
    if (why.isEmpty() && done != info.size)
        why = QStringLiteral("数据比记录的长度短");
    if (!why.isEmpty()) {
        *error = damaged(QStringLiteral("部件“%1”无法解压（%2）").arg(nameText(info.name), why));
        return false;
    }
    return true;
}

// These formats are already compressed, so deflating them again would cost time and gain next to
// nothing. The comparison ignores case, so "IMAGE1.PNG" is stored too.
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

} // namespace

bool readZip(const QByteArray &bytes, const PackageLimits &limits, QList<ZipEntry> *entries, QString *error)
{
    zip_error_t zerror;
    zip_error_init(&zerror);
    // The 0 tells libzip not to free the bytes, and it does not copy them either, so bytes has to
    // stay alive and unchanged until the archive is discarded.
    zip_source_t *source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &zerror);
    if (!source) {
        *error = damaged(errorText(&zerror));
        zip_error_fini(&zerror);
        return false;
    }
    zip_t *z = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &zerror);
    if (!z) {
        // The archive takes over the source only when opening succeeds; on failure it still
        // belongs to this function.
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
    // Collected locally, so that a failure at a later entry leaves the caller's list as it was.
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
    // For failures once the archive is open: zip_discard drops the archive's reference to the
    // buffer, and zip_source_free drops the extra one taken by zip_source_keep. Both are needed,
    // or the buffer leaks.
    const auto failArchive = [&](const QString &why) {
        zip_discard(z);
        zip_source_free(buffer);
        return fail(why);
    };

    for (const ZipEntry &entry : entries) {
        const bool stored = storedAsIs(entry.name);
        // The source only points at the entry's bytes, which are read when the archive closes. The
        // entries therefore must not change or go away before zip_close.
        zip_source_t *data = zip_source_buffer(z, entry.data.constData(), zip_uint64_t(entry.data.size()), 0);
        if (!data)
            return failArchive(QString::fromLocal8Bit(zip_strerror(z)));
        const zip_flags_t flags = isAscii(entry.name) ? ZIP_FL_ENC_GUESS : ZIP_FL_ENC_UTF_8;
        const zip_int64_t index = zip_file_add(z, entry.name.constData(), data, flags);
        if (index < 0) {
            // zip_file_add takes ownership of data only on success, so the source is freed here
            // and nowhere after a successful add.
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
    // Compression happens here, so errors in the data appear only now. A failed close leaves the
    // archive open, which is why failArchive still has to discard it.
    if (zip_close(z) < 0)
        return failArchive(QString::fromLocal8Bit(zip_strerror(z)));

    zip_stat_t st;
    // The archive is gone after a successful close; only the kept reference to buffer remains, and
    // each path below has to free it once.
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
