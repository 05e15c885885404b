#pragma once
// Packages built by hand with libzip for the package tests, and read back the same way.

#include "ZipParts.h"
#include "formats/ooxml/Package.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <ostream>

// Readable failure output.
void PrintTo(const QString &text, std::ostream *os);
namespace ooxml {
void PrintTo(const Relationship &r, std::ostream *os);
}

namespace fixtures {

inline constexpr char kWordMain[] = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
inline constexpr char kDocumentType[] =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";
inline constexpr char kStylesType[] = "application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml";
inline constexpr char kStylesRelationship[] =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles";
inline constexpr char kImageRelationship[] =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
inline constexpr char kHyperlinkRelationship[] =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink";

using ziptest::RawPart;
using ziptest::takeBytes;
using ziptest::unzip;
using ziptest::zipOf;

// A content-type list with the rels and xml defaults and the given overrides (part name, type).
QByteArray contentTypes(const QList<std::pair<QString, QString>> &overrides = {});

// A small document: content types, package relationships, a main part with one run of
// text, its relationships (styles and an external link) and a styles part written with
// indentation and a comment, so that any rewriting of it shows.
QList<RawPart> documentParts();
QByteArray documentPackage();

// Bytes that do not compress.
QByteArray noise(qsizetype size, quint32 seed = 1);

// The text of the first w:t of a document part.
QString firstText(const ooxml::Package &package, const QString &part);

} // namespace fixtures
