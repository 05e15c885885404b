// Rows and ranges of the active sheet, and which sheet each kind of operation addresses.

#include "tests/spreadsheet/TabulorFixture.h"

#include "formats/xlsx/Workbook.h"
#include "spreadsheet/Tabulor.h"

#include <functional>

using namespace tabulor;
using xlsx::CellArea;

namespace {

// Wraps the text in a QVariant holding a QString, so that it can be compared directly with what
// readcell returns.
QVariant text(const char *utf8) { return QString::fromUtf8(utf8); }

// Column A of rows first to last, as the tests compare it.
QStringList columnA(const mClass &m, int first, int last)
{
    // Both ends are included, and a blank cell still adds an entry, so the list has one element
    // for each row and positions can be compared.
    QStringList values;
    for (int r = first; r <= last; ++r)
        values << QString::fromStdString(cellDescription(m.readcell(r, 1)));
    return values;
}

// Describes the expected values with the same function as columnA uses. A default QVariant,
// written {} in the lists, comes out as "empty" and stands for a blank cell.
QStringList descriptions(std::initializer_list<QVariant> values)
{
    QStringList out;
    for (const QVariant &v : values)
        out << QString::fromStdString(cellDescription(v));
    return out;
}

} // namespace

// The fixture: title in A1, data in rows 4 to 6 (row 4 formatted and 20 points high), a
// footer merged over A7:C7 with a page break above it, print area A1:C7; a second sheet
// "其他" with 55 in A5.
class TabulorRowsTest : public TabulorTest {
protected:
    // The base class is constructed first, so its temporary folder exists by the time the template
    // is written here.
    TabulorRowsTest() : modelFile(writeTemplate(xlsxfixtures::workbookBytes(xlsxfixtures::dataSheetSource()))) {}

    // Saves without protection and reads the file back from disk, so that the caller checks what
    // was written and not what mClass holds in memory. The file name is fixed: a second call in
    // one test would write to the same path.
    std::unique_ptr<xlsx::Workbook> released(mClass &m)
    {
        m.IsProtect(false);
        m.setOutputFile(path(QStringLiteral("out.xlsx")));
        EXPECT_TRUE(m.Release().opened);
        return reopen(path(QStringLiteral("out.xlsx")));
    }

    const QString modelFile;
};

TEST_F(TabulorRowsTest, AddrowOpensAnEmptyRowFormattedLikeTheRowAbove)
{
    mClass m;
    m.StartModel(modelFile, 1);
    // Row 5 becomes the new row and the old rows 5, 6 and 7 move to 6, 7 and 8, which takes the
    // footer with its merge and page break to row 8.
    m.addrow(5);
    EXPECT_EQ(columnA(m, 4, 8), descriptions({text("甲"), {}, text("乙"), text("丙"), text("合计")}));
    EXPECT_EQ(cellDescription(m.readcell(5, 2)), "empty");
    EXPECT_EQ(cellDescription(m.readcell(6, 2)), "number 5");

    const auto book = released(m);
    xlsx::Worksheet *sheet = book->sheet(1);
    EXPECT_EQ(sheet->rowStyle(5), sheet->rowStyle(4));
    EXPECT_EQ(sheet->rowHeight(5), 20.0);
    for (int col = 1; col <= 3; ++col)
        EXPECT_EQ(sheet->cellStyle(5, col), sheet->cellStyle(4, col)) << "column " << col;
    // A CellArea lists first row, first column, last row, last column, so this is A8:C8.
    EXPECT_EQ(sheet->mergedAreas(), QList<CellArea>({{8, 1, 8, 3}}));
    EXPECT_EQ(sheet->rowBreaks(), QList<int>({8}));
    // The insertion falls inside the print area, which therefore grows from row 7 to row 8 instead
    // of cutting off the footer.
    EXPECT_EQ(book->definedName(QStringLiteral("_xlnm.Print_Area"), 1), QStringLiteral("数据!$A$1:$C$8"));
}

