/*
 * Turns zip names, passwords and headers into forms that both libzip and GBK-reading Windows peers
 * understand, and back again. Names go out through encodeEntryName, nameFlags and
 * setPeerAttributes and come back through decodeEntryName, so the two directions must agree on the
 * rules for flag, code page and host system. clearUtf8Flags does not use libzip: it patches header
 * bytes in place, so it needs the finished archive on disk. The rest opens and closes archives
 * with error texts for users, holds the password of one operation and matches wildcards.
 */
#include "archive/ZipSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>

namespace bundra::detail {

namespace {

const char *const kPeerCodePage = "GBK";

bool isAscii(const QByteArray &bytes)
{
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// The le helpers do no bounds check, so callers test the size of the block first. Bytes 34 12
// (hex) read as 0x1234.
quint16 le16(const QByteArray &b, qint64 at) { return quint16(quint8(b[at]) | quint8(b[at + 1]) << 8); }

quint32 le32(const QByteArray &b, qint64 at) { return quint32(le16(b, at)) | quint32(le16(b, at + 2)) << 16; }

quint64 le64(const QByteArray &b, qint64 at) { return quint64(le32(b, at)) | quint64(le32(b, at + 4)) << 32; }

// Gives fewer bytes than asked for at the end of the file, and none for a negative or unreachable
// offset. Callers therefore compare the size of the result before they parse it.
QByteArray readAt(QFile &f, qint64 offset, qint64 length)
{
    if (offset < 0 || !f.seek(offset))
        return {};
    return f.read(length);
}

bool writeFlagsAt(QFile &f, qint64 offset, quint16 flags)
{
    const char bytes[2] = {char(flags & 0xff), char(flags >> 8)};
    return f.seek(offset) && f.write(bytes, 2) == 2;
}

struct CentralDirectory {
    quint64 entries = 0;
    quint64 size = 0;
    quint64 offset = 0;
};

// The end record describing a central directory that ends where the record (or its ZIP64
// record) starts.
bool describesDirectoryAt(QFile &f, const QByteArray &record, qint64 recordOffset, CentralDirectory *dir)
{
    dir->entries = le16(record, 10);
    dir->size = le32(record, 12);
    dir->offset = le32(record, 16);
    qint64 directoryEnd = recordOffset;
    // An all-ones value in one of these fields means the real one did not fit and stands in the
    // ZIP64 record. That record is found through the 20-byte locator directly before the end
    // record.
    if (dir->entries == 0xffff || dir->size == 0xffffffff || dir->offset == 0xffffffff) {
        const QByteArray locator = readAt(f, recordOffset - 20, 20);
        if (locator.size() != 20 || le32(locator, 0) != 0x07064b50)
            return false;
        // With ZIP64 the directory ends where the 64-bit record starts, not at the old end record,
        // so the final check has to compare with this offset.
        directoryEnd = qint64(le64(locator, 8));
        const QByteArray record64 = readAt(f, directoryEnd, 56);
        if (record64.size() != 56 || le32(record64, 0) != 0x06064b50)
            return false;
        dir->entries = le64(record64, 32);
        dir->size = le64(record64, 40);
        dir->offset = le64(record64, 48);
    }
    return dir->offset + dir->size == quint64(directoryEnd);
}

// Finds the end-of-central-directory record. The archive comment after it may hold the same
// signature, even a whole record: the real one is the record whose comment length reaches exactly
// the end of the file and whose directory ends where it starts.
bool findCentralDirectory(QFile &f, CentralDirectory *dir)
{
    const qint64 size = f.size();
    // The record has 22 fixed bytes and a comment of at most 65535, so it starts within the last
    // 65557 bytes. A file shorter than 22 bytes never enters the loop and gives false.
    const qint64 tailStart = qMax<qint64>(0, size - (22 + 0xffff));
    const QByteArray tail = readAt(f, tailStart, size - tailStart);
    for (qint64 i = tail.size() - 22; i >= 0; --i) {
        if (le32(tail, i) == 0x06054b50 && i + 22 + le16(tail, i + 20) == tail.size() &&
            describesDirectoryAt(f, tail.mid(i, 22), tailStart + i, dir))
            return true;
    }
    return false;
}

bool decodeWith(QStringDecoder &decoder, const QByteArray &bytes, QString *text)
{
    if (!decoder.isValid())
        return false;
    *text = decoder.decode(bytes);
    return !decoder.hasError();
}

// Text only when the bytes are a complete, valid sequence in the encoding.
bool decodeStrictly(QStringConverter::Encoding encoding, const QByteArray &bytes, QString *text)
{
    // ConvertInitialBom keeps a leading byte order mark as a character. Without it the mark would
    // vanish from the text, and the text would no longer stand for the same bytes.
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    return decodeWith(decoder, bytes, text);
}

} // namespace

// Discarding drops all changes not yet written. The handle takes ownership of z.
void ZipHandle::reset(zip_t *z)
{
    if (m_z)
        zip_discard(m_z);
    m_z = z;
}

bool ZipHandle::close(QString *error)
{
    if (!m_z)
        return true;
    if (zip_close(m_z) == 0) {
        // A successful zip_close has already freed the archive, so the pointer must be dropped
        // here or the destructor would discard it a second time.
        m_z = nullptr;
        return true;
    }
    // The text belongs to the archive, so it is copied before reset() discards it.
    if (error)
        *error = zipErrorText(m_z);
    reset();
    return false;
}

QString zipErrorText(int code)
{
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    // The message may live inside the error object, so it is copied before zip_error_fini releases
    // it.
    const QString text = QString::fromLocal8Bit(zip_error_strerror(&e));
    zip_error_fini(&e);
    return text;
}

QString zipErrorText(zip_t *z) { return QString::fromLocal8Bit(zip_strerror(z)); }

zip_t *openArchive(const QString &path, int flags, QString *error)
{
    const QFileInfo info(path);
    // With ZIP_CREATE a missing file is fine, since libzip will make it. error is written only on
    // failure and must not be null.
    if (!(flags & ZIP_CREATE) && !info.exists()) {
        *error = QStringLiteral("找不到压缩文件“%1”。").arg(path);
        return nullptr;
    }
    if (info.isDir()) {
        *error = QStringLiteral("“%1”是文件夹，不是压缩文件。").arg(path);
        return nullptr;
    }
    int code = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), flags, &code);
    if (!z) {
        if (code == ZIP_ER_NOZIP || code == ZIP_ER_INCONS || code == ZIP_ER_NOENT || code == ZIP_ER_READ ||
            code == ZIP_ER_SEEK || code == ZIP_ER_CRC)
            *error = QStringLiteral("“%1”不是有效的压缩文件，或已损坏（%2）。").arg(path, zipErrorText(code));
        else
            *error = QStringLiteral("无法打开压缩文件“%1”：%2").arg(path, zipErrorText(code));
    }
    return z;
}

