#pragma once
// Zips built by hand with libzip for the package tests, and read back the same way, so
// that a test sees the bytes without the library under test in between.

#include <QByteArray>
#include <QList>
#include <zip.h>

namespace ziptest {

struct RawPart {
    QByteArray name; // stored exactly so
    QByteArray data;
};

// A zip of the parts in this order, built with libzip directly. Names go in as given (libzip
// guesses their encoding) and every entry has one fixed time, so the same parts always give
// the same bytes.
QByteArray zipOf(const QList<RawPart> &parts);
// The bytes of a kept in-memory zip source after its archive was closed; frees the source.
QByteArray takeBytes(zip_source_t *buffer);
// The entries of a zip in stored order, read with libzip directly; fails the test when the
// bytes are no zip.
QList<RawPart> unzip(const QByteArray &zip);

} // namespace ziptest