TEST_F(TabulorRowsTest, DeleterowRemovesTheRowsAndTheMergesInsideThem)
{
    xlsx::Workbook model;
    model.createNew();
    xlsx::Worksheet *sheet = model.sheet(1);
    // Each row carries its own original number as text, so a later read tells which row has moved
    // where.
    for (int r = 1; r <= 12; ++r)
        ASSERT_TRUE(sheet->setText(r, 1, QStringLiteral("r%1").arg(r)));
    // This merge, B8:C9, lies wholly in the rows to be deleted and must vanish. The next one,
    // A11:C11, lies below them and must move up two rows, to row 9.
    ASSERT_TRUE(sheet->mergeCells({8, 2, 9, 3}));
    ASSERT_TRUE(sheet->mergeCells({11, 1, 11, 3}));
    const QString rowsFile = writeTemplate(model, QStringLiteral("rows.xlsx"));

    struct Case {
        int from, to;
    } cases[] = {{8, 9}, {9, 8}}; // either order names the same rows
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << ":" << c.to);
        mClass m;
        m.IsProtect(false);
        m.StartModel(rowsFile, 1);
        m.Deleterow(c.from, c.to);
        // With rows 8 and 9 gone, row 7 stays, r10 moves up to row 8 and r12 to row 10, which
        // leaves row 11 empty.
        EXPECT_EQ(m.readcell(7, 1), QVariant(QStringLiteral("r7")));
        EXPECT_EQ(m.readcell(8, 1), QVariant(QStringLiteral("r10")));
        EXPECT_EQ(m.readcell(10, 1), QVariant(QStringLiteral("r12")));
        EXPECT_EQ(cellDescription(m.readcell(11, 1)), "empty");
        // Named after the first argument, so the two cases write out8.xlsx and out9.xlsx and
        // neither can pass on the other's output.
        m.setOutputFile(path(QStringLiteral("out%1.xlsx").arg(c.from)));
        (void)m.Release();
        EXPECT_EQ(reopen(m.outputFile())->sheet(1)->mergedAreas(), QList<CellArea>({{9, 1, 9, 3}}));
    }
}

TEST_F(TabulorRowsTest, UnitecellEmptiesAndMergesTheRange)
{
    mClass m;
    m.IsProtect(false);
    m.StartCustom();
    // The commas separate cells: a to d land in A1 to D1, as the reads below show.
    m.AppandStr(1, QStringLiteral("a,b,c,d"));
    m.Addcell(2, 4, QStringLiteral("keep"));
    m.unitecell(QStringLiteral("A1"), QStringLiteral("C1"));
    // Even the top left cell loses its text, unlike a merge in the usual spreadsheet programs,
    // which keeps that one. D1 lies outside the range and keeps its own.
    EXPECT_EQ(columnA(m, 1, 1), descriptions({{}}));
    EXPECT_EQ(cellDescription(m.readcell(1, 2)), "empty");
    EXPECT_EQ(cellDescription(m.readcell(1, 3)), "empty");
    EXPECT_EQ(m.readcell(1, 4), QVariant(QStringLiteral("d")));

    // Overlapping a merge, or naming no cell, is refused and changes nothing.
    EXPECT_THROW(m.unitecell(QStringLiteral("C1"), QStringLiteral("D2")), TabulorError);
    EXPECT_THROW(m.unitecell(QStringLiteral("1A"), QStringLiteral("D2")), TabulorError);
    EXPECT_THROW(m.unitecell(QStringLiteral("D2"), QString()), TabulorError);
    // D1 and D2 lie in the refused range C1:D2. Their texts survive only if the overlap is found
    // before any cell is emptied.
    EXPECT_EQ(m.readcell(2, 4), QVariant(QStringLiteral("keep")));
    EXPECT_EQ(m.readcell(1, 4), QVariant(QStringLiteral("d")));

    // The range may be named from either corner.
    m.Addcell(3, 1, QStringLiteral("x"));
    // The corners are put in order and the letters may be in lower case: B4 and a3 give A3:B4,
    // which is the second area expected in the saved file.
    m.unitecell(QStringLiteral("B4"), QStringLiteral("a3"));
    EXPECT_EQ(cellDescription(m.readcell(3, 1)), "empty");

    m.setOutputFile(path(QStringLiteral("out.xlsx")));
    (void)m.Release();
    EXPECT_EQ(reopen(m.outputFile())->sheet(1)->mergedAreas(), QList<CellArea>({{1, 1, 1, 3}, {3, 1, 4, 2}}));
}

