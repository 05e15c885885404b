/*
 * Checks that inserting, deleting, copying and pasting rows keep the rest of a worksheet in step:
 * cells, formats, heights, merges, page breaks, defined names and the XML itself. The fixture
 * tests edit one in-memory workbook and then mostly save it and open the bytes as a second one, so
 * that they judge what was written. The later tests build their own books, first for finding cells
 * in rows with gaps, then for inserted rows, whose plain form is compared with the XML form after
 * the same steps. Rows and columns count from 1.
 */
#include "formats/xlsx/Workbook.h"
#include "tests/formats/xlsx/XlsxFixtures.h"

#include <functional>
#include <gtest/gtest.h>
#include <optional>

using namespace xlsx;
using namespace xlsxfixtures;

namespace {

const QString kSheet1 = QStringLiteral("xl/worksheets/sheet1.xml");

// Takes the used range from the saved sheet part. pugixml hands back empty nodes and values for
// what is absent, so a part without the element gives an empty string and a failed comparison, not
// a crash.
QString dimensionOf(const QByteArray &bytes)
{
    const auto doc = xmlOf(bytes, kSheet1);
    return QString::fromUtf8(doc.root().child("dimension").attribute("ref").value());
}

// Holds two workbooks: book, which the tests edit through sheet, and again, made from the last
// save. Saving does not end the editing, so a test can go on with sheet after reread() and call it
// a second time.
class RowOperations : public ::testing::Test {
protected:
    void SetUp() override
    {
        book = opened(workbookBytes(dataSheetSource()));
        sheet = book->sheet(1);
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so the tests can
        // use sheet without checking it.
        ASSERT_NE(sheet, nullptr);
    }
    // The sheet saved and opened again, so that every check reads what was written.
    Worksheet *reread()
    {
        // The bytes are kept so that a test can also look into the XML of the same save. Replacing
        // again destroys the workbook of the previous call, so a pointer returned earlier must not
        // be used after a new one.
        bytes = saved(*book);
        again = opened(bytes);
        return again->sheet(1);
    }

    std::unique_ptr<Workbook> book;
    Worksheet *sheet = nullptr;
    QByteArray bytes;
    std::unique_ptr<Workbook> again;
};

} // namespace

// One row inserted before row 5 moves the old rows 5, 6 and 7 to 6, 7 and 8 and leaves row 4
// alone. The footer's merge follows it to row 8.
TEST_F(RowOperations, InsertShiftsCellsMergesBreaksAndNames)
{
    ASSERT_TRUE(sheet->insertRows(5)) << sheet->errorString().toStdString();
    Worksheet *s = reread();
    EXPECT_EQ(s->cellValue(4, 1), QVariant(QStringLiteral("甲")));
    EXPECT_FALSE(s->cellValue(5, 1).isValid());
    EXPECT_FALSE(s->cellValue(5, 2).isValid());
    EXPECT_EQ(s->cellValue(6, 1), QVariant(QStringLiteral("乙")));
    EXPECT_EQ(s->cellValue(7, 2), QVariant(6.5));
    EXPECT_EQ(s->cellValue(8, 1), QVariant(QStringLiteral("合计")));
    EXPECT_EQ(s->mergedAreas(), QList<CellArea>{(CellArea{8, 1, 8, 3})});
    // A break is reported as the row that starts the new page, so it moves with the footer from 7
    // to 8.
    EXPECT_EQ(s->rowBreaks(), QList<int>{8});
    EXPECT_EQ(dimensionOf(bytes), QStringLiteral("A1:C8"));
    // The titles in rows 1 to 3 end above the insertion and stay. The print area and the amounts,
    // ending at rows 7 and 6, reach over it and grow to 8 and 7.
    EXPECT_EQ(again->definedName(QStringLiteral("_xlnm.Print_Titles"), 1), QStringLiteral("数据!$1:$3"));
    EXPECT_EQ(again->definedName(QStringLiteral("_xlnm.Print_Area"), 1), QStringLiteral("数据!$A$1:$C$8"));
    EXPECT_EQ(again->definedName(QStringLiteral("金额")), QStringLiteral("数据!$B$4:$B$7"));
    // This name points at another sheet, where nothing was inserted, so its row 5 must not move.
    EXPECT_EQ(again->definedName(QStringLiteral("别处")), QStringLiteral("其他!$A$5"));
    EXPECT_EQ(again->sheet(2)->cellValue(5, 1), QVariant(55.0));
    // Row references stay in step with their rows.
    const auto doc = xmlOf(bytes, kSheet1);
    // A shift has to rewrite the number of the row and the reference of each cell in it: B5 moved
    // down must read B6 inside row 6.
    for (pugi::xml_node row : doc.root().child("sheetData").children("row"))
        for (pugi::xml_node c : row.children("c"))
            EXPECT_TRUE(QByteArray(c.attribute("r").value()).endsWith(row.attribute("r").value()));
}

