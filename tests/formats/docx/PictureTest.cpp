/*
 * Checks how setBookmarkPicture puts an image in the place of a bookmark: the part and content
 * type it adds, the relationship to it, and the id and size of the drawing. Each case of the
 * parameterised suite builds a body around a bookmark, inserts an image, and reads the result from
 * the live document and again from a saved and reopened one. Two plain tests cover several
 * pictures in one document and bytes that are refused. Page measures are given in twips and
 * expected sizes in EMU, so the constants below convert between the two.
 */
#include "tests/formats/docx/DocxFixtures.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace fixtures;

namespace {

// An inch is 914400 EMU and 1440 twips, and 914400 / 1440 = 635.
constexpr qint64 kEmuPerTwip = 635;

// One insertion: the body with its bookmark and the image go in, the remaining fields are what
// must come out.
struct PictureCase {
    const char *label;
    QString body;
    QByteArray image;
    QString part;
    QString contentType;
    // The ratio of width to height follows the image's pixels in every case, so only one of the
    // two is set by a limit.
    qint64 width; // EMU
    qint64 height;
};

// gtest finds this by the argument's namespace and shows the label in place of a dump of the
// struct's bytes.
void PrintTo(const PictureCase &c, std::ostream *os) { *os << c.label; }

// The bookmark's cell is the second one, in the 2400 twip column. With an empty tcPr the cell
// states no width and only the grid column gives one. All three texts go into one arg call, so a
// percent sign inside the content is not taken for a placeholder.
QString photoCell(const QString &tcPr, const QString &content)
{
    return QStringLiteral("<w:tbl><w:tblGrid><w:gridCol w:w=\"2000\"/><w:gridCol w:w=\"2400\"/></w:tblGrid>"
                          "<w:tr><w:tc>%1</w:tc><w:tc><w:tcPr>%2</w:tcPr>%3</w:tc></w:tr></w:tbl>")
        .arg(p(r("照片：")), tcPr, content);
}

// A photo cell in the second column merged down over rows 1 to 3 (600, 600 and 700 twips
// high); row 4 (900 twips) does not belong to the merge, though its first cell carries a
// merge of its own column on.
QString mergedPhotoCell(const QString &tcPr, const QString &content)
{
    // `first` comes before the first cell's paragraph because cell properties must lead the cell;
    // `second` is the whole inside of the second cell.
    const auto row = [](int height, const QString &first, const QString &second) {
        return QStringLiteral("<w:tr><w:trPr><w:trHeight w:val=\"%1\" w:hRule=\"atLeast\"/></w:trPr>"
                              "<w:tc>%2%3</w:tc><w:tc>%4</w:tc></w:tr>")
            .arg(height)
            .arg(first, p(r("项目")), second);
    };
    // A vMerge without a value continues a merge just as "continue" does, so rows 2 and 3 use one
    // form each. Row 4 has its vMerge in the first column only, which must not lengthen the merge
    // in the second. The covered height is therefore 600 + 600 + 700 = 1900 twips.
    return QStringLiteral("<w:tbl><w:tblGrid><w:gridCol w:w=\"2000\"/><w:gridCol w:w=\"2400\"/></w:tblGrid>") +
           row(600, QString(),
               QStringLiteral("<w:tcPr><w:vMerge w:val=\"restart\"/>%1</w:tcPr>%2").arg(tcPr, content)) +
           row(600, QString(), QStringLiteral("<w:tcPr><w:vMerge/></w:tcPr><w:p/>")) +
           row(700, QString(), QStringLiteral("<w:tcPr><w:vMerge w:val=\"continue\"/></w:tcPr><w:p/>")) +
           row(900, QStringLiteral("<w:tcPr><w:vMerge/></w:tcPr>"), QStringLiteral("<w:p/>")) +
           QStringLiteral("</w:tbl>");
}

// The default cell margins are 108 twips on either side.
const qint64 kCellWidth = (2880 - 2 * 108) * kEmuPerTwip;
// For cells without a width of their own: 2400 - 216 = 2184 twips, or 1386840 EMU.
const qint64 kGridWidth = (2400 - 2 * 108) * kEmuPerTwip;

class PictureTest : public testing::TestWithParam<PictureCase> {};

// Looks at the package first, to see that the part is stored, typed and linked, and then at what
// the document reports about its pictures.
TEST_P(PictureTest, APictureReplacesTheBookmarkFittedToItsCell)
{
    const PictureCase &c = GetParam();
    // The cases name the bookmark "pic" while the insertion asks for "PIC", so the lookup has to
    // ignore letter case.
    auto document = openBody(c.body);
    ASSERT_TRUE(document->setBookmarkPicture(QStringLiteral("PIC"), c.image)) << document->errorString().toStdString();

    const ooxml::Package &package = document->package();
    ASSERT_TRUE(package.hasPart(c.part));
    EXPECT_EQ(package.partData(c.part), c.image) << "the bytes go in unchanged";
    EXPECT_EQ(package.contentType(c.part), c.contentType);
    // The extension is what follows the last dot of the part name: "word/media/image1.jpeg" needs
    // a Default for "jpeg".
    EXPECT_TRUE(package.partData("[Content_Types].xml")
                    .contains(QStringLiteral("<Default Extension=\"%1\" ContentType=\"%2\"/>")
                                  .arg(c.part.section('.', -1), c.contentType)
                                  .toUtf8()));
    // One relationship must have both the image type and this part as its target; a match of each
    // on different relationships does not count.
    bool related = false;
    for (const ooxml::Relationship &rel : package.relationships(kMainPart))
        related = related || (rel.type == kImageRelationship && package.targetPart(kMainPart, rel.id) == c.part);
    EXPECT_TRUE(related);

    const QList<docx::Picture> pictures = document->pictures(QStringLiteral("pic"));
    // An assertion that stops the test, since the lines below read element 0.
    ASSERT_EQ(pictures.size(), 1);
    EXPECT_EQ(pictures[0].part, c.part);
    EXPECT_EQ(pictures[0].data, c.image);
    // The tolerance of 2 EMU leaves room for rounding when the size is scaled.
    EXPECT_NEAR(pictures[0].widthEmu, c.width, 2);
    EXPECT_NEAR(pictures[0].heightEmu, c.height, 2);
    // Numbering goes on after kHeaderDrawingId, so the new drawing does not share that id.
    EXPECT_EQ(pictures[0].drawingId, kHeaderDrawingId + 1);
    EXPECT_EQ(document->bookmarkText(QStringLiteral("PIC")), QString()) << "the old content is gone";

    // A document that reads its own output back finds the same picture.
    const QList<docx::Picture> again = open(saved(*document))->pictures();
    ASSERT_EQ(again.size(), 1);
    EXPECT_EQ(again[0].data, c.image);
}

// The cell of 2880 twips leaves 2664 for the picture, 1691640 EMU; at 300 by 400 pixels the height
// is 4/3 of that, 2255520. With the row fixed at 1440 twips, a 100 by 200 picture would be too
// high at full width, so it becomes 1440 high and 720 wide. The merged cell gives 1900 less
// margins of 50 and 50, so 1800 high and 900 wide. In the body, 192 by 96 pixels come to 2 by 1
// inches, which is 96 pixels to the inch.
INSTANTIATE_TEST_SUITE_P(
    Cases, PictureTest,
    testing::Values(
        PictureCase{"JPEG in a cell of set width", photoCell("<w:tcW w:w=\"2880\" w:type=\"dxa\"/>",
                                                             p(start(3, "pic") + r("照片") + end(3))),
                    jpeg(300, 400), "word/media/image1.jpeg", "image/jpeg", kCellWidth, kCellWidth * 4 / 3},
        PictureCase{"PNG in a cell as wide as its grid column, scaled up",
                    photoCell("", p(start(3, "pic") + end(3))), png(60, 30, 300), "word/media/image1.png",
                    "image/png", kGridWidth, kGridWidth / 2},
        PictureCase{"a set row height bounds the height",
                    "<w:tbl><w:tr><w:trPr><w:trHeight w:val=\"1440\" w:hRule=\"exact\"/></w:trPr><w:tc><w:tcPr>"
                    "<w:tcW w:w=\"2880\" w:type=\"dxa\"/></w:tcPr>" +
                        p(start(3, "pic") + end(3)) + "</w:tc></w:tr></w:tbl>",
                    png(100, 200), "word/media/image1.png", "image/png", 1440 * kEmuPerTwip / 2, 1440 * kEmuPerTwip},
        PictureCase{"a cell merged downwards: the rows it covers bound the height",
                    mergedPhotoCell("<w:tcMar><w:top w:w=\"50\" w:type=\"dxa\"/><w:bottom w:w=\"50\" "
                                    "w:type=\"dxa\"/></w:tcMar>",
                                    p(start(3, "pic") + r("照片") + end(3))),
                    png(100, 200), "word/media/image1.png", "image/png", 900 * kEmuPerTwip, 1800 * kEmuPerTwip},
        PictureCase{"a cell merged downwards: a wide picture takes the width",
                    mergedPhotoCell("", p(start(3, "pic") + end(3))), jpeg(200, 100), "word/media/image1.jpeg",
                    "image/jpeg", kGridWidth, kGridWidth / 2},
        PictureCase{"in the body at its own size", p(start(3, "pic") + end(3)), png(192, 96), "word/media/image1.png",
                    "image/png", 2 * 914400, 914400},
        PictureCase{"in the body no wider than the page's text", p(start(3, "pic") + end(3)), jpeg(1600, 800),
                    "word/media/image1.jpeg", "image/jpeg", kPageTextTwips * kEmuPerTwip,
                    kPageTextTwips * kEmuPerTwip / 2}));

TEST(PictureTest, EachPictureGetsItsOwnPartAndDrawingId)
{
    auto document = openBody(p(start(1, "one") + end(1)) + p(start(2, "two") + end(2)) + p(start(3, "three") + end(3)));
    ASSERT_TRUE(document->setBookmarkPicture(QStringLiteral("one"), png(10, 10)));
    ASSERT_TRUE(document->setBookmarkPicture(QStringLiteral("two"), png(20, 10)));
    ASSERT_TRUE(document->setBookmarkPicture(QStringLiteral("three"), jpeg(10, 20)));
    const QList<docx::Picture> pictures = open(saved(*document))->pictures();
    ASSERT_EQ(pictures.size(), 3);
    // Sets drop repeated values, so a size of 3 proves that the three ids differ.
    QSet<quint32> ids;
    QSet<QString> parts;
    for (const docx::Picture &picture : pictures) {
        ids << picture.drawingId;
        parts << picture.part;
        EXPECT_GT(picture.drawingId, kHeaderDrawingId);
    }
    EXPECT_EQ(ids.size(), 3);
    EXPECT_EQ(parts, (QSet<QString>{"word/media/image1.png", "word/media/image2.png", "word/media/image1.jpeg"}));
}

// A refused image must leave the document as it was: no new part, no changed part and the
// bookmark's text still in place.
TEST(PictureTest, BytesThatAreNoJpegOrPngChangeNothing)
{
    // The first half still begins like a PNG, so a look at the leading bytes alone would accept
    // it.
    QByteArray truncated = png(50, 50);
    truncated.truncate(truncated.size() / 2);
    // The length is passed because the data holds zero bytes, at which a QByteArray made from a
    // plain C string would end.
    QByteArray gif("GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff!\xf9\x04\x01\x00\x00\x00\x00,"
                   "\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02D\x01\x00;",
                   43);
    for (const QByteArray &bytes : {QByteArray("just text, not a picture"), QByteArray(), truncated, gif}) {
        auto document = openBody(p(start(1, "pic") + r("照片") + end(1)));
        // Held as a value and not as a reference, so that there is an earlier state to compare
        // with after the call.
        const ooxml::Package before = document->package();
        EXPECT_FALSE(document->setBookmarkPicture(QStringLiteral("pic"), bytes));
        EXPECT_FALSE(document->errorString().isEmpty());
        const ooxml::Package &after = document->package();
        // The names are compared first, which catches an added media part; the loop then needs to
        // go through one list only.
        ASSERT_EQ(after.partNames(), before.partNames());
        for (const QString &part : before.partNames())
            EXPECT_EQ(after.partData(part), before.partData(part)) << part.toStdString();
        EXPECT_EQ(document->bookmarkText(QStringLiteral("pic")), QStringLiteral("照片"));
    }
}

} // namespace
