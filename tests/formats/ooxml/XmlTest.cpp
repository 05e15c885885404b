/*
 * Checks the thin layer over pugixml that parses part data and writes it back. Parsing refuses any
 * document type declaration and any input without a complete root element, giving a reason through
 * the optional error argument. Accepted input is written with a fixed declaration in UTF-8, and
 * the round trip shows which details survive and which are normalised.
 */
#include "formats/ooxml/Xml.h"
#include "tests/formats/ooxml/OoxmlFixtures.h"

#include <QStringEncoder>
#include <gtest/gtest.h>

using namespace ooxml;

namespace {

// The exact start of what xmlBytes writes, line break included; the round-trip cases list only
// what follows it.
const QByteArray kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";

TEST(XmlTest, DocumentTypeDeclarationsAreRefusedAndNoEntityIsExpanded)
{
    // The declaration itself is the ground for refusal: the external subset case uses no entity,
    // and another case hides the declaration inside an element.
    const struct {
        const char *what;
        QByteArray xml;
    } cases[] = {
        {"internal entity", "<!DOCTYPE a [<!ENTITY e \"expanded\">]><a>&e;</a>"},
        {"external entity",
         "<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><a>&e;</a>"},
        {"external subset", "<!DOCTYPE a SYSTEM \"http://example.org/a.dtd\"><a/>"},
        {"nested entities", "<!DOCTYPE a [<!ENTITY a0 \"xxxxxxxxxx\"><!ENTITY a1 \"&a0;&a0;&a0;&a0;&a0;&a0;\">"
                            "<!ENTITY a2 \"&a1;&a1;&a1;&a1;&a1;&a1;\">]><a>&a2;</a>"},
        {"inside an element", "<a><!DOCTYPE a [<!ENTITY e \"expanded\">]>&e;</a>"},
    };
    for (const auto &c : cases) {
        pugi::xml_document doc;
        QString error;
        EXPECT_FALSE(parseXml(c.xml, doc, &error)) << c.what;
        EXPECT_TRUE(error.contains("DOCTYPE")) << c.what << ": " << error.toStdString();
        EXPECT_FALSE(doc.first_child()) << c.what << ": nothing of a refused document stays";
    }
}

TEST(XmlTest, MalformedXmlIsRefusedWithAReason)
{
    // Covers empty input, an unclosed element, a mismatched end tag, and two inputs with no
    // element at all, bare text and a lone comment.
    for (const QByteArray &xml : {QByteArray(), QByteArray("<a>"), QByteArray("<a></b>"), QByteArray("text"),
                                  QByteArray("<!-- only a comment -->")}) {
        pugi::xml_document doc;
        QString error;
        EXPECT_FALSE(parseXml(xml, doc, &error)) << xml.constData();
        EXPECT_FALSE(error.isEmpty()) << xml.constData();
    }
}

TEST(XmlTest, ReadAndWrittenBackKeepsTheContent)
{
    // The encoder's result is converted to a QByteArray inside the lambda because encoding happens
    // lazily and needs the encoder to be still alive. The byte order mark and the declaration both
    // announce UTF-16.
    const QByteArray utf16 = [] {
        QStringEncoder encoder(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
        return QByteArray(encoder.encode(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?><a>中文</a>")));
    }();
    // Blanks that are an element's whole content are kept, since losing them would join words in a
    // document, but indentation between elements is dropped. An unknown "&e;" is kept as literal
    // text, so its ampersand is escaped on writing and becomes "&amp;e;".
    const struct {
        const char *what;
        QByteArray in;
        QByteArray out; // after the declaration
    } cases[] = {
        {"a lone blank is text", "<w:t xml:space=\"preserve\"> </w:t>", "<w:t xml:space=\"preserve\"> </w:t>"},
        {"blanks between elements go", "<a>\n  <b/>\n  <c> x </c>\n</a>", "<a><b/><c> x </c></a>"},
        {"predefined entities and references", "<a>&lt;&amp;&gt;&#x4E2D;&#25991;</a>", "<a>&lt;&amp;&gt;中文</a>"},
        {"an undeclared entity stays text", "<a>&e;</a>", "<a>&amp;e;</a>"},
        {"the declaration is ours", "<?xml version='1.0' encoding='UTF-8' standalone='no'?><a/>", "<a/>"},
        {"comments and instructions stay", "<?mso-application progid=\"x\"?><!--c--><a/>",
         "<?mso-application progid=\"x\"?><!--c--><a/>"},
        {"UTF-16 becomes UTF-8", utf16, "<a>中文</a>"},
        {"attributes keep quotes and breaks apart", "<a v=\"&quot;x&#10;y\"/>", "<a v=\"&quot;x&#10;y\"/>"},
    };
    for (const auto &c : cases) {
        pugi::xml_document doc;
        QString error;
        ASSERT_TRUE(parseXml(c.in, doc, &error)) << c.what << ": " << error.toStdString();
        // Both sides are decoded to QString so that a failure prints readable Chinese text.
        EXPECT_EQ(QString::fromUtf8(xmlBytes(doc)), QString::fromUtf8(kDeclaration + c.out)) << c.what;
        pugi::xml_document again;
        ASSERT_TRUE(parseXml(xmlBytes(doc), again)) << c.what;
        // Writing must settle after one pass: parsing the output and writing it again gives the
        // same bytes, so repeated saves do not keep altering a part.
        EXPECT_EQ(xmlBytes(again), xmlBytes(doc)) << c.what;
    }
}

TEST(XmlTest, LocalNamesDropThePrefix)
{
    pugi::xml_document doc;
    ASSERT_TRUE(parseXml("<w:document xmlns:w=\"x\"><body/></w:document>", doc));
    // One name has a prefix to cut off and the other has none and must come back whole.
    EXPECT_EQ(localName(doc.document_element()), "document");
    EXPECT_EQ(localName(doc.document_element().first_child()), "body");
}

} // namespace
