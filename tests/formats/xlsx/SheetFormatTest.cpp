/*
 * Tests the formats and settings around a sheet's cells: text formats, alignment, column widths,
 * protection, selection and page set-up. The usual path is to change a workbook in memory, save it
 * to bytes, then open the bytes again and ask the model, or look into the XML parts directly. Cell
 * formats are indices into a table shared by the workbook, so tests check that equal requests give
 * the same index. The xlsx schema fixes the order of a worksheet's children, and several tests
 * pass their names to a helper that accepts no other order.
 */
#include "formats/xlsx/CellText.h"
#include "formats/xlsx/Styles.h"
#include "formats/xlsx/Workbook.h"
#include "tests/formats/xlsx/XlsxFixtures.h"

#include <QCryptographicHash>
#include <gtest/gtest.h>

using namespace xlsx;
using namespace xlsxfixtures;

namespace {

const QString kSheet1 = QStringLiteral("xl/worksheets/sheet1.xml");

// The children of a worksheet in the order the schema's sequence gives them.
const QStringList kSchemaOrder = {
    "sheetPr", "dimension", "sheetViews", "sheetFormatPr", "cols", "sheetData", "sheetCalcPr", "sheetProtection",
    "protectedRanges", "scenarios", "autoFilter", "sortState", "dataConsolidate", "customSheetViews", "mergeCells",
    "phoneticPr", "conditionalFormatting", "dataValidations", "hyperlinks", "printOptions", "pageMargins", "pageSetup",
    "headerFooter", "rowBreaks", "colBreaks", "customProperties", "cellWatches", "ignoredErrors", "smartTags",
    "drawing", "legacyDrawing", "legacyDrawingHF", "drawingHF", "picture", "oleObjects", "controls",
    "webPublishItems", "tableParts", "extLst"};

// Asks each child to stand later in kSchemaOrder than the one before it: dimension at 1, sheetData
// at 5 and mergeCells at 14 pass. The comparison is strict, so a repeated element fails too. An
// unknown name ends the helper at once, as ASSERT returns from this function, but the calling test
// goes on.
void expectSchemaOrder(const QStringList &children)
{
    // Starts below 0 so that sheetPr, at index 0, can come first.
    qsizetype previous = -1;
    for (const QString &name : children) {
        const qsizetype at = kSchemaOrder.indexOf(name);
        ASSERT_GE(at, 0) << name.toStdString();
        EXPECT_GT(at, previous) << name.toStdString() << " out of order in " << children.join(' ').toStdString();
        previous = at;
    }
}

// The width expected for a text of so many units, cut down to a whole 256th. For 6 units, 47 / 7
// is about 6.714, times 256 about 1718.86, cut to 1718, which gives 6.7109375. Rounding would give
// 1719 and fail the comparison.
double widthFor(int units) { return std::trunc((units * 7.0 + 5.0) / 7.0 * 256.0) / 256.0; }

} // namespace

