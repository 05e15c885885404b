/*
 * Collects files from folders into an in-memory map of entries and turns that map into a zip.
 * Folders are added first, each overwriting entries of the same name, and write() then sorts the
 * names, builds the archive in a memory buffer, reads it back and saves it. Failures go through
 * fail(), which stores the text for errorString() and returns false.
 */
#include "tools/templatepacker/PackageWriter.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

#include <algorithm>
#include <zip.h>

namespace templatepacker {

namespace {

constexpr char kContentTypes[] = "[Content_Types].xml";
// 1 January 1980 00:00, the earliest time a zip entry can hold; the same on every machine
// and in every time zone, unlike a time_t that libzip would convert to local time.
constexpr zip_uint16_t kDosTime = 0;
// Years since 1980 sit above bit 9, the month above bit 5 and the day below, so this is 0 + 32 + 1
// = 33.
constexpr zip_uint16_t kDosDate = (0 << 9) | (1 << 5) | 1;

QString zipError(zip_t *zip)
{
    return QString::fromLocal8Bit(zip_strerror(zip));
}

} // namespace

bool PackageWriter::fail(const QString &text)
{
    m_errorString = text;
    return false;
}

bool PackageWriter::addFolder(const QString &folder)
{
    const QDir root(folder);
    if (!root.exists())
        return fail(QStringLiteral("%1: no such folder").arg(folder));
    // Hidden is needed for names starting with a dot, such as the "_rels/.rels" of an office
    // package.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("%1: %2").arg(path, file.errorString()));
        setEntry(root.relativeFilePath(path), file.readAll());
    }
    return true;
}

bool PackageWriter::write(const QString &path)
{
    QStringList names = m_entries.keys();
    // When exactly one name is the content types part, it sorts first; otherwise UTF-8 bytes
    // decide, which can differ from the map's UTF-16 order outside the basic plane.
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        if ((a == QLatin1String(kContentTypes)) != (b == QLatin1String(kContentTypes)))
            return a == QLatin1String(kContentTypes);
        return a.toUtf8() < b.toUtf8();
    });

    // Built in memory, then written with QSaveFile: a failed build leaves no half-written file.
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t *zip = buffer ? zip_open_from_source(buffer, ZIP_TRUNCATE, &error) : nullptr;
    if (!zip) {
        const QString why = QString::fromLocal8Bit(zip_error_strerror(&error));
        zip_error_fini(&error);
        if (buffer)
            zip_source_free(buffer);
        return fail(QStringLiteral("cannot start a zip: %1").arg(why));
    }
    zip_error_fini(&error);
    // The archive owns one reference and gives it up in zip_close or zip_discard; this second one
    // is ours, so every later path must free it once.
    zip_source_keep(buffer); // read back after zip_close

    const auto abandon = [&](const QString &text) {
        zip_discard(zip);
        zip_source_free(buffer);
        return fail(text);
    };
    for (const QString &name : names) {
        const QByteArray &data = m_entries[name];
        // The final 0 leaves the bytes owned by m_entries, and libzip reads them only in
        // zip_close, so the map must not change before then.
        zip_source_t *source = zip_source_buffer(zip, data.constData(), zip_uint64_t(data.size()), 0);
        if (!source)
            return abandon(QStringLiteral("%1: %2").arg(name, zipError(zip)));
        const zip_int64_t index = zip_file_add(zip, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // Only a successful zip_file_add takes over the source.
            zip_source_free(source);
            return abandon(QStringLiteral("%1: %2").arg(name, zipError(zip)));
        }
        if (zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_DEFLATE, 9) != 0
            || zip_file_set_dostime(zip, zip_uint64_t(index), kDosTime, kDosDate, 0) != 0)
            return abandon(QStringLiteral("%1: %2").arg(name, zipError(zip)));
    }
    // A failed zip_close leaves the archive open, so abandon() may still discard it.
    if (zip_close(zip) != 0)
        return abandon(QStringLiteral("cannot write the zip: %1").arg(zipError(zip)));

    QByteArray bytes;
    if (zip_source_open(buffer) != 0) {
        zip_source_free(buffer);
        return fail(QStringLiteral("cannot read the zip back"));
    }
    char chunk[65536];
    zip_int64_t n;
    while ((n = zip_source_read(buffer, chunk, sizeof chunk)) > 0)
        bytes.append(chunk, qsizetype(n));
    zip_source_close(buffer);
    zip_source_free(buffer);
    // The loop ends with 0 at the end of the data and -1 on an error.
    if (n < 0)
        return fail(QStringLiteral("cannot read the zip back"));

    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return fail(QStringLiteral("%1: %2").arg(path, file.errorString()));
    return true;
}

} // namespace templatepacker
