/*
 * Checks Package, which holds the parts of an Office file with their content types and
 * relationships, by building packages, editing opened ones and saving them. The helpers save to
 * memory and open the bytes again, so that a test sees what really reached the zip, and some tests
 * read the zip without the class as well. The recurring rules are that a failed call returns false
 * or an empty string and changes nothing, that names ignore letter case, and that type list, parts
 * and relationships stay in step.
 */
#include "formats/ooxml/Package.h"
#include "formats/ooxml/Xml.h"
#include "tests/formats/ooxml/OoxmlFixtures.h"

#include <QBuffer>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zip.h>

using namespace ooxml;
using namespace fixtures;

namespace {

// Uses EXPECT because gtest's ASSERT macros return without a value and so do not compile in a
// function that returns one.
QByteArray saved(Package &package)
{
    QBuffer buffer;
    // The buffer has to be open for writing before the package gets it; its bytes can be read
    // afterwards without reopening.
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(package.save(&buffer)) << package.errorString().toStdString();
    return buffer.data();
}

// The result knows only what was written to the zip, so state that lived in memory alone shows up
// as missing.
Package reopened(Package &package)
{
    Package again;
    EXPECT_TRUE(again.open(saved(package))) << again.errorString().toStdString();
    return again;
}

// A fresh copy of the sample document for each test, so edits in one do not reach another.
Package document()
{
    Package package;
    EXPECT_TRUE(package.open(documentPackage())) << package.errorString().toStdString();
    return package;
}

// Keeps the order in which unzip lists the entries, so a comparison also checks the order in the
// file.
QStringList storedNames(const QByteArray &zip)
{
    QStringList names;
    for (const RawPart &part : unzip(zip))
        names << QString::fromUtf8(part.name);
    return names;
}

// Builds a package from nothing, checks the zip on its own, then opens it and asks for everything
// that was put in.
TEST(PackageTest, ABuiltPackageComesBackWithItsPartsTypesAndRelationships)
{
    Package package;
    const QByteArray main = "<?xml version=\"1.0\"?><w:document xmlns:w=\"x\"><w:body/></w:document>";
    const QByteArray picture = noise(3000);
    // The part comes before the relationships, since both ends of an internal relationship must
    // exist when it is added.
    ASSERT_TRUE(package.addPart("word/document.xml", main, kDocumentType)) << package.errorString().toStdString();
    ASSERT_TRUE(package.setDefaultContentType("jpeg", "image/jpeg"));
    // An empty source stands for the package itself. Its ids are counted apart from those of the
    // document, whose first one is rId1 too.
    ASSERT_EQ(package.addRelationship("", kOfficeDocumentRelationship, "word/document.xml"), "rId1");
    // Adds the part and the relationship to it in one call. The name outside ASCII has to survive
    // both the zip entry and the target.
    ASSERT_EQ(
        package.addRelatedPart("word/document.xml", kImageRelationship, "word/media/图片1.jpeg", picture, "image/jpeg"),
        "rId1");
    ASSERT_EQ(package.addExternalRelationship("word/document.xml", kHyperlinkRelationship, "https://example.org/"),
              "rId2");
    // The xml default does not match this type, so the part needs an override of its own.
    ASSERT_TRUE(package.addPart("docProps/custom.xml", "<p/>", "application/x-custom+xml"));

    // Entries follow the order of creation: "_rels/.rels" appeared with the root relationship,
    // after the main part, and the document's relationships appeared after the picture they name.
    // Only the content-type list has a fixed place.
    const QByteArray zip = saved(package);
    // Read back without the package: every part stored, the content-type list first.
    EXPECT_EQ(storedNames(zip),
              QStringList({"[Content_Types].xml", "word/document.xml", "_rels/.rels", "word/media/图片1.jpeg",
                           "word/_rels/document.xml.rels", "docProps/custom.xml"}));

    Package again;
    ASSERT_TRUE(again.open(zip)) << again.errorString().toStdString();
    EXPECT_EQ(again.partNames(), storedNames(zip));
    EXPECT_EQ(again.partData("word/document.xml"), main);
    EXPECT_EQ(again.partData("word/media/图片1.jpeg"), picture);
    EXPECT_EQ(again.contentType("word/document.xml"), kDocumentType);
    EXPECT_EQ(again.contentType("word/media/图片1.jpeg"), "image/jpeg");
    EXPECT_EQ(again.contentType("docProps/custom.xml"), "application/x-custom+xml");
    EXPECT_EQ(again.contentType("_rels/.rels"), kRelationshipsContentType);
    EXPECT_EQ(again.relationships(),
              QList<Relationship>({{"rId1", kOfficeDocumentRelationship, "word/document.xml", false}}));
    // An internal target is stored relative to its source's folder: from "word/document.xml", the
    // part "word/media/图片1.jpeg" is "media/图片1.jpeg". An external target stays as given.
    EXPECT_EQ(again.relationships("word/document.xml"),
              QList<Relationship>({{"rId1", kImageRelationship, "media/图片1.jpeg", false},
                                   {"rId2", kHyperlinkRelationship, "https://example.org/", true}}));
    EXPECT_EQ(again.relatedPart("", kOfficeDocumentRelationship), "word/document.xml");
    // The way back: the relative target is joined with the source's folder to give the full part
    // name.
    EXPECT_EQ(again.targetPart("word/document.xml", "rId1"), "word/media/图片1.jpeg");

    // The picture is given by its extension's default, the others by overrides.
    pugi::xml_document types;
    // Reads the list itself, since contentType gives the same answer whether a default or an
    // override supplies it.
    ASSERT_TRUE(again.readXml("[Content_Types].xml", types));
    EXPECT_TRUE(types.select_node("/Types/Default[@Extension='jpeg' and @ContentType='image/jpeg']"));
    EXPECT_TRUE(types.select_node("/Types/Override[@PartName='/word/document.xml']"));
    EXPECT_FALSE(types.select_node("/Types/Override[contains(@PartName, 'media')]"));

    // Saving what was read gives the same bytes again.
    EXPECT_EQ(saved(again), zip);
}

// Follows the usual path of an edit: find the main part, change its XML, add a picture, save to
// disk and open the file again.
TEST(PackageTest, AnOpenedDocumentIsEditedAndSavedToANewFile)
{
    QTemporaryDir tmp;
    const QByteArray original = documentPackage();
    Package package = document();
    EXPECT_EQ(package.partNames(), QStringList({"[Content_Types].xml", "_rels/.rels", "word/document.xml",
                                                "word/_rels/document.xml.rels", "word/styles.xml"}));
    // The main part is found through the root relationship and not by a fixed name.
    const QString main = package.relatedPart("", kOfficeDocumentRelationship);
    ASSERT_EQ(main, "word/document.xml");

    // Replace the text of the first run.
    pugi::xml_document doc;
    ASSERT_TRUE(package.readXml(main, doc)) << package.errorString().toStdString();
    pugi::xml_node t = doc.select_node("//w:t").node();
    ASSERT_EQ(QString::fromUtf8(t.text().get()), "姓名： ");
    // Changes the parsed tree only; the package gets the new text with writeXml.
    t.text().set("姓名：张三");
    ASSERT_TRUE(package.writeXml(main, doc));

    // Add a picture with its relationship.
    ASSERT_TRUE(package.setDefaultContentType("png", "image/png"));
    // Only proposes a free name, here with number 1 as the document has no images yet; the part
    // comes into being with addRelatedPart.
    const QString pictureName = package.uniquePartName("word/media/image", ".png");
    EXPECT_EQ(pictureName, "word/media/image1.png");
    const QString id = package.addRelatedPart(main, kImageRelationship, pictureName, noise(500), "image/png");
    // The sample document already uses rId1 for the styles and rId2 for the link.
    EXPECT_EQ(id, "rId3");

    const QString path = tmp.filePath("filled.docx");
    ASSERT_TRUE(package.saveToFile(path)) << package.errorString().toStdString();

    // Opens from a device, where the helpers open from bytes in memory.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    Package again;
    ASSERT_TRUE(again.open(&file)) << again.errorString().toStdString();
    EXPECT_EQ(firstText(again, main), "姓名：张三");
    EXPECT_EQ(firstText(again, "word/document.xml"), "姓名：张三");
    EXPECT_EQ(again.targetPart(main, id), "word/media/image1.png");
    // noise gives the same 500 bytes again, so the stored picture can be checked without a copy of
    // it.
    EXPECT_EQ(again.partData("word/media/image1.png"), noise(500));
    EXPECT_EQ(again.contentType("word/media/image1.png"), "image/png");
    EXPECT_EQ(again.relationships(main).size(), 3);
    // The second paragraph's lone blank is still there.
    ASSERT_TRUE(again.readXml(main, doc));
    // The brackets make this the second w:t of the whole document; "//w:t[2]" would look for a
    // second one within a single run and find none.
    EXPECT_EQ(QString::fromUtf8(doc.select_node("(//w:t)[2]").node().text().get()), " ");
    // Parts nobody changed come back byte for byte; the source package is not touched.
    const QList<RawPart> before = documentParts();
    // Index 4 is the styles part and index 1 the package relationships, by the order in
    // documentParts.
    EXPECT_EQ(again.partData("word/styles.xml"), before[4].data);
    EXPECT_EQ(again.partData("_rels/.rels"), before[1].data);
    EXPECT_EQ(documentPackage(), original);
}

TEST(PackageTest, LookupsIgnoreLetterCaseAndALeadingSlash)
{
    Package package = document();
    // Each spelling has to lead to the same part: as stored, with a leading slash, and in other
    // letters.
    for (const QString name : {"word/document.xml", "/word/document.xml", "WORD/Document.XML"}) {
        EXPECT_TRUE(package.hasPart(name)) << name.toStdString();
        EXPECT_EQ(package.contentType(name), kDocumentType) << name.toStdString();
    }
    EXPECT_EQ(package.contentType("Word/Styles.xml"), kStylesType);
    // Two names that differ only in case count as one part, so the addition is refused. The
    // message gives the name as it is stored, not as it was asked for.
    EXPECT_FALSE(package.addPart("Word/Styles.XML", "<x/>", "")) << "a second styles part in other letters";
    EXPECT_TRUE(package.errorString().contains("word/styles.xml")) << package.errorString().toStdString();
    EXPECT_EQ(package.relationships("WORD/document.xml").size(), 2);
    EXPECT_EQ(package.targetPart("word/DOCUMENT.xml", "rId1"), "word/styles.xml");
}

// Goes through the cases for a new part, then the effect of a default that is set later, then an
// override left over in the list.
TEST(PackageTest, ContentTypesAreDefaultsByExtensionOrOverridesByName)
{
    const struct {
        const char *what;
        QString part;
        QString type;
        // Whether addPart accepts the part.
        bool added;
        // Whether the type has to be written as an override because the extension's default is
        // missing or differs.
        bool override;
    } cases[] = {
        {"the xml default fits", "docProps/a.xml", "application/xml", true, false},
        {"no type given, the default holds", "docProps/b.xml", "", true, false},
        {"another type than the default", "xl/workbook.xml", "application/x-book+xml", true, true},
        {"no default for the extension", "word/media/a.png", "image/png", true, true},
        {"no type and no default", "word/media/b.emf", "", false, false},
        {"a name that is not a part name", "word/../x.xml", "application/xml", false, false},
    };
    for (const auto &c : cases) {
        // A new package for each case. It knows defaults for its own needs, xml among them, but
        // none for png or emf.
        Package package;
        EXPECT_EQ(package.addPart(c.part, "<x/>", c.type), c.added) << c.what;
        EXPECT_EQ(package.hasPart(c.part), c.added) << c.what;
        // A refused part must leave a message; type and override have nothing to say about it.
        if (!c.added) {
            EXPECT_FALSE(package.errorString().isEmpty()) << c.what;
            continue;
        }
        // An empty type in the table means that the part takes the default for xml.
        EXPECT_EQ(package.contentType(c.part), c.type.isEmpty() ? QString(kXmlContentType) : c.type) << c.what;
        // A plain search is enough, since a new package has no overrides and each case adds one
        // part at most.
        EXPECT_EQ(package.partData("[Content_Types].xml").contains("Override"), c.override) << c.what;
    }

    // A default set later applies to parts already there; an override still wins.
    Package package;
    // There is no default for jpg yet, so both parts depend on the type given here. The default
    // set below fits the first one only.
    ASSERT_TRUE(package.addPart("word/media/a.jpg", "x", "image/jpeg"));
    ASSERT_TRUE(package.addPart("word/media/b.jpg", "y", "image/x-special"));
    // The extension is given in capitals and still applies to names ending in ".jpg".
    ASSERT_TRUE(package.setDefaultContentType("JPG", "image/jpeg"));
    EXPECT_EQ(package.contentType("word/media/a.jpg"), "image/jpeg");
    EXPECT_EQ(package.contentType("word/media/b.jpg"), "image/x-special");
    // An extension must be neither empty nor contain a dot.
    EXPECT_FALSE(package.setDefaultContentType("", "image/jpeg"));
    EXPECT_FALSE(package.setDefaultContentType("a.b", "image/jpeg"));

    // An override some other program left for a part that is not there does not outlive a new part.
    Package stale;
    // The leftover entry is for "A.png" and the new part is "a.png", so it has to be found without
    // regard to case.
    ASSERT_TRUE(stale.replacePart("[Content_Types].xml", contentTypes({{"/word/media/A.png", "image/old"}})));
    ASSERT_TRUE(stale.setDefaultContentType("png", "image/png"));
    ASSERT_TRUE(stale.addPart("word/media/a.png", "x", "image/png"));
    // An override goes before a default, so the old entry would still supply "image/old" if adding
    // the part had not removed it.
    EXPECT_EQ(stale.contentType("word/media/a.png"), "image/png");
    EXPECT_FALSE(stale.partData("[Content_Types].xml").contains("image/old"));
}

TEST(PackageTest, NewRelationshipIdsAreUniqueInTheirPart)
{
    Package package = document();
    // Ids as other programs write them: gaps, other letter case, other forms.
    ASSERT_TRUE(
        package.replacePart("word/_rels/document.xml.rels",
                            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                            "<Relationship Id=\"rId1\" Type=\"t\" Target=\"styles.xml\"/>"
                            "<Relationship Id=\"RID7\" Type=\"t\" Target=\"styles.xml\"/>"
                            "<Relationship Id=\"image12\" Type=\"t\" Target=\"styles.xml\"/>"
                            "<Relationship Id=\"rId3x\" Type=\"t\" Target=\"styles.xml\"/></Relationships>"));
    // The next id is one above the highest number in ids of the form rId and digits, in any letter
    // case: RID7 leads to rId8. Gaps such as rId2 are not filled, and image12 and rId3x do not
    // count, or the result would be rId13.
    EXPECT_EQ(package.addRelationship("word/document.xml", kStylesRelationship, "word/styles.xml"), "rId8");
    EXPECT_EQ(package.addExternalRelationship("word/document.xml", kHyperlinkRelationship, "https://a"), "rId9");
    // Another source counts on its own; the package root has rId1 already.
    EXPECT_EQ(package.addRelationship("word/styles.xml", kStylesRelationship, "word/document.xml"), "rId1");
    EXPECT_EQ(package.addRelationship("", kStylesRelationship, "word/styles.xml"), "rId2");
    // Source and target share the folder "word", so the stored target is the bare file name.
    EXPECT_EQ(package.relationships("word/styles.xml"),
              QList<Relationship>({{"rId1", kStylesRelationship, "document.xml", false}}));

    QStringList ids;
    for (const Relationship &r : reopened(package).relationships("word/document.xml"))
        ids << r.id;
    // Ids written by other programs keep their spelling and order, and the new ones follow at the
    // end.
    EXPECT_EQ(ids, QStringList({"rId1", "RID7", "image12", "rId3x", "rId8", "rId9"}));
}

// First the calls that must fail because a part is missing, then relationships that exist but lead
// to no part.
TEST(PackageTest, RelationshipsNeedTheirPartsAndResolveOnlyToParts)
{
    Package package = document();
    const QStringList before = package.partNames();
    // An empty id reports failure. Here the source is missing, two checks further on the target.
    EXPECT_EQ(package.addRelationship("word/missing.xml", kStylesRelationship, "word/styles.xml"), "");
    EXPECT_TRUE(package.errorString().contains("word/missing.xml")) << package.errorString().toStdString();
    EXPECT_EQ(package.addRelationship("word/document.xml", kStylesRelationship, "word/missing.xml"), "");
    EXPECT_EQ(package.addExternalRelationship("word/missing.xml", kHyperlinkRelationship, "https://a"), "");
    // This call adds a part and then a relationship, so a failure must not leave the first half
    // behind: neither the part nor its type entry.
    EXPECT_EQ(package.addRelatedPart("word/missing.xml", kImageRelationship, "word/media/x.png", "x", "image/png"), "");
    EXPECT_EQ(package.partNames(), before) << "a failed addRelatedPart leaves no part behind";
    EXPECT_EQ(package.contentType("word/media/x.png"), "");
    EXPECT_FALSE(package.partData("[Content_Types].xml").contains("x.png"));

    // External, missing and climbing targets name no part.
    ASSERT_TRUE(package.replacePart(
        "word/_rels/document.xml.rels",
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"t\" Target=\"https://example.org/\" TargetMode=\"External\"/>"
        "<Relationship Id=\"rId2\" Type=\"t\" Target=\"media/gone.png\"/>"
        "<Relationship Id=\"rId3\" Type=\"t\" Target=\"../../[Content_Types].xml\"/>"
        "<Relationship Id=\"rId4\" Type=\"t\" Target=\"../[Content_Types].xml\"/></Relationships>"));
    EXPECT_EQ(package.targetPart("word/document.xml", "rId1"), "");
    EXPECT_EQ(package.targetPart("word/document.xml", "rId2"), "");
    // From the folder "word", one step up is the package root and a second one would leave the
    // package. So "../[Content_Types].xml" resolves and "../../[Content_Types].xml" does not.
    EXPECT_EQ(package.targetPart("word/document.xml", "rId3"), "");
    EXPECT_EQ(package.targetPart("word/document.xml", "rId4"), "[Content_Types].xml");
    // An id that does not exist gives the same empty answer as a target that leads nowhere.
    EXPECT_EQ(package.targetPart("word/document.xml", "rId9"), "");
    // Empty although rId4 has this type and names a part, so the search does not go on past the
    // first match, which is external.
    EXPECT_EQ(package.relatedPart("word/document.xml", "t"), "");
    EXPECT_TRUE(package.relationships("word/missing.xml").isEmpty());

    // The first call removes it and the second finds nothing, so the result tells whether the id
    // was there.
    EXPECT_TRUE(package.removeRelationship("word/document.xml", "rId2"));
    EXPECT_FALSE(package.removeRelationship("word/document.xml", "rId2"));
    EXPECT_EQ(package.relationships("word/document.xml").size(), 3);
}

// Removing a part has to clear away its entry in the type list, its own relationships and those of
// other parts that point to it.
TEST(PackageTest, ARemovedPartTakesItsTypeAndEveryRelationshipToItAlong)
{
    // A workbook whose calculation chain has to go when rows move.
    Package package;
    ASSERT_TRUE(package.addPart("xl/workbook.xml", "<workbook/>", "application/x-book+xml"));
    ASSERT_FALSE(package.addRelationship("", kOfficeDocumentRelationship, "xl/workbook.xml").isEmpty());
    ASSERT_FALSE(
        package
            .addRelatedPart("xl/workbook.xml", "sheet", "xl/worksheets/sheet1.xml", "<s/>", "application/x-sheet+xml")
            .isEmpty());
    ASSERT_FALSE(
        package.addRelatedPart("xl/workbook.xml", "chain", "xl/calcChain.xml", "<c/>", "application/x-chain+xml")
            .isEmpty());
    // The chain is now the target of two sources, the workbook and the sheet, so the removal has
    // to look through every relationship list and not just one.
    ASSERT_FALSE(package.addRelationship("xl/worksheets/sheet1.xml", "chain", "xl/calcChain.xml").isEmpty());
    // Gives the chain a relationships part of its own, which must vanish with it.
    ASSERT_FALSE(package.addRelationship("xl/calcChain.xml", "sheet", "xl/worksheets/sheet1.xml").isEmpty());
    // The target reads like the relative name of the chain, but it is external and so names no
    // part.
    ASSERT_FALSE(package.addExternalRelationship("xl/worksheets/sheet1.xml", "link", "calcChain.xml").isEmpty());

    ASSERT_TRUE(package.removePart("XL/calcChain.xml")) << package.errorString().toStdString();
    // Neither the chain nor "xl/_rels/calcChain.xml.rels" is left; the others keep their order.
    EXPECT_EQ(package.partNames(),
              QStringList({"[Content_Types].xml", "xl/workbook.xml", "_rels/.rels", "xl/worksheets/sheet1.xml",
                           "xl/_rels/workbook.xml.rels", "xl/worksheets/_rels/sheet1.xml.rels"}));
    EXPECT_FALSE(package.partData("[Content_Types].xml").contains("calcChain"));
    // The remaining relationship keeps its id; ids are not renumbered after a removal.
    EXPECT_EQ(package.relationships("xl/workbook.xml"),
              QList<Relationship>({{"rId1", "sheet", "worksheets/sheet1.xml", false}}));
    // An external link that happens to read like the part's name is not a relationship to it.
    EXPECT_EQ(package.relationships("xl/worksheets/sheet1.xml"),
              QList<Relationship>({{"rId2", "link", "calcChain.xml", true}}));

    EXPECT_EQ(reopened(package).partNames(), package.partNames());
    // A part that is already gone cannot be removed again, and the content-type list cannot be
    // removed at all.
    EXPECT_FALSE(package.removePart("xl/calcChain.xml"));
    EXPECT_FALSE(package.removePart("[Content_Types].xml"));
    EXPECT_TRUE(package.hasPart("[Content_Types].xml"));
}

// The package works from its type list and relationship parts itself, so it checks their content
// before it accepts a replacement.
TEST(PackageTest, ThePackagesOwnPartsStayWellFormed)
{
    Package package = document();
    // Kept to show at the end that none of the refused calls changed the list.
    const QByteArray types = package.partData("[Content_Types].xml");
    // XML that breaks off, a wrong root element, a document type with an entity, the wrong kind of
    // list for relationships, and no data at all.
    const struct {
        const char *part;
        QByteArray data;
    } refused[] = {
        {"[Content_Types].xml", "<Types"},
        {"[Content_Types].xml", "<Relationships/>"},
        {"[Content_Types].xml", "<!DOCTYPE Types [<!ENTITY e \"x\">]><Types>&e;</Types>"},
        {"word/_rels/document.xml.rels", "<Types/>"},
        {"word/_rels/document.xml.rels", ""},
    };
    for (const auto &c : refused) {
        const QByteArray before = package.partData(c.part);
        EXPECT_FALSE(package.replacePart(c.part, c.data)) << c.part << " " << c.data.constData();
        // The message has to name the part, so that the caller can tell which one was refused.
        EXPECT_TRUE(package.errorString().contains(c.part)) << package.errorString().toStdString();
        EXPECT_EQ(package.partData(c.part), before);
    }
    // A relationships part with a foreign root is not accepted as a new part either, and
    // replacePart does not create a part that is missing.
    EXPECT_FALSE(package.addPart("word/_rels/styles.xml.rels", "<a/>", ""));
    EXPECT_FALSE(package.replacePart("word/missing.xml", "<a/>"));
    EXPECT_EQ(package.partData("[Content_Types].xml"), types);
    // Any other part is bytes to the package.
    EXPECT_TRUE(package.replacePart("word/styles.xml", "not xml at all"));
    EXPECT_EQ(package.partData("word/styles.xml"), "not xml at all");
    pugi::xml_document doc;
    // The fault shows only when somebody asks for the part as XML, and the message then names it.
    EXPECT_FALSE(package.readXml("word/styles.xml", doc));
    EXPECT_TRUE(package.errorString().contains("word/styles.xml")) << package.errorString().toStdString();
}

TEST(PackageTest, AnEmptyPackageHasOnlyItsContentTypes)
{
    Package package;
    // The list exists from construction on, without a call to create it, and it is itself counted
    // as a part.
    EXPECT_EQ(package.partNames(), QStringList({"[Content_Types].xml"}));
    EXPECT_TRUE(package.relationships().isEmpty());
    // The type comes from the xml default, as the list has no entry for itself.
    EXPECT_EQ(package.contentType("[Content_Types].xml"), kXmlContentType);
    // Even this smallest package has to be a zip that can be opened again.
    Package again = reopened(package);
    EXPECT_EQ(again.partNames(), QStringList({"[Content_Types].xml"}));
}

} // namespace