TEST_F(RowOperations, InsertedRowTakesFormatsAndHeightOfTheRowAbove)
{
    ASSERT_TRUE(sheet->insertRows(5, 2));
    Worksheet *s = reread();
    // Both new rows copy row 4: its height 20, its row style 2 and the cell styles 1, 1 and 2 of A
    // to C, but not its values.
    for (int row : {5, 6}) {
        EXPECT_EQ(s->rowHeight(row), 20.0) << row;
        EXPECT_EQ(s->rowStyle(row), 2) << row;
        EXPECT_EQ(s->cellStyle(row, 1), 1) << row;
        EXPECT_EQ(s->cellStyle(row, 2), 1) << row;
        EXPECT_EQ(s->cellStyle(row, 3), 2) << row;
        EXPECT_FALSE(s->cellValue(row, 1).isValid());
    }
    EXPECT_EQ(s->cellValue(7, 1), QVariant(QStringLiteral("乙")));
    EXPECT_EQ(s->rowHeight(7), 0.0);
    // Inserting below a plain row adds plain rows.
    ASSERT_TRUE(again->sheet(1)->insertRows(8));
    // Row 7 has no row style, so the new row has none either. That reads as -1, while a cell
    // without a style reads as format 0.
    EXPECT_EQ(again->sheet(1)->rowStyle(8), -1);
    EXPECT_EQ(again->sheet(1)->cellStyle(8, 1), 0);
}

// Two deletions run on the same sheet, so the second starts from the rows as the first left them.
// Rows are given as first and last, both included.
TEST_F(RowOperations, DeleteShiftsUpDropsInnerMergesAndShrinksNames)
{
    // Content is added below the footer so that there is something to cut and to shift. Deleting 8
    // to 9 moves row 10 to 8, row 12 to 10 and the break at 11 to 9.
    ASSERT_TRUE(sheet->mergeCells(CellArea{9, 1, 10, 2}));
    ASSERT_TRUE(sheet->setText(10, 1, QStringLiteral("第十行")));
    ASSERT_TRUE(sheet->setText(12, 1, QStringLiteral("第十二行")));
    ASSERT_TRUE(sheet->addRowBreak(11));
    ASSERT_TRUE(sheet->deleteRows(8, 9));
    Worksheet *s = reread();
    EXPECT_EQ(s->cellValue(8, 1), QVariant(QStringLiteral("第十行")));
    EXPECT_EQ(s->cellValue(10, 1), QVariant(QStringLiteral("第十二行")));
    EXPECT_EQ(s->cellValue(7, 1), QVariant(QStringLiteral("合计")));
    // A9:B10 lost row 9 and is a single row now: A8:B8.
    EXPECT_EQ(s->mergedAreas(), (QList<CellArea>{CellArea{7, 1, 7, 3}, CellArea{8, 1, 8, 2}}));
    EXPECT_EQ(s->rowBreaks(), (QList<int>{7, 9}));

    // Now the footer goes together with its merge A7:C7, and what lay below moves up three rows:
    // the merge A8:B8 becomes A5:B5 and the break at 9 becomes 6.
    ASSERT_TRUE(sheet->deleteRows(5, 7));
    Worksheet *t = reread();
    EXPECT_EQ(t->cellValue(4, 1), QVariant(QStringLiteral("甲")));
    EXPECT_EQ(t->cellValue(5, 1), QVariant(QStringLiteral("第十行")));
    EXPECT_EQ(t->mergedAreas(), QList<CellArea>{(CellArea{5, 1, 5, 2})});
    EXPECT_EQ(t->rowBreaks(), QList<int>{6}); // the break above the deleted footer went with it
    // Ranges shrink by the deleted rows they cover. The print area loses rows 5 to 7 and ends at
    // 4; the amounts B4:B6 keep row 4 alone and are still written with both ends.
    EXPECT_EQ(again->definedName(QStringLiteral("_xlnm.Print_Area"), 1), QStringLiteral("数据!$A$1:$C$4"));
    EXPECT_EQ(again->definedName(QStringLiteral("金额")), QStringLiteral("数据!$B$4:$B$4"));
    // The text first put in row 12 stands in row 7 after both deletions and ends the used range.
    EXPECT_EQ(dimensionOf(bytes), QStringLiteral("A1:C7"));
}