TEST(SheetFormat, TextFormatOnCellsAndWholeColumnsIsSharedAndKeepsTheRest)
{
    auto book = opened(workbookBytes(dataSheetSource()));
    Worksheet *sheet = book->sheet(1);
    // The data sheet's formats have the indices 0 to 2, so a derived one must be 3 or higher: it
    // is added to the table, as changing format 1 itself would alter other cells that use it.
    const int formatsBefore = 3;
    ASSERT_TRUE(sheet->setCellTextFormat(4, 1)); // xf 1 (border) + "@"
    ASSERT_TRUE(sheet->setCellTextFormat(4, 2)); // the same derived format again
    ASSERT_TRUE(sheet->setCellTextFormat(9, 9)); // a new cell from xf 0
    const int bordered = sheet->cellStyle(4, 1);
    EXPECT_EQ(sheet->cellStyle(4, 2), bordered);
    EXPECT_GE(bordered, formatsBefore);
    EXPECT_EQ(book->numberFormatId(bordered), kTextNumberFormat);
    EXPECT_EQ(book->numberFormatId(sheet->cellStyle(9, 9)), kTextNumberFormat);
    // Both are text formats, but one was derived from the bordered format and one from the
    // default, so they must stay apart.
    EXPECT_NE(sheet->cellStyle(9, 9), bordered);
    // A format that is text already gives its own index back, so repeated calls do not grow the
    // table. An index outside the table gives -1.
    EXPECT_EQ(book->textFormatStyle(bordered), bordered);
    EXPECT_EQ(book->textFormatStyle(99), -1);

    // Changes the column's definition and the cells already in it. A cell's own style goes before
    // the column's, so B5 has to be changed itself, while B30 has no cell and reads the column's
    // style.
    ASSERT_TRUE(sheet->setColumnTextFormat(2));
    EXPECT_EQ(book->numberFormatId(sheet->columnStyle(2)), kTextNumberFormat);
    EXPECT_EQ(book->numberFormatId(sheet->cellStyle(5, 2)), kTextNumberFormat); // existing cell
    EXPECT_EQ(book->numberFormatId(sheet->cellStyle(30, 2)), kTextNumberFormat); // empty cell, by column
    EXPECT_EQ(sheet->columnWidth(1), 12.0); // the split column range keeps its width
    EXPECT_EQ(sheet->columnWidth(2), 12.0);
    EXPECT_EQ(sheet->columnWidth(3), 12.0);
    EXPECT_EQ(sheet->cellValue(5, 2), QVariant(5.0)); // values are not touched

    const QByteArray bytes = saved(*book);
    auto again = opened(bytes);
    EXPECT_EQ(again->numberFormatId(again->sheet(1)->cellStyle(4, 1)), kTextNumberFormat);
    EXPECT_EQ(again->numberFormatId(again->sheet(1)->columnStyle(2)), kTextNumberFormat);
    const auto doc = xmlOf(bytes, kSheet1);
    QStringList cols;
    for (pugi::xml_node c : doc.root().child("cols").children("col"))
        cols << QStringLiteral("%1-%2").arg(c.attribute("min").value(), c.attribute("max").value());
    // Column 2 alone changed, so the definition that covered columns 1 to 3 had to become three.
    EXPECT_EQ(cols, (QStringList{"1-1", "2-2", "3-3"}));
    const auto styles = xmlOf(bytes, QStringLiteral("xl/styles.xml"));
    const pugi::xml_node xfs = styles.root().child("cellXfs");
    // The stated count has to follow the formats that were added.
    EXPECT_EQ(xfs.attribute("count").as_int(), int(std::distance(xfs.children("xf").begin(), xfs.children("xf").end())));
}

TEST(SheetFormat, ColumnsSplitOverSeveralListsAreFound)
{
    WorkbookSource source;
    // Columns 1 to 2 and 4 to 6 are defined in two separate lists, and column 3 in neither.
    source.sheets.append({QStringLiteral("列"),
                          "<cols><col min=\"1\" max=\"2\" width=\"5\" customWidth=\"1\"/></cols>"
                          "<cols><col min=\"4\" max=\"6\" width=\"30\" customWidth=\"1\"/></cols><sheetData/>",
                          {}});
    auto book = opened(workbookBytes(source));
    Worksheet *sheet = book->sheet(1);
    EXPECT_EQ(sheet->columnWidth(5), 30.0);
    // Column 5 lies inside the range 4 to 6, which has to be split so that 4 and 6 keep the width
    // 30. Column 3 falls into the gap between the lists and needs a definition of its own.
    ASSERT_TRUE(sheet->setColumnWidth(5, 8));
    ASSERT_TRUE(sheet->setColumnWidth(3, 9));
    auto again = opened(saved(*book));
    // Column 7 has no definition and reads as 0.
    const double expected[] = {5, 5, 9, 30, 8, 30, 0};
    for (int column = 1; column <= 7; ++column)
        EXPECT_EQ(again->sheet(1)->columnWidth(column), expected[column - 1]) << column;
}