TEST_F(TabulorRowsTest, CopiedRowsArePastedWithTheirFormats)
{
    mClass m;
    m.StartModel(modelFile, 1);
    m.CopyCell(4, 5);
    // The target row is passed as text. Two rows were copied, so the paste fills rows 10 and 11.
    m.PasteCell(QStringLiteral("10"));
    EXPECT_EQ(columnA(m, 10, 11), descriptions({text("甲"), text("乙")}));
    EXPECT_EQ(cellDescription(m.readcell(10, 3)), "bool true");
    EXPECT_EQ(cellDescription(m.readcell(11, 2)), "number 5");
    // The source rows stay.
    EXPECT_EQ(columnA(m, 4, 5), descriptions({text("甲"), text("乙")}));

    // A Chinese numeral is not accepted as a row number, although it means ten.
    EXPECT_THROW(m.PasteCell(QStringLiteral("十")), TabulorError);
    EXPECT_THROW(m.PasteCell(QStringLiteral("0")), TabulorError);

    const auto book = released(m);
    // The height of 20 points comes from row 4, so a paste carries row properties as well as
    // cells.
    EXPECT_EQ(book->sheet(1)->rowHeight(10), 20.0);
    EXPECT_EQ(book->sheet(1)->cellStyle(10, 1), book->sheet(1)->cellStyle(4, 1));
}

TEST_F(TabulorRowsTest, PasteWithoutCopyIsRefused)
{
    mClass m;
    m.StartModel(modelFile, 1);
    // StartModel alone leaves nothing to paste, and the refusal must not touch the target row.
    EXPECT_THROW(m.PasteCell(QStringLiteral("10")), TabulorError);
    EXPECT_EQ(cellDescription(m.readcell(10, 1)), "empty");
}

TEST_F(TabulorRowsTest, NextPageBreaksAboveTheRowAndIgnoresTheColumn)
{
    mClass m;
    m.StartModel(modelFile, 1);
    // The columns 99 and -1 have no influence on the result. The breaks are requested in
    // descending order and read back ascending, together with the template's own break at row 7.
    m.NextPage(10, 99);
    m.NextPage(3, -1);
    // Row 1 has no row above it, so no page could end there.
    EXPECT_THROW(m.NextPage(1, 1), TabulorError);
    EXPECT_EQ(released(m)->sheet(1)->rowBreaks(), QList<int>({3, 7, 10}));
}