// A name whose rows are all deleted has nothing left to refer to and then reads as an empty
// string. The print area A1:C7 loses three rows at its top but still starts at row 1, because the
// rest moves up.
TEST_F(RowOperations, DeletingAllOfAPrintTitleRemovesIt)
{
    ASSERT_TRUE(sheet->deleteRows(1, 3));
    reread();
    EXPECT_EQ(again->definedName(QStringLiteral("_xlnm.Print_Titles"), 1), QString());
    EXPECT_EQ(again->definedName(QStringLiteral("_xlnm.Print_Area"), 1), QStringLiteral("数据!$A$1:$C$4"));
    EXPECT_EQ(again->sheet(1)->cellValue(1, 1), QVariant(QStringLiteral("甲")));
}

// Rows 4 to 7 land on 10 to 13, each at its old distance from the first, so the footer's merge is
// added again as A13:C13. The source rows stay as they were.
TEST_F(RowOperations, CopyAndPasteRowsWithFormatsHeightsAndMerges)
{
    ASSERT_TRUE(sheet->copyRows(4, 7));
    ASSERT_TRUE(sheet->pasteRows(10));
    // The buffer stays; a second paste on another sheet of the workbook works too.
    ASSERT_TRUE(book->sheet(2)->pasteRows(1));
    Worksheet *s = reread();
    EXPECT_EQ(s->cellValue(10, 1), QVariant(QStringLiteral("甲")));
    EXPECT_EQ(s->cellValue(11, 1), QVariant(QStringLiteral("乙")));
    EXPECT_EQ(s->cellValue(12, 2), QVariant(6.5));
    EXPECT_EQ(s->cellValue(13, 1), QVariant(QStringLiteral("合计")));
    EXPECT_EQ(s->rowHeight(10), 20.0);
    EXPECT_EQ(s->cellStyle(10, 1), 1);
    EXPECT_EQ(s->cellValue(4, 1), QVariant(QStringLiteral("甲")));
    EXPECT_EQ(s->mergedAreas(), (QList<CellArea>{CellArea{7, 1, 7, 3}, CellArea{13, 1, 13, 3}}));
    // On the second sheet the paste fills rows 1 to 4. It overwrites and does not push rows down,
    // so the value in row 5 stays in row 5.
    EXPECT_EQ(again->sheet(2)->cellValue(2, 1), QVariant(QStringLiteral("乙")));
    EXPECT_EQ(again->sheet(2)->cellValue(4, 1), QVariant(QStringLiteral("合计")));
    EXPECT_EQ(again->sheet(2)->cellValue(5, 1), QVariant(55.0)); // below the pasted rows
    EXPECT_EQ(again->sheet(2)->mergedAreas(), QList<CellArea>{(CellArea{4, 1, 4, 3})});
    EXPECT_EQ(dimensionOf(bytes), QStringLiteral("A1:C13"));
}

