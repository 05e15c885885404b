/*
 * Checks that calls which cannot be carried out return false and leave the open workbook as it
 * was. Small helpers add a formula, a table or a drawing to the common data sheet, and the tests
 * save the workbook before and after the refused calls to compare its parts byte for byte. Other
 * tests feed in damaged or foreign files, tight package limits and arguments out of range.
 */
#include "formats/xlsx/Workbook.h"
#include "tests/formats/xlsx/XlsxFixtures.h"

#include <QBuffer>
#include <gtest/gtest.h>

using namespace xlsx;
using namespace xlsxfixtures;

namespace {

const QString kSheet1 = QStringLiteral("xl/worksheets/sheet1.xml");
// Relationship types are built from this prefix, a slash and the kind, so "table" gives a type
// ending in "relationships/table".
const char kRels[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// The data sheet with a formula in C6.
WorkbookSource withFormula()
{
    WorkbookSource source = dataSheetSource();
    // The replacement matches the fixture's cell literally. If C6 were written differently there,
    // nothing would be replaced, the sheet would hold no formula and the refusals expected below
    // would not come.
    source.sheets[0].body.replace("<c r=\"C6\" t=\"b\"><v>0</v></c>", "<c r=\"C6\"><f>B4+B5</f><v>9</v></c>");
    return source;
}

// The data sheet with a part of its own under xl/: the sheet's element that refers to it,
// their relationship, the part and its content type.
WorkbookSource withSheetPart(const QByteArray &element, const QByteArray &id, const QByteArray &kind,
                             const QByteArray &part, const QByteArray &xml, const QString &contentType)
{
    // The id must equal the r:id inside the element, as that alone ties the two together. The
    // part's path is given below xl/ and is used in three forms: "../tables/table1.xml" as seen
    // from the sheet, "xl/tables/table1.xml" in the archive and "/xl/tables/table1.xml" among the
    // content types.
    WorkbookSource source = dataSheetSource();
    source.sheets[0].body += element;
    source.sheets[0].relationships +=
        "<Relationship Id=\"" + id + "\" Type=\"" + QByteArray(kRels) + "/" + kind + "\" Target=\"../" + part + "\"/>";
    source.extraParts.append(RawPart{"xl/" + part, xml});
    source.extraOverrides.append(std::pair<QString, QString>{"/xl/" + QString::fromUtf8(part), contentType});
    return source;
}

// The data sheet with a table over A4:C6.
WorkbookSource withTable()
{
    return withSheetPart(
        "<tableParts count=\"1\"><tablePart r:id=\"rIdTable\"/></tableParts>", "rIdTable", "table", "tables/table1.xml",
        "<table xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" id=\"1\" name=\"T\" "
        "displayName=\"T\" ref=\"A4:C6\"><tableColumns count=\"3\"><tableColumn id=\"1\" name=\"a\"/>"
        "<tableColumn id=\"2\" name=\"b\"/><tableColumn id=\"3\" name=\"c\"/></tableColumns></table>",
        "application/vnd.openxmlformats-officedocument.spreadsheetml.table+xml");
}

// The data sheet with a picture anchored from row 9 (0-based 8) to row 12.
WorkbookSource withDrawing()
{
    return withSheetPart(
        "<drawing r:id=\"rIdDrawing\"/>", "rIdDrawing", "drawing", "drawings/drawing1.xml",
        "<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\">"
        "<xdr:twoCellAnchor><xdr:from><xdr:col>0</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>8</xdr:row>"
        "<xdr:rowOff>0</xdr:rowOff></xdr:from><xdr:to><xdr:col>2</xdr:col><xdr:colOff>0</xdr:colOff>"
        "<xdr:row>11</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:to><xdr:clientData/></xdr:twoCellAnchor></xdr:wsDr>",
        "application/vnd.openxmlformats-officedocument.drawing+xml");
}

} // namespace

// Each refused row operation names the reason and leaves the sheet exactly as it was.
TEST(Refusal, RowOperationsAtOrAboveAFormulaTableOrDrawing)
{
    // The limit is the last row that the object takes up: the table ends in row 6, so row 6 is
    // refused and row 7 allowed. The drawing's lower anchor is 11 counted from 0, which is row 12,
    // so 13 is the first free row.
    const struct {
        const char *what;
        WorkbookSource source;
        int refusedFrom; // an operation at this row or above is refused
        int allowedAt;   // one at this row is allowed
        const char *reason;
    } cases[] = {
        {"formula", withFormula(), 6, 7, "公式"},
        {"table", withTable(), 6, 7, "表格"},
        {"drawing", withDrawing(), 12, 13, "图形"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        auto book = opened(workbookBytes(c.source));
        Worksheet *sheet = book->sheet(1);
        // The baseline is a saved copy and not the source bytes, so differences that come from
        // saving alone do not count as changes.
        const QByteArray before = partOf(saved(*book), kSheet1);
        const QByteArray namesBefore = partOf(saved(*book), QStringLiteral("xl/workbook.xml"));
        // Row 1 lies well above the object and the other row is its last one, so both ends of the
        // refused range are tried.
        for (int row : {1, c.refusedFrom}) {
            EXPECT_FALSE(sheet->insertRows(row));
            EXPECT_TRUE(sheet->errorString().contains(QString::fromUtf8(c.reason)))
                << sheet->errorString().toStdString();
            EXPECT_FALSE(sheet->deleteRows(row, row));
        }
        const QByteArray after = saved(*book);
        EXPECT_EQ(partOf(after, kSheet1), before);
        EXPECT_EQ(partOf(after, QStringLiteral("xl/workbook.xml")), namesBefore);
        // The same sheet must still take valid operations after the refusals.
        EXPECT_TRUE(sheet->insertRows(c.allowedAt)) << sheet->errorString().toStdString();
        EXPECT_TRUE(sheet->deleteRows(c.allowedAt, c.allowedAt + 1)) << sheet->errorString().toStdString();
    }
}

TEST(Refusal, CopyingAFormulaRow)
{
    auto book = opened(workbookBytes(withFormula()));
    // The formula sits in C6, so the call that takes in row 6 fails. Rows 4 and 5 are only read by
    // it, through B4+B5, and may be copied.
    EXPECT_FALSE(book->sheet(1)->copyRows(5, 6));
    EXPECT_TRUE(book->sheet(1)->copyRows(4, 5));
}

TEST(Refusal, FilesThatAreNoWorkbook)
{
    // These two packages are sound archives with one flaw each: one lacks its main part, the other
    // has a sheet whose XML loses its last 20 bytes and so its closing tag.
    QList<RawPart> noWorkbook = workbookParts(dataSheetSource());
    noWorkbook.removeIf([](const RawPart &p) { return p.name == "xl/workbook.xml"; });
    QList<RawPart> brokenSheet = workbookParts(dataSheetSource());
    for (RawPart &p : brokenSheet)
        if (p.name == "xl/worksheets/sheet1.xml")
            p.data.chop(20);
    // A complete small package whose main part is a text document, so the refusal has to come from
    // the kind of content and not from a broken archive.
    const QByteArray document =
        zipOf({{"[Content_Types].xml",
                "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                "<Override PartName=\"/word/document.xml\" "
                "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
                "</Types>"},
               {"_rels/.rels",
                "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                "officeDocument\" Target=\"word/document.xml\"/></Relationships>"},
               {"word/document.xml", "<w:document xmlns:w=\"urn:w\"/>"}});
    QByteArray truncated = workbookBytes(dataSheetSource());
    // A zip archive keeps its directory at the end, so the first half alone has none.
    truncated.chop(truncated.size() / 2);
    const struct {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},     {"text", QByteArray("name,number\n甲,1\n")}, {"truncated zip", truncated},
        {"word document", document}, {"no workbook part", zipOf(noWorkbook)},     {"damaged sheet", zipOf(brokenSheet)},
    };
    for (const auto &c : cases) {
        Workbook book;
        // Each case starts from a workbook that holds a value, to show that a failed open does not
        // replace it.
        book.createNew();
        ASSERT_TRUE(book.sheet(1)->setText(1, 1, QStringLiteral("保留")));
        EXPECT_FALSE(book.open(c.bytes)) << c.what;
        EXPECT_FALSE(book.errorString().isEmpty()) << c.what;
        // The workbook open before stays open and unchanged.
        ASSERT_EQ(book.sheetCount(), 1) << c.what;
        EXPECT_EQ(book.sheet(1)->cellValue(1, 1), QVariant(QStringLiteral("保留"))) << c.what;
    }
    // With nothing open before, a failed open must leave the workbook closed.
    Workbook book;
    EXPECT_FALSE(book.open(document));
    EXPECT_TRUE(book.errorString().contains(QStringLiteral("不是工作簿"))) << book.errorString().toStdString();
    EXPECT_FALSE(book.isOpen());
    // The buffer is never opened, so there is nothing to read from.
    QBuffer closed;
    EXPECT_FALSE(book.open(&closed));
}

TEST(Refusal, WorkbooksBeyondThePackageCaps)
{
    Workbook book;
    ooxml::PackageLimits limits;
    // The fixture has more parts than this, so opening fails on the count. The same bytes open
    // below once the default limits are back, which shows that the failure leaves the object
    // usable.
    limits.maxParts = 5;
    book.setLimits(limits);
    EXPECT_FALSE(book.open(workbookBytes(dataSheetSource())));
    EXPECT_FALSE(book.errorString().isEmpty());
    EXPECT_FALSE(book.isOpen());
    book.setLimits({});
    EXPECT_TRUE(book.open(workbookBytes(dataSheetSource()))) << book.errorString().toStdString();
}

TEST(Refusal, OutOfRangeOperationsChangeNothing)
{
    auto book = opened(workbookBytes(dataSheetSource()));
    Worksheet *sheet = book->sheet(1);
    const QByteArray before = partOf(saved(*book), kSheet1);
    EXPECT_FALSE(sheet->setText(0, 1, QStringLiteral("x")));
    EXPECT_FALSE(sheet->setText(1, kMaxColumns + 1, QStringLiteral("x")));
    EXPECT_FALSE(sheet->setNumber(kMaxRows + 1, 1, 1));
    EXPECT_FALSE(sheet->insertRows(0));
    // The last row comes before the first.
    EXPECT_FALSE(sheet->deleteRows(5, 4));
    EXPECT_FALSE(sheet->copyRows(0, 2));
    EXPECT_FALSE(sheet->setCellStyle(1, 1, 99));
    // Zero columns are the form for whole rows, which cannot be merged here.
    EXPECT_FALSE(sheet->mergeCells(CellArea{1, 0, 3, 0}));
    // One comparison covers all the refused calls above.
    EXPECT_EQ(partOf(saved(*book), kSheet1), before);
    // Rows pushed past the last row of a sheet.
    ASSERT_TRUE(sheet->setText(kMaxRows, 1, QStringLiteral("末行")));
    // One more row would push the text in the last row off the sheet, so the call is refused and
    // the text stays.
    EXPECT_FALSE(sheet->insertRows(10));
    EXPECT_EQ(sheet->cellValue(kMaxRows, 1), QVariant(QStringLiteral("末行")));
    // A workbook neither created nor opened has no sheets, and saving it fails before a byte is
    // written.
    Workbook none;
    EXPECT_EQ(none.sheet(1), nullptr);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    EXPECT_FALSE(none.save(&out));
    EXPECT_TRUE(out.data().isEmpty());
}
