/*
 * Builds complete .docx files in memory from short pieces of body XML, and reads results back from
 * the main part. The pieces from p, r, start and end are joined into a body, docxBytes wraps it
 * into a package with its fixed side parts, and open turns the bytes into a document. The readers
 * parse the main part afresh on each call, so they see edits made before it. Failures inside these
 * helpers are reported to GoogleTest without stopping the helper, so they are meant to be called
 * from a running test.
 */
#include "tests/formats/docx/DocxFixtures.h"

#include "formats/ooxml/Package.h"
#include "formats/ooxml/Xml.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <gtest/gtest.h>

// Has to stand in the global namespace, where QString lives, for GoogleTest to find it and show
// readable text in failures.
void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

namespace fixtures {

namespace {

// Bound on the root element, so the body pieces can use the prefixes w, r and w14 without
// declaring them.
const char kWordNamespaces[] = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                               "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
                               "xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\"";
const char kDocumentType[] = "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";
const char kRelationships[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// The declared encoding and toUtf8 have to agree, since the tests use Chinese text.
QByteArray xmlPart(const QString &root) { return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + root.toUtf8(); }

// A header with a picture, so that new drawing ids must look beyond the main part.
QByteArray header()
{
    return xmlPart(QStringLiteral(
        "<w:hdr %1 xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\">"
        "<w:p><w:r><w:drawing><wp:inline><wp:extent cx=\"10\" cy=\"10\"/><wp:docPr id=\"%2\" name=\"徽标\"/>"
        "</wp:inline></w:drawing></w:r></w:p></w:hdr>")
                       .arg(QLatin1String(kWordNamespaces))
                       .arg(kHeaderDrawingId));
}

// Draws a dark rectangle on white, so the picture is not uniform. The resolution is stored in dots
// per metre: 96 dpi / 0.0254 is 3779.5, rounded to 3780.
QByteArray image(int width, int height, int dpi, const char *format)
{
    QImage picture(width, height, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so the fill is what makes the picture the same on each
    // call.
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.fillRect(0, 0, width / 2, height / 3, Qt::darkBlue);
    painter.end();
    picture.setDotsPerMeterX(qRound(dpi / 0.0254));
    picture.setDotsPerMeterY(qRound(dpi / 0.0254));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(picture.save(&buffer, format));
    return buffer.data();
}

} // namespace

// The content is inserted as raw XML. Passing both values to one arg call matters: they are
// replaced in a single pass, so a "%1" inside the content stays as it is.
QString p(const QString &content, const QString &pPr)
{
    return QStringLiteral("<w:p>%1%2</w:p>").arg(pPr.isEmpty() ? QString() : QStringLiteral("<w:pPr>%1</w:pPr>").arg(pPr),
                                                 content);
}

// The text is not escaped, so a caller has to write & and < as entities. With "旧" and "<w:b/>" the
// run gets a w:rPr holding w:b before its w:t. xml:space is written in each case, so blanks in the
// text survive, and a search of the main part for that attribute will find these runs too.
QString r(const QString &text, const QString &rPr)
{
    return QStringLiteral("<w:r>%1<w:t xml:space=\"preserve\">%2</w:t></w:r>")
        .arg(rPr.isEmpty() ? QString() : QStringLiteral("<w:rPr>%1</w:rPr>").arg(rPr), text);
}

// The id, not the name, ties this marker to its end(). Nothing here checks the pairing, which lets
// tests build bookmarks with no end.
QString start(int id, const QString &name)
{
    return QStringLiteral("<w:bookmarkStart w:id=\"%1\" w:name=\"%2\"/>").arg(id).arg(name);
}

QString end(int id) { return QStringLiteral("<w:bookmarkEnd w:id=\"%1\"/>").arg(id); }

QByteArray docxBytes(const QString &body)
{
    ooxml::Package package;
    const QString rel = QString::fromLatin1(kRelationships);
    // The section's properties come last in the body, as the format requires, so paragraphs added
    // by a test stand before them.
    const QByteArray document = xmlPart(
        QStringLiteral("<w:document %1><w:body>%2<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/>"
                       "<w:pgMar w:top=\"1440\" w:right=\"1800\" w:bottom=\"1440\" w:left=\"1800\"/></w:sectPr>"
                       "</w:body></w:document>")
            .arg(QLatin1String(kWordNamespaces), body));
    // Single quotes, a comment and indentation are deliberate irregularities: parsing and
    // rewriting this part would alter its bytes, and a comparison part by part would show it.
    const QByteArray styles = "<?xml version='1.0' encoding='UTF-8'?>\n<!-- by hand -->\n"
                              "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">\n"
                              "    <w:style w:styleId=\"Normal\"/>\n</w:styles>\n";
    const QByteArray core = "<?xml version=\"1.0\"?>\n<cp:coreProperties "
                            "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\">"
                            "  <cp:revision>3</cp:revision>  </cp:coreProperties>";
    EXPECT_TRUE(package.addPart(kMainPart, document, kDocumentType)) << package.errorString().toStdString();
    // The empty source name stands for the package itself. This relationship leads a reader to the
    // main document, and the core properties below are attached in the same way, while styles and
    // header belong to the main part.
    EXPECT_FALSE(package.addRelationship(QString(), ooxml::kOfficeDocumentRelationship, kMainPart).isEmpty());
    EXPECT_FALSE(package
                     .addRelatedPart(kMainPart, rel + "styles", "word/styles.xml", styles,
                                     "application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml")
                     .isEmpty());
    EXPECT_FALSE(package
                     .addRelatedPart(kMainPart, rel + "header", "word/header1.xml", header(),
                                     "application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml")
                     .isEmpty());
    EXPECT_FALSE(package
                     .addRelatedPart(QString(),
                                     "http://schemas.openxmlformats.org/package/2006/relationships/metadata/"
                                     "core-properties",
                                     "docProps/core.xml", core,
                                     "application/vnd.openxmlformats-package.core-properties+xml")
                     .isEmpty());
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(package.save(&buffer)) << package.errorString().toStdString();
    return buffer.data();
}

// Uses EXPECT because ASSERT works only in functions returning void. The document is therefore
// returned even if opening failed, and a test goes on with an unopened one.
std::unique_ptr<docx::WordDocument> open(const QByteArray &bytes)
{
    auto document = std::make_unique<docx::WordDocument>();
    EXPECT_TRUE(document->open(bytes)) << document->errorString().toStdString();
    return document;
}

std::unique_ptr<docx::WordDocument> openBody(const QString &body) { return open(docxBytes(body)); }

QByteArray saved(docx::WordDocument &document)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(document.save(&buffer)) << document.errorString().toStdString();
    return buffer.data();
}

// Fills the caller's document because a pugi::xml_document cannot be copied. The nodes are only
// handles into it, so it has to outlive them.
void mainXml(const docx::WordDocument &document, pugi::xml_document &xml)
{
    EXPECT_TRUE(document.package().readXml(kMainPart, xml)) << document.package().errorString().toStdString();
}

int countElements(const docx::WordDocument &document, const char *name)
{
    pugi::xml_document xml;
    mainXml(document, xml);
    int n = 0;
    // The predicate counts as a side effect and returns false each time, which makes find_node
    // walk the whole tree instead of stopping at the first match.
    xml.find_node([&](const pugi::xml_node &node) {
        n += node.type() == pugi::node_element && std::strcmp(node.name(), name) == 0;
        return false;
    });
    return n;
}

// Takes the first run in document order whose w:t texts, joined together, equal the text. Breaks
// and tabs inside a run add nothing to that string, so a run with "a", a w:br and "b" is found as
// "ab".
QString runFormatting(const docx::WordDocument &document, const QString &text)
{
    pugi::xml_document xml;
    mainXml(document, xml);
    const pugi::xml_node run = xml.find_node([&](const pugi::xml_node &node) {
        if (std::strcmp(node.name(), "w:r") != 0)
            return false;
        QString shown;
        for (const pugi::xml_node &t : node.children("w:t"))
            shown += QString::fromUtf8(t.text().get());
        return shown == text;
    });
    if (!run)
        return QStringLiteral("<none>");
    QStringList names;
    // Without w:rPr the child is a null node with no children, so the result is an empty string.
    // Only names are collected; a property switched off by its value is listed like one that is
    // on.
    for (const pugi::xml_node &c : run.child("w:rPr").children())
        names << QString::fromUtf8(c.name());
    return names.join(QLatin1Char(' '));
}

QByteArray jpeg(int width, int height, int dpi) { return image(width, height, dpi, "JPEG"); }
QByteArray png(int width, int height, int dpi) { return image(width, height, dpi, "PNG"); }

} // namespace fixtures