EncodedName encodeEntryName(const QString &name)
{
    const QByteArray utf8 = name.toUtf8();
    if (isAscii(utf8))
        return {utf8, false};
    QStringEncoder encoder(kPeerCodePage);
    if (encoder.isValid()) {
        // A clean encode is not enough: the bytes must also decode to the same name, or a peer
        // would show another one. Names that fail either test, and all non-ASCII names where Qt
        // has no GBK converter, go out as flagged UTF-8.
        const QByteArray peer = encoder.encode(name);
        if (!encoder.hasError() && QStringDecoder(kPeerCodePage).decode(peer) == name)
            return {peer, false};
    }
    return {utf8, true};
}

// For unflagged names libzip is left to guess, which may set the UTF-8 flag on GBK bytes that
// happen to be valid UTF-8; clearUtf8Flags undoes that.
zip_flags_t nameFlags(const EncodedName &name) { return name.utf8 ? ZIP_FL_ENC_UTF_8 : ZIP_FL_ENC_GUESS; }

bool setPeerAttributes(zip_t *z, zip_uint64_t index, bool folder)
{
    const zip_uint32_t dosFolder = 0x10, dosArchive = 0x20;
    return zip_file_set_external_attributes(z, index, 0, ZIP_OPSYS_DOS, folder ? dosFolder : dosArchive) == 0;
}

