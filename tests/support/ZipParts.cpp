/*
 * Packs named byte arrays into a zip held in memory and unpacks one again, calling libzip
 * directly. Packing writes into a buffer source that starts empty, and takeBytes() copies the
 * archive out once zip_close() has written it. Failed opens, adds and reads are reported as gtest
 * expectations, so the helpers are meant to run inside a test.
 */
#include "ZipParts.h"

#include <gtest/gtest.h>

namespace ziptest {

namespace {
const time_t kFixtureTime = 1609459200; // 2021-01-01
} // namespace

QByteArray zipOf(const QList<RawPart> &parts)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t *z = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    EXPECT_NE(z, nullptr);
    if (!z)
        return {};
    // zip_close() drops the archive's reference to the buffer. This extra one keeps it alive for
    // takeBytes(), which releases it.
    zip_source_keep(buffer);
    for (const RawPart &part : parts) {
        // libzip reads the part's bytes when the archive is closed, so parts must stay unchanged
        // until then. The last 0 leaves the memory with the QByteArray.
        zip_source_t *data = zip_source_buffer(z, part.data.constData(), zip_uint64_t(part.data.size()), 0);
        const zip_int64_t index = zip_file_add(z, part.name.constData(), data, ZIP_FL_ENC_GUESS);
        EXPECT_GE(index, 0) << zip_strerror(z);
        // A fixed time: the same parts give the same bytes whenever they are packed.
        if (index >= 0)
            zip_file_set_mtime(z, zip_uint64_t(index), kFixtureTime, 0);
    }
    EXPECT_EQ(zip_close(z), 0);
    zip_error_fini(&error);
    return takeBytes(buffer);
}

QByteArray takeBytes(zip_source_t *buffer)
{
    zip_stat_t st;
    zip_source_stat(buffer, &st);
    QByteArray out(qsizetype(st.size), '\0');
    zip_source_open(buffer);
    zip_source_read(buffer, out.data(), st.size);
    zip_source_close(buffer);
    zip_source_free(buffer);
    return out;
}

QList<RawPart> unzip(const QByteArray &zip)
{
    QList<RawPart> parts;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *buffer = zip_source_buffer_create(zip.constData(), zip_uint64_t(zip.size()), 0, &error);
    zip_t *z = zip_open_from_source(buffer, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    EXPECT_NE(z, nullptr) << "not a zip: " << zip_error_strerror(&error);
    zip_error_fini(&error);
    if (!z) {
        // A failed open leaves the source with the caller; after a successful one zip_discard()
        // releases it.
        zip_source_free(buffer);
        return parts;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, zip_uint64_t(i), ZIP_FL_ENC_RAW, &st);
        QByteArray data(qsizetype(st.size), '\0');
        zip_file_t *f = zip_fopen_index(z, zip_uint64_t(i), 0);
        EXPECT_EQ(zip_fread(f, data.data(), st.size), zip_int64_t(st.size));
        zip_fclose(f);
        // st.name points into the archive, so it is copied before zip_discard().
        parts.append({QByteArray(st.name), data});
    }
    zip_discard(z);
    return parts;
}

} // namespace ziptest