TEST(SheetFormat, ColumnWidthsFitContentWithWideCharactersCountingDouble)
{
    Workbook book;
    book.createNew();
    Worksheet *sheet = book.sheet(1);
    // The longest text of a column decides, so column 1 counts 6 and not 2. Column 2 has 7 wide
    // characters for 14, column 3 has 4 wide and 3 narrow ones for 4 * 2 + 3 = 11, and the number
    // in column 4 counts the 6 characters of 1234.5.
    ASSERT_TRUE(sheet->setText(1, 1, QStringLiteral("abcdef")));
    ASSERT_TRUE(sheet->setText(2, 1, QStringLiteral("ab")));
    ASSERT_TRUE(sheet->setText(1, 2, QStringLiteral("中华人民共和国")));
    ASSERT_TRUE(sheet->setText(1, 3, QStringLiteral("ＡＢＣ，abc")));
    ASSERT_TRUE(sheet->setNumber(1, 4, 1234.5));
    ASSERT_TRUE(sheet->setText(1, 6, QStringLiteral("out of range")));
    ASSERT_TRUE(sheet->fitColumns(1, 5));
    EXPECT_DOUBLE_EQ(sheet->columnWidth(1), widthFor(6));
    EXPECT_DOUBLE_EQ(sheet->columnWidth(2), widthFor(14));
    EXPECT_DOUBLE_EQ(sheet->columnWidth(3), widthFor(11));
    EXPECT_DOUBLE_EQ(sheet->columnWidth(4), widthFor(6));
    EXPECT_EQ(sheet->columnWidth(5), 0.0); // empty: untouched
    EXPECT_EQ(sheet->columnWidth(6), 0.0); // outside the range
    // A width of 300 is refused and column 1 keeps its fitted width, as the saved value below
    // shows.
    EXPECT_FALSE(sheet->setColumnWidth(1, 300));
    const QByteArray bytes = saved(book);
    const auto doc = xmlOf(bytes, kSheet1);
    const pugi::xml_node col = doc.root().child("cols").child("col");
    EXPECT_TRUE(col.attribute("customWidth").as_bool());
    EXPECT_DOUBLE_EQ(col.attribute("width").as_double(), widthFor(6));
}

TEST(SheetFormat, NormalAlignmentReachesCellsWithoutTheirOwn)
{
    auto book = opened(workbookBytes(dataSheetSource()));
    // Sets the alignment once for the workbook. The formats are asked after a reload, so the
    // setting must have reached the file: 0 and 1 have no alignment of their own and read this
    // one.
    book->setNormalAlignment({QStringLiteral("center"), {}, false});
    EXPECT_EQ(book->normalAlignment().horizontal, QStringLiteral("center"));
    auto again = opened(saved(*book));
    EXPECT_EQ(again->normalAlignment().horizontal, QStringLiteral("center"));
    EXPECT_EQ(again->cellAlignment(0).horizontal, QStringLiteral("center"));
    EXPECT_EQ(again->cellAlignment(1).horizontal, QStringLiteral("center"));
    EXPECT_EQ(again->cellAlignment(2).horizontal, QStringLiteral("left")); // its own alignment stays

    // An empty field asks for no change: the horizontal centre still comes from the normal
    // alignment, while the top and the wrapping are added. The same request again gives the same
    // index and no second copy.
    const int wrapped = again->alignedStyle(1, {{}, QStringLiteral("top"), true});
    EXPECT_EQ(again->cellAlignment(wrapped), (CellAlignment{QStringLiteral("center"), QStringLiteral("top"), true}));
    EXPECT_EQ(again->alignedStyle(1, {{}, QStringLiteral("top"), true}), wrapped);
    ASSERT_TRUE(again->sheet(1)->setCellAlignment(2, 2, {QStringLiteral("right"), {}, false}));
    EXPECT_EQ(again->cellAlignment(again->sheet(1)->cellStyle(2, 2)).horizontal, QStringLiteral("right"));
}