QString decodeEntryName(zip_t *z, zip_uint64_t index, QByteArray *rawOut, bool *unflaggedOut)
{
    const char *rawName = zip_get_name(z, index, ZIP_FL_ENC_RAW);
    const QByteArray raw = rawName ? QByteArray(rawName) : QByteArray();
    // The strict reading converts every name without the UTF-8 mark from CP437, so it
    // differs from the stored bytes exactly when a non-ASCII name carries no mark.
    const char *strictName = zip_get_name(z, index, ZIP_FL_ENC_STRICT);
    const bool unflagged = strictName && raw != QByteArray(strictName);
    if (rawOut)
        *rawOut = raw;
    if (unflaggedOut)
        *unflaggedOut = unflagged;
    // What remains here is either plain ASCII or real UTF-8, and fromUtf8 reads both.
    if (!unflagged)
        return QString::fromUtf8(raw);
    // Info-ZIP's zip on Unix stores UTF-8 names without the flag; peers on Windows store GBK.
    zip_uint8_t madeBy = ZIP_OPSYS_DOS;
    zip_uint32_t attributes = 0;
    QString name;
    // The host system decides first because some GBK byte pairs are also valid UTF-8. Only an
    // entry marked as Unix gets the UTF-8 trial, and it falls through to GBK when the bytes do not
    // pass.
    if (zip_file_get_external_attributes(z, index, 0, &madeBy, &attributes) == 0 && madeBy == ZIP_OPSYS_UNIX &&
        decodeStrictly(QStringConverter::Utf8, raw, &name))
        return name;
    QStringDecoder decoder(kPeerCodePage);
    return decoder.isValid() ? decoder.decode(raw) : QString::fromLocal8Bit(raw);
}

// UTF-8 is tried first because its strict form seldom fits GBK text by chance. name is overwritten
// even when the result is false, and then holds only what could be read.
bool decodeFileName(const QByteArray &bytes, QString *name)
{
    if (decodeStrictly(QStringConverter::Utf8, bytes, name))
        return true;
    // Only a name that goes back to the same bytes counts as GBK.
    QStringDecoder decoder(kPeerCodePage, QStringConverter::Flag::Stateless);
    QStringEncoder encoder(kPeerCodePage);
    return decodeWith(decoder, bytes, name) && encoder.isValid() && QByteArray(encoder.encode(*name)) == bytes &&
           !encoder.hasError();
}

QByteArray passwordBytes(const QString &password, int maxBytes)
{
    QStringEncoder encoder(kPeerCodePage);
    QByteArray bytes = encoder.isValid() ? QByteArray(encoder.encode(password)) : password.toUtf8();
    // The limit counts bytes, not characters: 200 Chinese characters of two GBK bytes each make
    // 400 bytes, of which the default keeps 254, or 127 characters.
    bytes.truncate(maxBytes);
    return bytes;
}

// Asks at most once until forget() is called, which lets the next call ask again. A refusal is not
// undone by forget(). Spaces around the password are cut off, so a blank answer counts as a
// refusal.
bool OperationPassword::obtain(const std::function<void(QString &, bool &)> &request)
{
    if (m_have)
        return true;
    if (m_refused)
        return false;
    QString given;
    bool cancel = false;
    raiseEvent(request, given, cancel);
    given = given.trimmed();
    if (given.isEmpty() || cancel) {
        m_refused = true;
        return false;
    }
    m_bytes = passwordBytes(given);
    m_have = true;
    return true;
}