TEST_F(RowOperations, PasteReplacesTargetRowsAndRefusesWithoutACopy)
{
    Workbook fresh;
    // A workbook in which nothing was copied refuses to paste and leaves a message.
    fresh.createNew();
    EXPECT_FALSE(fresh.sheet(1)->pasteRows(1));
    EXPECT_FALSE(fresh.sheet(1)->errorString().isEmpty());

    // Empty rows are pasted like others: two of them over rows 4 and 5 wipe the values there,
    // while row 6 lies beyond the copied height and keeps its own.
    ASSERT_TRUE(sheet->copyRows(2, 3)); // empty rows
    ASSERT_TRUE(sheet->pasteRows(4));
    EXPECT_FALSE(sheet->cellValue(4, 1).isValid());
    EXPECT_FALSE(sheet->cellValue(5, 2).isValid());
    EXPECT_EQ(sheet->cellValue(6, 1), QVariant(QStringLiteral("丙")));
    // A paste that would cut a merge in two is refused.
    ASSERT_TRUE(sheet->mergeCells(CellArea{20, 1, 21, 1}));
    // A single row pasted at 21 would replace just the lower half of A20:A21. After the refusal
    // both merges are there, the footer's and this one.
    ASSERT_TRUE(sheet->copyRows(1, 1));
    EXPECT_FALSE(sheet->pasteRows(21));
    EXPECT_EQ(sheet->mergedAreas().size(), 2);
}

TEST_F(RowOperations, MergeRefusesOverlapAndClearsWhenAsked)
{
    // The second argument asks for the contents of the area to be cleared. The merge of A5:A6
    // further down goes without it and keeps its text.
    ASSERT_TRUE(sheet->mergeCells(CellArea{4, 1, 4, 3}, true));
    EXPECT_FALSE(sheet->cellValue(4, 1).isValid());
    EXPECT_FALSE(sheet->cellValue(4, 2).isValid());
    EXPECT_EQ(sheet->cellStyle(4, 1), 1); // formats stay
    // C3:D5 meets the merge A4:C4 in the cell C4, and the message names the area that is in the
    // way.
    EXPECT_FALSE(sheet->mergeCells(CellArea{3, 3, 5, 4}, true));
    EXPECT_TRUE(sheet->errorString().contains(QStringLiteral("A4:C4")));
    EXPECT_EQ(sheet->cellValue(5, 1), QVariant(QStringLiteral("乙"))); // nothing cleared
    // A single cell is not accepted as a merge.
    EXPECT_FALSE(sheet->mergeCells(CellArea{2, 2, 2, 2}));
    ASSERT_TRUE(sheet->mergeCells(CellArea{5, 1, 6, 1}));
    EXPECT_EQ(sheet->cellValue(5, 1), QVariant(QStringLiteral("乙")));
    Worksheet *s = reread();
    // The areas come back in the order they were added, behind the footer's, and not sorted by
    // row.
    EXPECT_EQ(s->mergedAreas(), (QList<CellArea>{CellArea{7, 1, 7, 3}, CellArea{4, 1, 4, 3}, CellArea{5, 1, 6, 1}}));
    const auto doc = xmlOf(bytes, kSheet1);
    EXPECT_EQ(doc.root().child("mergeCells").attribute("count").as_int(), 3);
}

TEST_F(RowOperations, PageBreaksAreKeptInOrderOnce)
{
    // Row 7 already has a break in the data sheet, so adding it again succeeds without a second
    // entry. Row 1 is refused, as no row stands above it.
    ASSERT_TRUE(sheet->addRowBreak(3));
    ASSERT_TRUE(sheet->addRowBreak(20));
    ASSERT_TRUE(sheet->addRowBreak(7));
    EXPECT_FALSE(sheet->addRowBreak(1));
    Worksheet *s = reread();
    EXPECT_EQ(s->rowBreaks(), (QList<int>{3, 7, 20}));
    const auto doc = xmlOf(bytes, kSheet1);
    const pugi::xml_node breaks = doc.root().child("rowBreaks");
    EXPECT_EQ(breaks.attribute("count").as_int(), 3);
    EXPECT_EQ(breaks.attribute("manualBreakCount").as_int(), 3);
    // The file stores the row before the break, so a break at row 3 has the id 2. The last of the
    // 16384 columns, counted from 0, is 16383, which takes the break across the whole sheet.
    EXPECT_EQ(QByteArray(breaks.first_child().attribute("id").value()), "2");
    EXPECT_EQ(QByteArray(breaks.first_child().attribute("max").value()), "16383");
}

