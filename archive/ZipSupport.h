#pragma once
// Helpers shared by the zip and unzip classes; not part of the public interface.

#include <QByteArray>
#include <QSet>
#include <QString>
#include <functional>
#include <utility>
#include <zip.h>

namespace bundra::detail {

// Owns an open libzip archive; discards it unless it was closed on purpose.
class ZipHandle {
public:
    explicit ZipHandle(zip_t *z = nullptr) : m_z(z) {}
    ~ZipHandle() { reset(); }
    ZipHandle(const ZipHandle &) = delete;
    ZipHandle &operator=(const ZipHandle &) = delete;

    zip_t *get() const { return m_z; }
    explicit operator bool() const { return m_z != nullptr; }
    void reset(zip_t *z = nullptr);
    // Writes the archive; returns false with the error text on failure (the archive is discarded).
    bool close(QString *error);

private:
    zip_t *m_z;
};

QString zipErrorText(int code);
QString zipErrorText(zip_t *z);

// Opens an archive, describing a failure (missing file, not a zip) in words a user reads.
zip_t *openArchive(const QString &path, int flags, QString *error);

// How an entry name is stored: GBK bytes without the UTF-8 flag, so that a peer with
// a Chinese code page reads them; UTF-8 with the flag only for names GBK cannot hold.
// Entries are marked as made on MS-DOS, as a Windows peer writes them, so that readers
// take unflagged names for the code page and not for UTF-8.
struct EncodedName {
    QByteArray bytes;
    bool utf8 = false;
};
EncodedName encodeEntryName(const QString &name);
zip_flags_t nameFlags(const EncodedName &name);
// Marks an entry as a Windows peer writes it: made on MS-DOS, with the DOS folder or archive attribute.
bool setPeerAttributes(zip_t *z, zip_uint64_t index, bool folder);

// The entry's name: UTF-8 when flagged so (or carried in a Unicode path field), or when made on
// Unix and valid UTF-8 (as Info-ZIP's zip writes names there); GBK otherwise.
// rawOut receives the stored bytes; unflaggedOut tells a non-ASCII name stored without the flag.
QString decodeEntryName(zip_t *z, zip_uint64_t index, QByteArray *rawOut = nullptr, bool *unflaggedOut = nullptr);

// A name from the file system as text: UTF-8, else GBK (a tool that unpacked a GBK archive
// without converting leaves such names). False when neither reads all of it.
bool decodeFileName(const QByteArray &bytes, QString *name);

// Text in the code page peers use for passwords (GBK), cut to at most maxBytes.
QByteArray passwordBytes(const QString &password, int maxBytes = 254);

// libzip sets the UTF-8 flag on every name that happens to be valid UTF-8, GBK ones
// included; this clears it again in the central and local headers for the given names.
bool clearUtf8Flags(const QString &archivePath, const QSet<QByteArray> &names, QString *error);

// Runs a client's event handler, if set; whatever it throws must not break the operation.
template <typename Handler, typename... Args>
void raiseEvent(const Handler &handler, Args &&...args)
{
    if (!handler)
        return;
    try {
        handler(std::forward<Args>(args)...);
    } catch (...) {}
}

// The password of one operation: asked for when first needed; a refusal (nothing given,
// or cancelled) holds for the rest of the operation.
class OperationPassword {
public:
    bool obtain(const std::function<void(QString &sPassword, bool &bCancel)> &request);
    void forget() { m_have = false; }
    const QByteArray &bytes() const { return m_bytes; }

private:
    bool m_refused = false;
    bool m_have = false;
    QByteArray m_bytes;
};

// Wildcards "*" and "?" as the desktop knows them: a trailing ".*" also matches no extension.
bool wildcardMatch(const QString &pattern, const QString &text);
bool hasWildcards(const QString &text);

// Paths from clients may use either separator.
QString withSlashes(QString path);
QString withBackslashes(QString path);

} // namespace bundra::detail
