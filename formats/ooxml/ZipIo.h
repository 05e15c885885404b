#pragma once
// The zip layer under Package; not part of the public interface.

#include "formats/ooxml/PackageLimits.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace ooxml::detail {

struct ZipEntry {
    QByteArray name; // as stored
    QByteArray data;
};

// Reads every file of a zip held in bytes, checking limits before anything is unpacked
// and again while unpacking, so that declared sizes that lie gain nothing. Folder entries
// are skipped. False with a text a user can read when the zip is damaged or too large.
bool readZip(const QByteArray &bytes, const PackageLimits &limits, QList<ZipEntry> *entries, QString *error);

// A zip of entries in the given order. Pictures and other compressed formats are
// stored as they are; everything else is deflated.
bool writeZip(const QList<ZipEntry> &entries, QByteArray *zip, QString *error);

} // namespace ooxml::detail
