#pragma once
// A package of parts as documents and workbooks store them: a zip of named parts with a
// list of content types ([Content_Types].xml) and relationships between parts
// (_rels/*.rels). The whole package is held in memory; a part nobody changes is written
// back byte for byte.
//
// A package from outside is untrusted: PackageLimits caps its size before anything is
// unpacked, part names are checked (see partNameProblem), two names that differ only in
// letter case are refused, and XML with a document type declaration is never read.
//
// Part names are written as the zip stores them ("word/document.xml"); a leading "/", as
// the content-type list writes them, is accepted too. Lookups ignore ASCII letter case.

#include "formats/ooxml/PackageLimits.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <pugixml.hpp>

class QIODevice;

namespace ooxml {

// Relationship types and content types the package itself needs, and the ones every
// document and workbook starts from.
inline constexpr char kOfficeDocumentRelationship[] =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
inline constexpr char kRelationshipsContentType[] = "application/vnd.openxmlformats-package.relationships+xml";
inline constexpr char kXmlContentType[] = "application/xml";

// One relationship as a relationships part stores it.
struct Relationship {
    QString id;
    QString type;
    QString target; // relative to the source's folder, or a URI when external
    bool external = false;

    bool operator==(const Relationship &) const = default;
};

class Package {
public:
    // An empty package: a content-type list with the defaults for .rels and .xml parts.
    Package();

    void setLimits(const PackageLimits &limits) { m_limits = limits; }
    const PackageLimits &limits() const { return m_limits; }

    // Reads a whole package. On failure the package keeps what it held before and
    // errorString() says why in words a user can read.
    bool open(QIODevice *device);
    bool open(const QByteArray &bytes);

    // Writes the package, the content-type list first. False when any step fails
    // (the device may then hold part of a package).
    bool save(QIODevice *device);
    // Writes a file beside path and renames it over path only when all of it was written:
    // a failed save leaves no half-written file and an existing file as it was.
    bool saveToFile(const QString &path);

    // Why the last operation that returned false or nothing failed.
    QString errorString() const { return m_errorString; }

    // Every part in package order, the content-type list and relationships parts included.
    QStringList partNames() const;
    bool hasPart(const QString &name) const;
    // The part's bytes; empty when there is no such part.
    QByteArray partData(const QString &name) const;
    // The part's content type: its override, else the default for its extension.
    QString contentType(const QString &name) const;

    // Replaces the bytes of an existing part; its content type and relationships stay.
    // The content-type list and relationships parts must stay well-formed.
    bool replacePart(const QString &name, const QByteArray &data);
    // Adds a new part. Its content type is recorded as an override unless the default for
    // its extension already says it; an empty contentType means the default must exist.
    bool addPart(const QString &name, const QByteArray &data, const QString &contentType);
    // Removes a part with its content-type override, its relationships and every
    // relationship that points at it. The content-type list cannot be removed.
    bool removePart(const QString &name);
    // The default content type of an extension ("jpeg"), added or replaced.
    bool setDefaultContentType(const QString &extension, const QString &contentType);
    // stem + the lowest number from 1 up + suffix that names no part yet
    // ("word/media/image", ".png" gives "word/media/image1.png" in a package without pictures).
    QString uniquePartName(const QString &stem, const QString &suffix) const;

    // The relationships of a part, or of the package itself when source is empty.
    QList<Relationship> relationships(const QString &source = QString()) const;
    // Adds a relationship from source (a part, or "" for the package) to an existing part;
    // returns its id ("rId" and a number unused in that relationships part), or an empty
    // text when source or target is missing.
    QString addRelationship(const QString &source, const QString &type, const QString &targetPart);
    // Adds a relationship from source to something outside the package (a hyperlink).
    QString addExternalRelationship(const QString &source, const QString &type, const QString &uri);
    bool removeRelationship(const QString &source, const QString &id);
    // The part a relationship of source points at, as the package spells its name; empty
    // when there is no such relationship, it points outside the package or at no part.
    QString targetPart(const QString &source, const QString &id) const;
    // The part the first relationship of source with that type points at, as targetPart.
    QString relatedPart(const QString &source, const QString &type) const;
    // addPart, then addRelationship from source to the new part; returns the relationship's
    // id, or an empty text when either step fails (the package is then unchanged).
    QString addRelatedPart(const QString &source, const QString &type, const QString &name, const QByteArray &data,
                           const QString &contentType);

    // The part parsed as with parseXml; false with errorString() when it is missing or
    // refused.
    bool readXml(const QString &name, pugi::xml_document &doc) const;
    // Replaces an existing part with the document, as replacePart.
    bool writeXml(const QString &name, const pugi::xml_document &doc);

private:
    struct Part {
        QString name;
        QByteArray data;
    };

    qsizetype indexOf(const QString &name) const;
    void reindex();
    bool fail(const QString &text) const;
    void storePart(const QString &name, const QByteArray &data);
    bool takeParts(QList<Part> parts);
    bool checkXmlPart(const QString &name, const QByteArray &data, QString *why) const;

    // Parse, edit and store the content-type list or a relationships part; edit returns
    // whether it changed anything. A relationships part is created when edit adds to it.
    bool editContentTypes(const std::function<bool(pugi::xml_node types)> &edit);
    bool editRelationships(const QString &source, const std::function<bool(pugi::xml_node rels)> &edit);
    QString addRelationshipTarget(const QString &source, const QString &type, const QString &target, bool external);

    QList<Part> m_parts;
    QHash<QString, qsizetype> m_index; // partKey(name) -> position in m_parts
    PackageLimits m_limits;
    mutable QString m_errorString;
};

} // namespace ooxml