TEST(SheetFormat, SelectionAndProtectionAreWrittenInSchemaOrder)
{
    auto book = opened(workbookBytes(dataSheetSource()));
    Worksheet *sheet = book->sheet(1);
    // The calls concern sheetViews, sheetProtection, cols, mergeCells and rowBreaks, in that
    // order. The schema wants cols before sheetProtection, so elements just put in one after the
    // other would fail.
    ASSERT_TRUE(sheet->setSelectedCell(1, 1));
    ASSERT_TRUE(sheet->protect({}));
    ASSERT_TRUE(sheet->setColumnWidth(5, 20));
    ASSERT_TRUE(sheet->mergeCells(CellArea{2, 1, 2, 2}));
    ASSERT_TRUE(sheet->addRowBreak(3));
    const QByteArray bytes = saved(*book);
    const QStringList children = rootChildren(bytes, kSheet1);
    expectSchemaOrder(children);
    EXPECT_TRUE(children.contains(QStringLiteral("sheetProtection")));

    auto again = opened(bytes);
    EXPECT_EQ(again->sheet(1)->selectedCell(), std::make_pair(1, 1));
    EXPECT_TRUE(again->sheet(1)->isProtected());
    const auto doc = xmlOf(bytes, kSheet1);
    const pugi::xml_node protection = doc.root().child("sheetProtection");
    // Protection without a password still sets the flags for the sheet, its objects and its
    // scenarios, and writes neither form of password attribute.
    EXPECT_TRUE(protection.attribute("sheet").as_bool());
    EXPECT_TRUE(protection.attribute("objects").as_bool());
    EXPECT_TRUE(protection.attribute("scenarios").as_bool());
    EXPECT_FALSE(protection.attribute("password"));
    EXPECT_FALSE(protection.attribute("hashValue"));
    // The active cell and the selected range are stored apart and have to agree.
    const pugi::xml_node selection = doc.root().child("sheetViews").child("sheetView").child("selection");
    EXPECT_STREQ(selection.attribute("activeCell").value(), "A1");
    EXPECT_STREQ(selection.attribute("sqref").value(), "A1");
}

TEST(SheetFormat, ElementsAreOrderedInANewSheetAndOneWrittenOutOfOrder)
{
    // A sheet written by a careless program: protection after the margins, breaks first.
    WorkbookSource source;
    source.sheets.append({QStringLiteral("乱序"),
                          "<rowBreaks count=\"1\" manualBreakCount=\"1\"><brk id=\"2\" max=\"16383\" man=\"1\"/></rowBreaks>"
                          "<sheetData/><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
                          "footer=\"0.3\"/><sheetProtection sheet=\"1\"/>",
                          {}});
    auto book = opened(workbookBytes(source));
    // After one edit the elements of this sheet must come out as sheetData, sheetProtection,
    // pageMargins and rowBreaks.
    ASSERT_TRUE(book->sheet(1)->setText(1, 1, QStringLiteral("x")));
    expectSchemaOrder(rootChildren(saved(*book), kSheet1));

    Workbook fresh;
    fresh.createNew();
    Worksheet *sheet = fresh.sheet(1);
    // The breaks, which belong near the end, are added first, and the columns and the selection
    // late. insertRows() comes last, when the sheet already has merges and breaks for it to move.
    ASSERT_TRUE(sheet->addRowBreak(5));
    ASSERT_TRUE(sheet->mergeCells(CellArea{1, 1, 1, 3}));
    ASSERT_TRUE(sheet->protect({QStringLiteral("12345678")}));
    ASSERT_TRUE(sheet->setColumnTextFormat(2));
    ASSERT_TRUE(sheet->setSelectedCell(3, 2));
    ASSERT_TRUE(sheet->insertRows(1));
    expectSchemaOrder(rootChildren(saved(fresh), kSheet1));
}