TEST_F(TabulorRowsTest, CellsGoToTheSheetInUseAndRowsToTheActiveSheet)
{
    mClass m;
    m.StartModel(modelFile, 2);
    EXPECT_EQ(cellDescription(m.readcell(5, 1)), "number 55");
    // The workbook stays open: sheet 1 becomes the sheet in use, sheet 2 stays active.
    m.StartCustom();
    // Reading now reaches sheet 1, where A5 holds text, while the rows changed below belong to
    // sheet 2.
    EXPECT_EQ(m.readcell(5, 1), text("乙"));
    m.Addcell(2, 2, QStringLiteral("填"));
    m.addrow(5);
    m.NextPage(4, 0);
    // Had addrow worked on the sheet in use, the new empty row would be read here.
    EXPECT_EQ(m.readcell(5, 1), text("乙"));
    m.IsProtect(true);
    m.setOutputFile(path(QStringLiteral("out.xlsx")));
    ASSERT_TRUE(m.Release().opened);

    const auto book = reopen(path(QStringLiteral("out.xlsx")));
    EXPECT_EQ(book->activeSheet(), 2);
    xlsx::Worksheet *first = book->sheet(1);
    xlsx::Worksheet *second = book->sheet(2);
    EXPECT_EQ(first->cellValue(2, 2), text("填"));
    EXPECT_EQ(first->cellValue(5, 1), text("乙"));
    // Sheet 1 keeps only the template's break at row 7. The one requested above row 4 is found on
    // sheet 2, where 55 has also moved from row 5 to row 6.
    EXPECT_EQ(first->rowBreaks(), QList<int>({7}));
    EXPECT_EQ(cellDescription(second->cellValue(5, 1)), "empty");
    EXPECT_EQ(cellDescription(second->cellValue(6, 1)), "number 55");
    EXPECT_EQ(second->rowBreaks(), QList<int>({4}));
    // The release protects the sheet in use.
    EXPECT_TRUE(first->isProtected());
    EXPECT_FALSE(second->isProtected());
}

TEST_F(TabulorRowsTest, StartModelMakesItsSheetActiveAndStartCustomKeepsTheWorkbook)
{
    mClass m;
    m.StartModel(modelFile, 1);
    // Row 20 lies below all of the template's data, so the text found there can only come from
    // this workbook still being open.
    m.Addcell(20, 1, QStringLiteral("mine"));
    m.StartCustom(); // adds no workbook
    EXPECT_EQ(m.readcell(20, 1), text("mine"));
    m.StartModel(modelFile, 2);
    // The insertion must reach the sheet that readcell uses: 55 moves from A5 to A6 only if
    // StartModel made sheet 2 both active and in use.
    m.addrow(1);
    EXPECT_EQ(cellDescription(m.readcell(6, 1)), "number 55");
}

TEST_F(TabulorRowsTest, RowOperationsRefuseRowsOutsideTheSheet)
{
    mClass m;
    m.IsProtect(false);
    m.StartModel(modelFile, 1);
    // An xlsx sheet has rows 1 to 1048576, so 1048577 is the first one too many. A range is
    // refused even when only one of its ends lies outside, as with 0 to 2.
    const std::function<void()> refused[] = {
        [&] { m.addrow(0); },
        [&] { m.addrow(1048577); },
        [&] { m.Deleterow(0, 2); },
        [&] { m.CopyCell(-1, 2); },
        [&] { m.PasteCell(QStringLiteral("-3")); },
        [&] { m.NextPage(0, 1); },
    };
    for (const auto &call : refused)
        EXPECT_THROW(call(), TabulorError);
    // Checked once after all the calls, so a refused operation that still shifted, deleted or
    // overwrote one of these rows shows up here.
    EXPECT_EQ(columnA(m, 4, 7), descriptions({text("甲"), text("乙"), text("丙"), text("合计")}));
}