// Rows with gaps, references that are not a cell's first attribute and rows full from
// their first cell: every cell is found, and new ones go in column order.
TEST(CellLookup, CellsOfRowsWithGapsAreFoundAndNewOnesGoInColumnOrder)
{
    // A lookup that took a cell's place in the row for its column would be right in row 2 only:
    // the second cell is D1 in row 1 and C3 in row 3.
    WorkbookSource source;
    source.sheets << WorkbookSource::Sheet{
        QStringLiteral("表"),
        "<sheetData>"
        "<row r=\"1\"><c r=\"B1\"><v>2</v></c><c s=\"0\" r=\"D1\"><v>4</v></c><c r=\"E1\"><v>5</v></c></row>"
        "<row r=\"2\"><c r=\"A2\"><v>1</v></c><c r=\"B2\"><v>2</v></c><c r=\"C2\"><v>3</v></c></row>"
        "<row r=\"3\"><c r=\"A3\"><v>1</v></c><c r=\"C3\"><v>3</v></c><c r=\"D3\"><v>4</v></c></row>"
        "</sheetData>",
        {}};
    const std::unique_ptr<Workbook> book = opened(workbookBytes(source));
    Worksheet *sheet = book->sheet(1);
    ASSERT_NE(sheet, nullptr);
    // An invalid QVariant stands for a missing cell. Column 6 is missing in each row, which tests
    // a lookup past the last cell.
    const QVariant none;
    const QList<QList<QVariant>> before{
        {none, 2.0, none, 4.0, 5.0, none}, {1.0, 2.0, 3.0, none, none, none}, {1.0, none, 3.0, 4.0, none, none}};
    for (int row = 1; row <= 3; ++row)
        for (int column = 1; column <= 6; ++column)
            EXPECT_EQ(sheet->cellValue(row, column), before[row - 1][column - 1]) << row << "," << column;

    // Each row gets every column from A to F, existing cells overwritten.
    for (int row = 1; row <= 3; ++row)
        for (const int column : {6, 1, 3, 2, 5, 4})
            ASSERT_TRUE(sheet->setNumber(row, column, row * 10 + column));
    // The columns were written in the order 6, 1, 3, 2, 5, 4, so new cells had to go behind,
    // before and between those present.
    const QByteArray bytes = saved(*book);
    const auto xml = xmlOf(bytes, QStringLiteral("xl/worksheets/sheet1.xml"));
    int row = 0;
    for (pugi::xml_node r : xml.root().child("sheetData").children("row")) {
        ++row;
        QStringList references;
        for (pugi::xml_node c : r.children("c"))
            references << QString::fromUtf8(c.attribute("r").value());
        const QString n = QString::number(row);
        EXPECT_EQ(references, QStringList({"A" + n, "B" + n, "C" + n, "D" + n, "E" + n, "F" + n}));
    }
    // Without this count a sheet with no rows would pass the loop unchecked.
    EXPECT_EQ(row, 3);
    // The values are row * 10 + column, such as 23 for C2, so a number that landed in a wrong cell
    // shows.
    const std::unique_ptr<Workbook> again = opened(bytes);
    for (int r = 1; r <= 3; ++r)
        for (int column = 1; column <= 6; ++column)
            EXPECT_EQ(again->sheet(1)->cellValue(r, column), QVariant(double(r * 10 + column))) << r << "," << column;
}

// The data sheet with comments among its rows, which keep their places as rows come and go.
WorkbookSource commentedSource()
{
    // QByteArray::replace changes nothing when the text is not found, so the fixture's rows 5 and
    // 7 must start with exactly these tags for the comments to get in.
    WorkbookSource source = dataSheetSource();
    source.sheets[0].body.replace("<row r=\"5\">", "<!-- 乙 --><row r=\"5\">");
    source.sheets[0].body.replace("<row r=\"7\">", "<!-- 合计 --><row r=\"7\">");
    return source;
}

