/*
 * Supplies the sample data of the package tests and makes their failures readable. documentParts
 * lists the raw parts of a small document, with contentTypes writing its type list, and
 * documentPackage zips them. noise makes repeatable filler for binary parts, and firstText takes a
 * text back out of a package for comparison. The contents are fixed, since tests compare part
 * order, relationship ids and whole packages with them.
 */
#include "tests/formats/ooxml/OoxmlFixtures.h"

#include <QStringList>
#include <gtest/gtest.h>

// Stands outside any namespace because QString does too: gtest finds PrintTo through the namespace
// of the argument, which is also why the next one is in ooxml.
void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

namespace ooxml {
void PrintTo(const Relationship &r, std::ostream *os)
{
    *os << "{" << r.id.toStdString() << ", " << r.type.toStdString() << ", " << r.target.toStdString()
        << (r.external ? ", external}" : "}");
}
} // namespace ooxml

namespace fixtures {

// Override names need a leading slash, as in "/word/document.xml", unlike the part names used
// elsewhere here.
QByteArray contentTypes(const QList<std::pair<QString, QString>> &overrides)
{
    QString xml = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>");
    for (const auto &[part, type] : overrides)
        xml += QStringLiteral("<Override PartName=\"%1\" ContentType=\"%2\"/>").arg(part, type);
    return (xml + QStringLiteral("</Types>")).toUtf8();
}

// The order matters: PackageTest expects the part names in this sequence and picks the
// relationships and the styles by index, 1 and 4.
QList<RawPart> documentParts()
{
    const QByteArray rootRels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
        "Target=\"word/document.xml\"/></Relationships>";
    // The first text ends in a blank and the second is nothing but a blank, so a reader or writer
    // that trims white space is caught.
    const QByteArray document = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
                                "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                                "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                                "<w:body><w:p><w:r><w:t xml:space=\"preserve\">姓名： </w:t></w:r></w:p>"
                                "<w:p><w:r><w:t xml:space=\"preserve\"> </w:t></w:r></w:p></w:body></w:document>";
    // With rId1 and rId2 taken, the next relationship added to the main part is expected to be
    // rId3.
    const QByteArray documentRels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
        "Target=\"styles.xml\"/>"
        "<Relationship Id=\"rId2\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink\" "
        "Target=\"https://example.org/a?b=1\" TargetMode=\"External\"/></Relationships>";
    const QByteArray styles = "<?xml version='1.0' encoding='UTF-8'?>\n"
                              "<!-- written by hand -->\n"
                              "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">\n"
                              "    <w:style w:styleId=\"Normal\"/>\n"
                              "</w:styles>\n";
    return {
        {"[Content_Types].xml",
         contentTypes({{"/word/document.xml", kDocumentType}, {"/word/styles.xml", kStylesType}})},
        {"_rels/.rels", rootRels},
        {"word/document.xml", document},
        {"word/_rels/document.xml.rels", documentRels},
        {"word/styles.xml", styles},
    };
}

// Zips the parts anew on each call; PackageTest compares two results, so equal parts have to give
// equal bytes.
QByteArray documentPackage() { return zipOf(documentParts()); }

// The same size and seed give the same bytes, so a test can call this again for the expected value
// and need not keep the first result.
QByteArray noise(qsizetype size, quint32 seed)
{
    QByteArray bytes(size, '\0');
    // The added 1 gives seed 0 a state other than zero; from zero the steps below would yield
    // zeros for ever.
    quint32 x = seed * 2654435761u + 1;
    for (char &c : bytes) {
        // An xorshift step on 32 bits, of which only the lowest byte is used.
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = char(x & 0xff);
    }
    return bytes;
}

// A part that cannot be read comes back as a text with the reason, so that the comparison in the
// calling test fails and shows it.
QString firstText(const ooxml::Package &package, const QString &part)
{
    pugi::xml_document doc;
    if (!package.readXml(part, doc))
        return QStringLiteral("<unreadable: %1>").arg(package.errorString());
    // The name is wrapped in a QByteArray to compare characters and not pointers. Without any w:t
    // the node is null and its text is empty.
    const pugi::xml_node t = doc.find_node([](const pugi::xml_node &n) { return QByteArray(n.name()) == "w:t"; });
    return QString::fromUtf8(t.text().get());
}

} // namespace fixtures