TEST_F(TabulorRowsTest, RowsTakeTheLinesTheirTextsNeedAndTextsBeyondTheTallestRowAreCut)
{
    // A new workbook sets its text in the 11-point Song face; a column 10 digits wide
    // (55 points) holds four Chinese characters a line.
    const double pitch = 1.05 * 11; // from one line to the next, as the office program sets them
    // Twenty characters at four a line give 5 lines, and 400 would give 100. The tallest row shows
    // 35, since 35 * 11.55 is 404.25 points and a 36th line would need 415.8. Line breaks count
    // even without wrapping. Only a wrapped text is cut: the last case fills the tallest row but
    // stays whole.
    const struct {
        QString text;
        bool wraps;
        int lines;        // the lines the text takes
        bool cut = false; // cut to what the tallest row shows
    } cases[] = {
        {QStringLiteral("短"), true, 1},
        {QString(20, QChar(0x4E2D)), true, 5},
        {QStringLiteral("一\n二\n三"), true, 3},
        {QStringLiteral("一\n二\n三"), false, 3},
        {QString(20, QChar(0x4E2D)), false, 1},
        {QString(400, QChar(0x4E2D)), true, 35, true},
        {QString(400, QChar(0x4E2D)), false, 1},
        {QStringLiteral("1\n").repeated(60), false, 35},
    };
    xlsx::Workbook model;
    model.createNew();
    xlsx::Worksheet *sheet = model.sheet(1);
    // The width decides how many characters fit on a line, so the line counts in the table hold
    // only for this value.
    ASSERT_TRUE(sheet->setColumnWidth(1, 10));
    const int rows = int(std::size(cases));
    for (int r = 1; r <= rows; ++r)
        if (cases[r - 1].wraps)
            ASSERT_TRUE(sheet->setCellAlignment(r, 1, {QString(), QStringLiteral("top"), true}));
    // A row higher than its text stays as high.
    ASSERT_TRUE(sheet->setRowHeight(rows + 1, 60));
    mClass m;
    m.StartModel(writeTemplate(model, QStringLiteral("rows.xlsx")), 1);
    // The texts go in through mClass after the template is open, so the heights can come only from
    // the single fitting call that follows.
    for (int r = 1; r <= rows; ++r)
        m.Addcell(r, 1, cases[r - 1].text);
    m.Addcell(rows + 1, 1, QStringLiteral("短"));
    m.fitRowHeights(1, rows + 1, 1, true);

    const auto book = released(m);
    xlsx::Worksheet *out = book->sheet(1);
    for (int r = 1; r <= rows; ++r) {
        const auto &c = cases[r - 1];
        SCOPED_TRACE(testing::Message() << "row " << r << ", " << c.text.size() << " characters");
        // A row may come back without a height of its own, and then the default applies. One line
        // needs 11.55 points and two need 23.1, so 15 passes as one line.
        const double height = out->rowHeight(r) > 0 ? out->rowHeight(r) : 15; // the sheet's default
        EXPECT_GE(height, c.lines * pitch) << "every line shows";
        EXPECT_LT(height, (c.lines + 1) * pitch) << "at most a line to spare";
        const QString stored = out->cellValue(r, 1).toString();
        if (c.cut) {
            EXPECT_EQ(height, xlsx::kMaxRowHeight);
            EXPECT_TRUE(stored.endsWith(QStringLiteral("…"))) << stored.right(5).toStdString();
            // Apart from the closing ellipsis, the stored text must be an unchanged beginning of
            // the original. With the ellipsis it may hold at most 35 * 4 = 140 characters.
            EXPECT_EQ(stored.left(stored.size() - 1), c.text.left(stored.size() - 1));
            EXPECT_LE(stored.size(), c.lines * 4);
        } else {
            EXPECT_EQ(stored, c.text) << "the text stays whole";
        }
    }
    EXPECT_EQ(out->rowHeight(rows + 1), 60.0);
}

