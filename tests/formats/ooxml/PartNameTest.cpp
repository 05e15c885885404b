/*
 * Checks the naming rules that tie a package's parts together, using tables of plain strings and
 * no package at all. One test decides which names are acceptable, and the next maps a part to its
 * relationships part and back. The last two turn a relationship target into a part name and a part
 * name into a target. Both mappings are run in the two directions, so a change to one function has
 * to keep its inverse in step.
 */
#include "formats/ooxml/PartName.h"
#include "tests/formats/ooxml/OoxmlFixtures.h"

#include <gtest/gtest.h>

using namespace ooxml;

namespace {

TEST(PartNameTest, NamesThatCouldLeaveTheirPlaceAreRefused)
{
    const struct {
        QString name;
        bool valid;
    } cases[] = {
        {"word/document.xml", true},
        {"[Content_Types].xml", true},
        {"_rels/.rels", true},
        {"word/media/图片 1.png", true},
        {"", false},
        {"../evil.xml", false},
        {"word/../../evil.xml", false},
        {"word/./document.xml", false},
        {"word//document.xml", false},
        {"/word/document.xml", false},
        {"word\\document.xml", false},
        {"..\\evil.xml", false},
        {"C:/evil.xml", false},
        {"c:evil.xml", false},
        {"word/", false},
        {QStringLiteral("word/a\nb.xml"), false},
        {QStringLiteral("word/a") + QChar(0x7f) + QStringLiteral(".xml"), false},
    };
    // An empty problem text means the name is acceptable, so the expected flag is compared with
    // emptiness and the wording stays free to change.
    for (const auto &c : cases)
        EXPECT_EQ(partNameProblem(c.name).isEmpty(), c.valid) << c.name.toStdString();
}

TEST(PartNameTest, RelationshipsPartsBelongToTheirSource)
{
    // The name is split at its last slash: "xl/worksheets/sheet1.xml" gives the folder
    // "xl/worksheets" and the file "sheet1.xml", with "_rels" put between them and ".rels" added.
    // An empty source stands for the package itself, which leaves "_rels/.rels".
    const struct {
        QString source;
        QString relationshipsPart;
    } cases[] = {
        {"", "_rels/.rels"},
        {"word/document.xml", "word/_rels/document.xml.rels"},
        {"xl/worksheets/sheet1.xml", "xl/worksheets/_rels/sheet1.xml.rels"},
        {"top.xml", "_rels/top.xml.rels"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(relationshipsPartName(c.source), c.relationshipsPart);
        EXPECT_TRUE(isRelationshipsPart(c.relationshipsPart)) << c.relationshipsPart.toStdString();
        EXPECT_EQ(relationshipsSource(c.relationshipsPart), c.source);
    }
    // Near misses: the folder must be exactly "_rels", not "rels" or "x_rels", and the name must
    // also end in ".rels".
    for (const QString notRels : {"word/document.xml", "word/rels/a.rels", "word/x_rels/a.rels", "_rels/a.xml"})
        EXPECT_FALSE(isRelationshipsPart(notRels)) << notRels.toStdString();
    EXPECT_TRUE(isRelationshipsPart("Word/_RELS/Document.xml.RELS"));
}

TEST(PartNameTest, TargetsResolveAgainstTheSourceFolder)
{
    // Targets start from the folder of the source: from "xl/worksheets", ".." leads to "xl" and so
    // to "xl/drawings/drawing1.xml". A leading slash starts at the root instead. From "word", a
    // second ".." would climb above the root, so the result is empty.
    const struct {
        QString source;
        QString target;
        QString part; // empty: the target names no part of the package
    } cases[] = {
        {"", "word/document.xml", "word/document.xml"},
        {"word/document.xml", "media/image1.png", "word/media/image1.png"},
        {"word/document.xml", "./media/image1.png", "word/media/image1.png"},
        {"xl/worksheets/sheet1.xml", "../drawings/drawing1.xml", "xl/drawings/drawing1.xml"},
        {"xl/workbook.xml", "/xl/styles.xml", "xl/styles.xml"},
        {"", "/docProps/core.xml", "docProps/core.xml"},
        {"word/document.xml", "../../etc/passwd", ""},
        {"", "../outside.xml", ""},
        {"word/document.xml", "media\\image1.png", ""},
        {"word/document.xml", "media//image1.png", ""},
        {"word/document.xml", "", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(resolveTarget(c.source, c.target), c.part)
            << c.source.toStdString() << " -> " << c.target.toStdString();
}

TEST(PartNameTest, RelativeTargetsResolveBackToTheirPart)
{
    // Folders in common are dropped and each source folder left over becomes "..". For "a/b/c.xml"
    // and "a/b.xml" only "a" is shared, because "b" is a folder in one and part of a file name in
    // the other.
    const struct {
        QString source;
        QString part;
        QString target;
    } cases[] = {
        {"", "word/document.xml", "word/document.xml"},
        {"word/document.xml", "word/media/image1.png", "media/image1.png"},
        {"word/document.xml", "word/styles.xml", "styles.xml"},
        {"xl/worksheets/sheet1.xml", "xl/drawings/drawing1.xml", "../drawings/drawing1.xml"},
        {"xl/worksheets/sheet1.xml", "docProps/app.xml", "../../docProps/app.xml"},
        {"a/b/c.xml", "a/b.xml", "../b.xml"},
        {"Word/document.xml", "word/media/x.png", "media/x.png"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(relativeTarget(c.source, c.part), c.target)
            << c.source.toStdString() << " -> " << c.part.toStdString();
        // Keys are compared, not names, because the last case resolves to "Word/media/x.png" while
        // the part is spelled "word/media/x.png".
        EXPECT_EQ(partKey(resolveTarget(c.source, c.target)), partKey(c.part));
    }
}

} // namespace