// Large parts: a part just past a mebibyte, one of several mebibytes and noise that does not
// compress come back byte for byte, their checksums hold, compressible text is compressed, and
// a package saved twice is the same bytes.
TEST(PackageTest, LargePartsComeBackExactlyAndSaveToTheSameBytes)
{
    // 1048576 bytes.
    constexpr qsizetype kMiB = qsizetype(1) << 20;
    QByteArray rows;
    // Grows row by row until there are at least 3 MiB, enough for the longest cut below.
    for (int r = 1; rows.size() < 3 * kMiB; ++r)
        rows += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"A" + QByteArray::number(r) +
                "\" t=\"s\"><v>" + QByteArray::number(r % 977) + "</v></c></row>";
    // Sizes are 1048577 bytes, 3145728, 2621440 and one tiny part. The cuts may fall in the middle
    // of a tag, which does no harm because the package treats these parts as plain bytes.
    const struct {
        const char *part;
        QByteArray data;
    } parts[] = {
        {"xl/worksheets/sheet1.xml", rows.left(kMiB + 1)},
        {"xl/worksheets/sheet2.xml", rows.left(3 * kMiB)},
        {"xl/media/noise.bin", noise(kMiB * 5 / 2)},
        {"xl/small.xml", "<small/>"},
    };
    Package package;
    for (const auto &p : parts)
        ASSERT_TRUE(package.addPart(p.part, p.data, "application/xml")) << p.part;
    const QByteArray zip = saved(package);

    // Collected by name, so this comparison does not depend on the order of the entries.
    QMap<QString, QByteArray> read;
    for (const RawPart &part : unzip(zip))
        read.insert(QString::fromUtf8(part.name), part.data);
    Package again;
    ASSERT_TRUE(again.open(zip)) << again.errorString().toStdString();
    for (const auto &p : parts) {
        SCOPED_TRACE(p.part);
        // Compares inside EXPECT_TRUE, since EXPECT_EQ would print megabytes of data on a failure.
        // The trace above tells which part it was.
        EXPECT_TRUE(read.value(p.part) == p.data);
        EXPECT_TRUE(again.partData(p.part) == p.data);
    }

    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the buffer, which belongs to `zip` and has to outlive the
    // archive.
    zip_source_t *source = zip_source_buffer_create(zip.constData(), zip_uint64_t(zip.size()), 0, &error);
    // ZIP_CHECKCONS makes libzip run stricter consistency checks on the archive and refuse to open
    // it if they fail.
    zip_t *z = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    ASSERT_NE(z, nullptr);
    zip_stat_t st;
    ASSERT_EQ(zip_stat(z, "xl/worksheets/sheet2.xml", 0, &st), 0);
    EXPECT_EQ(st.comp_method, ZIP_CM_DEFLATE);
    // The repetitive rows must shrink to less than a quarter of their size, so a part that is
    // merely stored would fail.
    EXPECT_LT(st.comp_size * 4, st.size);
    // Closes the archive without writing and releases the source along with it.
    zip_discard(z);
    zip_error_fini(&error);

    // Saves the reopened package and not the first one, so order, types and compression must all
    // survive the reading.
    EXPECT_EQ(saved(again), zip);
}