namespace {

// A table filled below a template's data row r0 as a review table is: a row inserted below
// each row before it is written, or all rows inserted in one step first; then the rows'
// heights fitted and the spare rows below the table deleted.
void fillTable(mClass &m, int r0, const QList<QStringList> &rows, bool oneStep)
{
    // Both ways insert count rows below r0, which itself takes the first record. With r0 = 4 and
    // two records, rows 5 and 6 are new and the data fills 4 and 5.
    const int count = int(rows.size());
    if (oneStep && count > 0)
        m.addrow(r0 + 1, count);
    for (int k = 0; k < count; ++k) {
        // The row below is added while this one still has the template's height. Fitting waits
        // until all rows exist, so no new row inherits a height fitted to another row's text.
        if (!oneStep)
            m.addrow(r0 + k + 1);
        for (int j = 0; j < rows[k].size(); ++j)
            m.Addcell(r0 + k, j + 1, rows[k][j]);
    }
    // The guard also protects rows.first(), which needs a non-empty list.
    if (count > 0)
        m.fitRowHeights(r0, r0 + count - 1, int(rows.first().size()), true);
    // Two rows go: the last inserted one, which got no record, and the template row that followed
    // the data row. For r0 = 4 and two records these are rows 6 and 7. With no records they are
    // the data row and the one after it.
    m.Deleterow(r0 + count, r0 + count + 1);
}

// Rows of codes, numbers, empty values, a text over several lines and one longer than the
// tallest row shows.
QList<QStringList> tableRows(int count)
{
    // The codes are padded to three digits, such as 001, and must stay texts. The overlong text
    // belongs to the second record, so a table needs at least two rows to contain it.
    QList<QStringList> rows;
    for (int k = 0; k < count; ++k)
        rows << QStringList{QStringLiteral("%1").arg(k + 1, 3, 10, QChar(u'0')), QStringLiteral("姓名%1").arg(k),
                            k % 2 ? QString() : QStringLiteral("某研究所"), QString::number(40 + k),
                            k == 1 ? QString(3000, QChar(0x4E2D)) : QStringLiteral("第一行\r\n第二行")};
    return rows;
}

} // namespace

TEST_F(TabulorRowsTest, RowsInsertedInOneStepGiveTheSameWorkbookAsOneByOne)
{
    const struct {
        const char *name;
        QString model;
        int dataRow;
        bool wraps; // the data row's last column wraps its text
    } templates[] = {
        {"fixture", modelFile, 4, false},
        {"comprehensive review", QStringLiteral(QUENDAL_STAGE_DIR "/SyndicColligate.xlsx"), 4, true},
        {"group review", QStringLiteral(QUENDAL_STAGE_DIR "/SyndicGroup.xlsx"), 5, true},
    };
    for (const auto &t : templates) {
        for (const int count : {0, 1, 2, 5}) {
            SCOPED_TRACE(std::string(t.name) + ", " + std::to_string(count) + " rows");
            // Indexed by oneStep: element 0 is filled row by row, element 1 in one step.
            std::unique_ptr<xlsx::Workbook> books[2];
            for (const bool oneStep : {false, true}) {
                mClass m;
                m.StartModel(t.model, 1);
                fillTable(m, t.dataRow, tableRows(count), oneStep);
                m.IsProtect(false);
                const QString out =
                    path(QStringLiteral("%1-%2-%3.xlsx").arg(QLatin1String(t.name)).arg(count).arg(oneStep));
                m.setOutputFile(out);
                ASSERT_TRUE(m.Release().opened);
                books[oneStep] = reopen(out);
                ASSERT_TRUE(books[oneStep]);
            }
            // Comparing the whole sheet part covers cells, styles, heights, merges and breaks at
            // once. Defined names are stored in the workbook part, so they are compared separately
            // below.
            EXPECT_EQ(books[0]->sheet(1)->bytes().toStdString(), books[1]->sheet(1)->bytes().toStdString());
            for (const char *name : {"_xlnm.Print_Area", "_xlnm.Print_Titles"})
                EXPECT_EQ(books[0]->definedName(QString::fromLatin1(name), 1),
                          books[1]->definedName(QString::fromLatin1(name), 1))
                    << name;
            // The fixture is left out because its last column does not wrap, and an unwrapped text
            // is not cut. The second record lies one row below the data row.
            if (count > 1 && t.wraps) {
                EXPECT_EQ(books[1]->sheet(1)->rowHeight(t.dataRow + 1), xlsx::kMaxRowHeight) << "the long text";
                EXPECT_TRUE(books[1]->sheet(1)->cellValue(t.dataRow + 1, 5).toString().endsWith(QStringLiteral("…")));
            }
        }
    }
}