TEST(SheetFormat, PasswordsAreStoredOnlyAsHashes)
{
    // The legacy scheme reduces a password to 16 bits, written as four hex digits.
    EXPECT_EQ(legacyPasswordHash(QStringLiteral("password")), QStringLiteral("83AF"));
    EXPECT_EQ(legacyPasswordHash(QString()), QStringLiteral("CE4B"));

    Workbook book;
    book.createNew();
    Worksheet *sheet = book.sheet(1);
    // No hash is chosen here, so protect() stores the legacy form in the password attribute.
    ASSERT_TRUE(sheet->protect({QStringLiteral("password")}));
    QByteArray bytes = saved(book);
    const auto weak = xmlOf(bytes, kSheet1);
    EXPECT_STREQ(weak.root().child("sheetProtection").attribute("password").value(), "83AF");

    // The salt and the number of rounds are fixed, so that the test can work out the same hash on
    // its own further down.
    SheetProtection strong;
    strong.password = QStringLiteral("12345678");
    strong.hash = SheetProtection::Hash::Sha512;
    strong.salt = QByteArray(16, '\x5a');
    strong.spinCount = 1000;
    // Protecting again replaces the earlier protection, so the password attribute of the legacy
    // form must be gone afterwards.
    ASSERT_TRUE(sheet->protect(strong));
    bytes = saved(book);
    const auto doc = xmlOf(bytes, kSheet1);
    const pugi::xml_node p = doc.root().child("sheetProtection");
    EXPECT_STREQ(p.attribute("algorithmName").value(), "SHA-512");
    EXPECT_EQ(QByteArray::fromBase64(p.attribute("saltValue").value()), strong.salt);
    EXPECT_EQ(p.attribute("spinCount").as_int(), 1000);
    EXPECT_FALSE(p.attribute("password"));
    // The hash a reader computes from the password, the salt and the count.
    QByteArray h = QCryptographicHash::hash(strong.salt + QByteArray("1\0" "2\0" "3\0" "4\0" "5\0" "6\0" "7\0" "8\0", 16),
                                            QCryptographicHash::Sha512);
    // The first hash covers the salt and the password as UTF-16, low byte first. Its literal is in
    // pieces because \0 followed by a digit would be read as one octal escape, and the length 16
    // is given because the text would otherwise end at the first zero byte. Each round then hashes
    // the previous result with the round number, from 0, as four bytes.
    for (quint32 i = 0; i < 1000; ++i)
        h = QCryptographicHash::hash(h + QByteArray(reinterpret_cast<const char *>(&i), 4), QCryptographicHash::Sha512);
    EXPECT_EQ(QByteArray(p.attribute("hashValue").value()), h.toBase64());
    // Parts of the package can be compressed, and a search in its bytes alone would miss the
    // password there, so each part is unpacked and searched as well.
    EXPECT_FALSE(bytes.contains("12345678"));
    for (const RawPart &part : unzip(bytes))
        EXPECT_FALSE(part.data.contains("12345678")) << part.name.constData();

    // A random salt each time when none is given.
    strong.salt.clear();
    // The password and the count are the same both times, so a difference between the two sheet
    // parts comes from the salt and the hash made with it. The first save has to happen before the
    // second call replaces that salt.
    ASSERT_TRUE(sheet->protect(strong));
    const QByteArray first = saved(book);
    ASSERT_TRUE(sheet->protect(strong));
    EXPECT_NE(partOf(saved(book), kSheet1), partOf(first, kSheet1));

    // Removing the protection takes the whole element out of the sheet and does not just switch
    // off its flag.
    sheet->unprotect();
    EXPECT_FALSE(sheet->isProtected());
    EXPECT_FALSE(partOf(saved(book), kSheet1).contains("sheetProtection"));
}