// Rows a table inserts are held as plain cells until the sheet is written. Whatever is done
// to them afterwards, the sheet reads and saves as it does when they are made XML rows
// right after the insertion (copying a row does that).
TEST(InsertedRows, ReadAndSaveAsXmlRowsDoAfterEveryOperation)
{
    using Steps = std::function<void(Worksheet &)>;
    // Declared outside the table of cases because a lambda there holds it by reference and runs in
    // the loop below.
    const QString longText = QStringLiteral("一段很长的事迹，").repeated(60);
    // Each case starts with rows 5 to 8 newly inserted, row 4 as the row they copy and the old
    // rows 5 to 7 moved to 9 to 11. The steps are chosen against these edges: deleting 8 to 9
    // crosses the lower one, 4 to 6 the upper one.
    const struct {
        const char *name;
        Steps steps;
    } cases[] = {
        {"nothing more", [](Worksheet &) {}},
        {"filled, fitted and trimmed as a table is",
         [&](Worksheet &s) {
             // Fills the copied row and the four inserted ones, with the long text in B6 and a
             // number replacing the text in C7. The rows deleted at the end are the old rows 5 and
             // 6.
             for (int r = 4; r <= 8; ++r)
                 for (int c = 1; c <= 3; ++c)
                     EXPECT_TRUE(s.setTyped(r, c, r == 6 && c == 2 ? longText : QStringLiteral("第%1行").arg(r),
                                            [](int) { return std::optional<double>(); }));
             EXPECT_TRUE(s.setNumber(7, 3, 12.5));
             EXPECT_TRUE(s.fitRowHeights(4, 8, 3, true));
             EXPECT_TRUE(s.deleteRows(9, 10));
         }},
        {"a height, and a cell without a format of its own",
         [](Worksheet &s) {
             // Row 4 has no cell in column E to copy, so E6 has to be made anew.
             EXPECT_TRUE(s.setRowHeight(6, 33));
             EXPECT_TRUE(s.setText(6, 5, QStringLiteral("行的格式")));
             EXPECT_TRUE(s.setRowHeight(7, 0));
         }},
        {"delete among them", [](Worksheet &s) { EXPECT_TRUE(s.deleteRows(6, 7)); }},
        {"delete the last of them and the row below", [](Worksheet &s) { EXPECT_TRUE(s.deleteRows(8, 9)); }},
        {"delete them all and more", [](Worksheet &s) { EXPECT_TRUE(s.deleteRows(5, 10)); }},
        {"delete above them", [](Worksheet &s) { EXPECT_TRUE(s.deleteRows(2, 3)); }},
        {"delete across their first", [](Worksheet &s) { EXPECT_TRUE(s.deleteRows(4, 6)); }},
        {"insert again among them",
         [](Worksheet &s) {
             // The row above the second insertion is itself an inserted one, still plain in one of
             // the two books, and the new rows have to take their formats from it.
             EXPECT_TRUE(s.setText(6, 1, QStringLiteral("上")));
             EXPECT_TRUE(s.insertRows(7, 2));
             EXPECT_TRUE(s.setText(8, 1, QStringLiteral("下")));
         }},
        {"boxed", [](Worksheet &s) { EXPECT_TRUE(s.boxCells({4, 1, 10, 4}, {QString(), QStringLiteral("center"), true})); }},
        {"cleared and columns fitted",
         [](Worksheet &s) {
             EXPECT_TRUE(s.setText(5, 1, QStringLiteral("较长的一段文字")));
             EXPECT_TRUE(s.setText(6, 1, QStringLiteral("短")));
             EXPECT_TRUE(s.clearContents({5, 1, 5, 3}));
             EXPECT_TRUE(s.fitColumns(1, 5));
         }},
        {"copied and pasted below",
         [](Worksheet &s) {
             EXPECT_TRUE(s.setText(5, 2, QStringLiteral("复制")));
             EXPECT_TRUE(s.copyRows(5, 6));
             EXPECT_TRUE(s.pasteRows(14));
         }},
        {"a column as text", [](Worksheet &s) { EXPECT_TRUE(s.setColumnTextFormat(2)); }},
        {"written below the footer", [](Worksheet &s) { EXPECT_TRUE(s.setText(15, 2, QStringLiteral("页脚下"))); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The first book keeps the inserted rows as plain cells, the second has them turned into
        // XML rows.
        std::unique_ptr<Workbook> books[2];
        for (int asXml : {0, 1}) {
            books[asXml] = opened(workbookBytes(commentedSource()));
            Worksheet &s = *books[asXml]->sheet(1);
            // The copied row wraps its texts, so fitting can cut one.
            for (int column = 1; column <= 3; ++column)
                ASSERT_TRUE(s.setCellAlignment(4, column, {QString(), QString(), true}));
            ASSERT_TRUE(s.insertRows(5, 4));
            // This copy is made for its effect on the inserted rows and is not pasted; the case
            // that pastes makes its own copy first.
            if (asXml) {
                ASSERT_TRUE(s.copyRows(1, 1));
            }
            c.steps(s);
        }
        Worksheet &plain = *books[0]->sheet(1);
        Worksheet &xml = *books[1]->sheet(1);
        // These reads have to come before saved(), because writing the sheet ends the plain form
        // and the comparison would lose its point. The steps write down to row 15, so 16 also
        // tests a row below them.
        for (int r = 1; r <= 16; ++r) {
            SCOPED_TRACE(testing::Message() << "row " << r);
            EXPECT_EQ(plain.rowValues(r, 6), xml.rowValues(r, 6));
            EXPECT_EQ(plain.rowHeight(r), xml.rowHeight(r));
            EXPECT_EQ(plain.rowStyle(r), xml.rowStyle(r));
            for (int column = 1; column <= 6; ++column)
                EXPECT_EQ(plain.cellStyle(r, column), xml.cellStyle(r, column)) << "column " << column;
        }
        const QByteArray plainZip = saved(*books[0]);
        const QByteArray xmlZip = saved(*books[1]);
        // The parts must be equal byte for byte, shared strings included, so both ways have to
        // number new texts in the same order.
        EXPECT_EQ(partOf(plainZip, kSheet1), partOf(xmlZip, kSheet1));
        EXPECT_EQ(partOf(plainZip, QStringLiteral("xl/sharedStrings.xml")),
                  partOf(xmlZip, QStringLiteral("xl/sharedStrings.xml")));
        EXPECT_EQ(opened(plainZip)->sheet(1)->rowValues(9, 3), xml.rowValues(9, 3));
    }
}

// The rows inserted are written as the row above them is copied: its attributes in the
// order of the copy, a span brought up to date, and each cell with a format of its own.
// They go where the row they were inserted before stood, after the comment above it, and
// stay there when that row is deleted.
TEST(InsertedRows, AreWrittenAsCopiesOfTheRowAbove)
{
    auto book = opened(workbookBytes(commentedSource()));
    Worksheet &s = *book->sheet(1);
    // Rows 5 to 7 are new and the old row 5 becomes 8. Deleting 8 removes it, so the row numbered
    // 8 in the file is the old row 6.
    ASSERT_TRUE(s.insertRows(5, 3));
    ASSERT_TRUE(s.setText(5, 2, QStringLiteral("名单")));
    ASSERT_TRUE(s.setRowHeight(6, 30));
    ASSERT_TRUE(s.setNumber(7, 5, 2));
    ASSERT_TRUE(s.deleteRows(8, 8));
    const QByteArray sheet = partOf(saved(*book), kSheet1);
    // indexOf gives -1 for a text that is not there, so the check below also catches a lost
    // comment or row before mid() cuts out the part between them.
    const qsizetype from = sheet.indexOf("<!-- 乙 -->");
    const qsizetype to = sheet.indexOf("<row r=\"8\"");
    ASSERT_TRUE(from > 0 && to > from) << sheet.constData();
    // B5 refers to shared text 0, row 6 alone has the height 30, and the number in E7 widens the
    // span of row 7 from 1:3 to 1:5. E7 has no style, as row 4 has no cell in that column to take
    // one from.
    EXPECT_EQ(sheet.mid(from, to - from),
              QByteArray("<!-- 乙 --><row r=\"5\" spans=\"1:3\" s=\"2\" customFormat=\"1\" ht=\"20\" customHeight=\"1\">"
                         "<c r=\"A5\" s=\"1\"/><c r=\"B5\" s=\"1\" t=\"s\"><v>0</v></c><c r=\"C5\" s=\"2\"/></row>"
                         "<row r=\"6\" spans=\"1:3\" s=\"2\" customFormat=\"1\" ht=\"30\" customHeight=\"1\">"
                         "<c r=\"A6\" s=\"1\"/><c r=\"B6\" s=\"1\"/><c r=\"C6\" s=\"2\"/></row>"
                         "<row r=\"7\" spans=\"1:5\" s=\"2\" customFormat=\"1\" ht=\"20\" customHeight=\"1\">"
                         "<c r=\"A7\" s=\"1\"/><c r=\"B7\" s=\"1\"/><c r=\"C7\" s=\"2\"/><c r=\"E7\"><v>2</v></c>"
                         "</row>"));
}