bool clearUtf8Flags(const QString &archivePath, const QSet<QByteArray> &names, QString *error)
{
    const auto fail = [&](const QString &why) {
        *error = QStringLiteral("无法写入压缩文件“%1”：%2").arg(archivePath, why);
        return false;
    };
    QFile f(archivePath);
    if (!f.open(QIODevice::ReadWrite))
        return fail(f.errorString());

    CentralDirectory dir;
    if (!findCentralDirectory(f, &dir))
        return fail(QStringLiteral("找不到目录区"));
    // The directory is read whole before anything is written, so the walk below works on a copy
    // that its own patches do not change.
    const QByteArray cd = readAt(f, qint64(dir.offset), qint64(dir.size));
    if (quint64(cd.size()) != dir.size)
        return fail(QStringLiteral("目录区不完整"));

    qint64 p = 0;
    for (quint64 n = 0; n < dir.entries; ++n) {
        // Each header has 46 fixed bytes followed by name, extra field and comment. Both the fixed
        // part and the full length are checked before use, so a damaged length cannot lead the
        // reads past the buffer.
        if (p + 46 > cd.size() || le32(cd, p) != 0x02014b50)
            return fail(QStringLiteral("目录区损坏"));
        const quint16 flags = le16(cd, p + 8);
        const quint16 nameLen = le16(cd, p + 28);
        const quint16 extraLen = le16(cd, p + 30);
        const quint16 commentLen = le16(cd, p + 32);
        if (p + 46 + nameLen + extraLen + commentLen > cd.size())
            return fail(QStringLiteral("目录区损坏"));
        const QByteArray name = cd.mid(p + 46, nameLen);
        // The comparison uses the stored bytes, so names must hold encoded names, not UTF-8 copies
        // of them.
        if ((flags & 0x0800) && names.contains(name)) {
            quint64 localOffset = le32(cd, p + 42);
            if (localOffset == 0xffffffff) {
                // The ZIP64 field lists only the values that overflowed, in this order.
                qint64 e = p + 46 + nameLen;
                const qint64 extraEnd = e + extraLen;
                while (e + 4 <= extraEnd) {
                    const quint16 id = le16(cd, e);
                    const quint16 len = le16(cd, e + 2);
                    if (id == 0x0001) {
                        qint64 v = e + 4;
                        // The original size, then the packed size, come before the offset, eight
                        // bytes each and only if their 32-bit field is all ones. With both present
                        // the offset is at e + 20, with neither at e + 4.
                        if (le32(cd, p + 24) == 0xffffffff)
                            v += 8;
                        if (le32(cd, p + 20) == 0xffffffff)
                            v += 8;
                        if (v + 8 <= e + 4 + len)
                            localOffset = le64(cd, v);
                        break;
                    }
                    e += 4 + len;
                }
            }
            const quint16 cleared = flags & ~quint16(0x0800);
            // The local header's signature is checked before either copy of the flags is written,
            // so a wrong offset does not overwrite other data.
            const QByteArray local = readAt(f, qint64(localOffset), 8);
            if (local.size() != 8 || le32(local, 0) != 0x04034b50)
                return fail(QStringLiteral("文件头损坏"));
            if (!writeFlagsAt(f, qint64(dir.offset) + p + 8, cleared) ||
                !writeFlagsAt(f, qint64(localOffset) + 6, le16(local, 6) & ~quint16(0x0800)))
                return fail(f.errorString());
        }
        p += 46 + nameLen + extraLen + commentLen;
    }
    if (!f.flush())
        return fail(f.errorString());
    return true;
}

bool hasWildcards(const QString &text) { return text.contains(QLatin1Char('*')) || text.contains(QLatin1Char('?')); }

namespace {

QRegularExpression wildcardExpression(const QString &pattern)
{
    QString body = pattern;
    bool optionalExtension = false;
    // The trailing ".*" becomes an optional group: "a.*" matches "a" and "a.txt" but not "ab", and
    // "*.*" matches every name.
    if (body.endsWith(QLatin1String(".*"))) {
        body.chop(2);
        optionalExtension = true;
    }
    QString rx;
    for (const QChar c : body) {
        if (c == QLatin1Char('*'))
            rx += QLatin1String(".*");
        else if (c == QLatin1Char('?'))
            rx += QLatin1Char('.');
        else
            rx += QRegularExpression::escape(QString(c));
    }
    if (optionalExtension)
        rx += QLatin1String("(\\..*)?");
    // Anchoring makes the pattern cover the whole text, so "a?" does not match "xab". Matching is
    // case-sensitive.
    return QRegularExpression(QRegularExpression::anchoredPattern(rx), QRegularExpression::DotMatchesEverythingOption);
}

} // namespace

bool wildcardMatch(const QString &pattern, const QString &text)
{
    // A folder's names are matched against one pattern after another: it is made only once.
    thread_local bool made = false;
    thread_local QString lastPattern;
    thread_local QRegularExpression lastExpression;
    // made is needed because an empty pattern equals the initial lastPattern and would otherwise
    // use the default expression. The cache is per thread, so no lock is needed.
    if (!made || lastPattern != pattern) {
        lastExpression = wildcardExpression(pattern);
        lastPattern = pattern;
        made = true;
    }
    return lastExpression.match(text).hasMatch();
}

QString withSlashes(QString path) { return path.replace(QLatin1Char('\\'), QLatin1Char('/')); }

QString withBackslashes(QString path) { return path.replace(QLatin1Char('/'), QLatin1Char('\\')); }

} // namespace bundra::detail