TEST(SheetFormat, PageSetUpIsWrittenInSchemaOrderAndKeepsWhatItDoesNotSet)
{
    // Landscape and fitted, one page wide; 0 for the height leaves the number of pages down open.
    // The paper size is not given, which leaves the paper of a sheet as it is.
    const PageSetup oneWide{true, true, 1, 0};
    // A sheet with properties and a page set-up of its own (A4, a tab colour).
    WorkbookSource source;
    source.sheets.append({QStringLiteral("打印"),
                          "<sheetPr><tabColor rgb=\"FFFF0000\"/><outlinePr summaryBelow=\"0\"/></sheetPr><sheetData/>"
                          "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
                          "footer=\"0.3\"/><pageSetup paperSize=\"9\" orientation=\"portrait\"/>"
                          "<headerFooter><oddFooter>&amp;P</oddFooter></headerFooter>",
                          {}});
    auto book = opened(workbookBytes(source));
    // The sheet says nothing about fitting, so it reads as not fitted with 1 by 1 pages. The paper
    // size 9 in the XML reads as kPaperA4.
    EXPECT_EQ(book->sheet(1)->pageSetup(), (PageSetup{false, false, 1, 1, kPaperA4}));
    ASSERT_TRUE(book->sheet(1)->setPageSetup(oneWide));
    const QByteArray bytes = saved(*book);
    expectSchemaOrder(rootChildren(bytes, kSheet1));
    const auto doc = xmlOf(bytes, kSheet1);
    const pugi::xml_node root = doc.root();
    // The children of sheetPr have an order too: the new element goes behind the tab colour and
    // the outline settings, and both of those stay.
    QStringList properties;
    for (const pugi::xml_node &p : root.child("sheetPr").children())
        properties << QString::fromUtf8(p.name());
    EXPECT_EQ(properties, (QStringList{"tabColor", "outlinePr", "pageSetUpPr"})) << "pageSetUpPr comes last";
    // The fit is spread over two elements: the flag in sheetPr turns it on, while the page counts
    // stand in pageSetup.
    EXPECT_STREQ(root.child("sheetPr").child("pageSetUpPr").attribute("fitToPage").value(), "1");
    const pugi::xml_node page = root.child("pageSetup");
    EXPECT_STREQ(page.attribute("orientation").value(), "landscape");
    EXPECT_STREQ(page.attribute("fitToWidth").value(), "1");
    EXPECT_STREQ(page.attribute("fitToHeight").value(), "0");
    EXPECT_STREQ(page.attribute("paperSize").value(), "9") << "the paper stays";
    EXPECT_EQ(opened(bytes)->sheet(1)->pageSetup(), (PageSetup{true, true, 1, 0, kPaperA4}));

    // A new sheet has neither element yet.
    Workbook fresh;
    fresh.createNew();
    Worksheet *sheet = fresh.sheet(1);
    // A page count of -1 is refused with a message, whereas 0 is a valid value, as the next call
    // shows.
    EXPECT_FALSE(sheet->setPageSetup({true, true, -1, 0}));
    EXPECT_FALSE(sheet->errorString().isEmpty());
    EXPECT_FALSE(rootChildren(saved(fresh), kSheet1).contains(QStringLiteral("pageSetup")))
        << "a refusal changes nothing";
    // Here both elements have to be created: sheetPr before the children that the new sheet has,
    // and pageSetup ahead of the row break added next.
    ASSERT_TRUE(sheet->setPageSetup(oneWide));
    ASSERT_TRUE(sheet->addRowBreak(30));
    const QByteArray freshBytes = saved(fresh);
    const QStringList children = rootChildren(freshBytes, kSheet1);
    expectSchemaOrder(children);
    EXPECT_EQ(children.first(), QStringLiteral("sheetPr"));
    EXPECT_EQ(opened(freshBytes)->sheet(1)->pageSetup(), oneWide);
}
