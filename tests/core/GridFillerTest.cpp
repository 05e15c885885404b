/*
 * Checks how a TextGrid is filled with rows and how its current row is moved up or down.
 * FillGridtitle sets up the columns first; FillGrid then appends one row or a list of rows, and
 * FillGridTexts and GridRowAppender do the same from ready texts. Filling row by row is the
 * reference for filling at once: both start from grids prepared alike and must end alike. The flx
 * functions count the title as row 0 and data from 1; the grid's own methods and model count data
 * from 0.
 */
#include "ScriptedMessages.h"
#include "core/common/FillFlxFromArray.h"
#include "core/common/PublicFunction.h"
#include "core/common/TextGrid.h"
#include "core/common/Twips.h"
#include "core/common/cError.h"
#include "platform/MessageBox.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <algorithm>

using namespace quendal;

namespace {

// The ordering window's layout: number, five shown columns, three data columns.
const QVector<GridTitle> kTitles{{"序号", 1},     {"姓名", 2}, {"性别", 1},  {"出生日期", 2},
                                 {"工作单位", 4}, {"A00", 0},  {"A0199", 0}, {"A0199", 0}};

// A cell's (or with row -1 a title's) alignment as the views read it.
Qt::Alignment alignmentOf(const TextGrid &grid, int row, int column)
{
    // Titles sit in the horizontal header and not in the model's rows, hence headerData. Row 0 is
    // here the first data row; a cell with no alignment set gives an empty value.
    const QVariant value = row < 0 ? grid.model()->headerData(column, Qt::Horizontal, Qt::TextAlignmentRole)
                                   : grid.model()->data(grid.model()->index(row, column), Qt::TextAlignmentRole);
    return value.value<Qt::Alignment>();
}

// row counts from the title at 0. Hidden columns are included, so the order numbers in 6 and 7 can
// be checked.
QStringList rowTexts(const TextGrid &grid, int row)
{
    QStringList texts;
    for (int c = 0; c < flxCols(&grid); ++c)
        texts << flxText(&grid, row, c);
    return texts;
}

// A grid of `rows` data rows whose cells read "r<row>c<col>" and whose
// columns 6 and 7 hold the row's order number.
void fillRows(TextGrid &grid, int rows)
{
    // Starts the grid over, so rows filled earlier are dropped. Seven values go to columns 1 to 7;
    // column 0 gets its number from FillGrid. Row 2 thus reads 2, r2c1 to r2c5, 2, 2.
    FillFlxFromArray::FillGridtitle(&grid, kTitles);
    for (int r = 1; r <= rows; ++r) {
        QVariantList values;
        for (int c = 1; c <= 5; ++c)
            values << QString("r%1c%2").arg(r).arg(c);
        values << r << r;
        FillFlxFromArray::FillGrid(&grid, values);
    }
}

} // namespace

TEST(GridFiller, TitleRowAndColumnWidths)
{
    TextGrid grid;
    fillRows(grid, 2);
    // Titles set again over two data rows must remove them, which leaves a row count of 1 for the
    // title.
    FillFlxFromArray::FillGridtitle(&grid, kTitles);

    EXPECT_EQ(flxRows(&grid), 1);
    ASSERT_EQ(flxCols(&grid), 8);
    // 720 twips for each unit of width in kTitles: 1 gives 720, 2 gives 1440, 4 gives 2880. A
    // width of 0 hides the column.
    const int twips[] = {720, 1440, 720, 1440, 2880};
    for (int c = 0; c < 8; ++c) {
        EXPECT_EQ(flxText(&grid, 0, c), kTitles[c].title);
        EXPECT_EQ(alignmentOf(grid, -1, c) & Qt::AlignHorizontal_Mask,
                  Qt::AlignHCenter);
        if (c < 5) {
            EXPECT_FALSE(grid.isColumnHidden(c)) << c;
            EXPECT_EQ(grid.columnWidth(c), twipsToPixels(twips[c])) << c;
        } else {
            EXPECT_TRUE(grid.isColumnHidden(c)) << c;
        }
    }
    EXPECT_EQ(grid.font().pointSize(), 10);
    EXPECT_FALSE(grid.verticalHeader()->isVisible());
}

TEST(GridFiller, RowsAreNumberedAndTheLastIsCurrent)
{
    TextGrid grid;
    fillRows(grid, 3);
    EXPECT_EQ(flxRows(&grid), 4);
    for (int r = 1; r <= 3; ++r)
        EXPECT_EQ(flxText(&grid, r, 0), QString::number(r));
    EXPECT_EQ(flxRow(&grid), 3);
    // Filling ends on the last cell written, so column 7 is current.
    EXPECT_EQ(grid.currentColumn(), 7);
    EXPECT_EQ(flxText(&grid, 2, 4), "r2c4");
    EXPECT_EQ(flxText(&grid, 2, 7), "2");
    EXPECT_EQ(alignmentOf(grid, 0, 3) & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
}

TEST(GridFiller, ValuesPassModeZero)
{
    TextGrid grid;
    FillFlxFromArray::FillGridtitle(&grid, kTitles.mid(0, 4));
    // Null and blank-only values come out as a single blank, others trimmed.
    FillFlxFromArray::FillGrid(&grid, {QVariant(), QString(" 王五 "), QString("   ")});
    EXPECT_EQ(rowTexts(grid, 1), (QStringList{"1", " ", "王五", " "}));
}

TEST(GridFiller, TooManyValuesAreReportedAndTheRestStays)
{
    platform::setApplicationTitle("测试系统");
    ScriptedMessages boxes;
    boxes.expect("FillControl: ");
    TextGrid grid;
    FillFlxFromArray::FillGridtitle(&grid, kTitles.mid(0, 3));
    // Three columns leave room for two values besides the number, so c has no column 3 to go to.
    FillFlxFromArray::FillGrid(&grid, {"a", "b", "c"});
    EXPECT_EQ(boxes.only().text, "FillControl: " + ErrorDescription(ErrSubscript) + ". 9");
    EXPECT_EQ(boxes.only().icon, platform::Icon::None);
    EXPECT_EQ(rowTexts(grid, 1), (QStringList{"1", "a", "b"}));
}

TEST(GridFiller, MovesThatChangeNothing)
{
    struct Case {
        const char *name;
        int rows;
        int current;
        bool up;
    };
    const Case cases[] = {
        {"up from the first row", 3, 1, true},    {"down from the last row", 3, 3, false},
        {"up with a single row", 1, 1, true},     {"down with a single row", 1, 1, false},
        {"up without a current row", 3, 0, true}, {"down without a current row", 3, 0, false},
    };
    for (const Case &c : cases) {
        TextGrid grid;
        fillRows(grid, c.rows);
        // No current row reads as 0 from flxRow, the title's number, so neither move may take the
        // title for a row to swap.
        if (c.current == 0)
            grid.setCurrentCell(-1, -1);
        else
            flxSetRow(&grid, c.current);
        QList<QStringList> before;
        for (int r = 1; r < flxRows(&grid); ++r)
            before << rowTexts(grid, r);
        if (c.up)
            FillFlxFromArray::FlxCurRowUp(&grid, true, 7);
        else
            FillFlxFromArray::FlxCurRowDown(&grid, true, 7);
        for (int r = 1; r < flxRows(&grid); ++r)
            EXPECT_EQ(rowTexts(grid, r), before[r - 1]) << c.name;
        EXPECT_EQ(flxRow(&grid), c.current) << c.name;
    }
}

TEST(GridFiller, UpKeepsTheFixedColumnAndTheNumbers)
{
    TextGrid grid;
    fillRows(grid, 4);
    flxSetRow(&grid, 3);
    // Row 3 changes places with row 2 in columns 1 to 6. Column 0 stays because of true, and
    // column 7, the one named, stays with either flag, so column 6 shows the old order and column
    // 7 the new one.
    FillFlxFromArray::FlxCurRowUp(&grid, true, 7);
    EXPECT_EQ(rowTexts(grid, 2), (QStringList{"2", "r3c1", "r3c2", "r3c3", "r3c4", "r3c5", "3", "2"}));
    EXPECT_EQ(rowTexts(grid, 3), (QStringList{"3", "r2c1", "r2c2", "r2c3", "r2c4", "r2c5", "2", "3"}));
    EXPECT_EQ(rowTexts(grid, 1)[1], "r1c1");
    EXPECT_EQ(rowTexts(grid, 4)[1], "r4c1");
    EXPECT_EQ(flxRow(&grid), 2);

    // Moving on up carries the same candidate along.
    FillFlxFromArray::FlxCurRowUp(&grid, true, 7);
    EXPECT_EQ(rowTexts(grid, 1), (QStringList{"1", "r3c1", "r3c2", "r3c3", "r3c4", "r3c5", "3", "1"}));
    EXPECT_EQ(flxRow(&grid), 1);
}

TEST(GridFiller, DownWithoutRenumberingMovesColumnZeroToo)
{
    TextGrid grid;
    fillRows(grid, 3);
    flxSetRow(&grid, 1);
    // With false the number in column 0 travels with its row, so row 1 now starts with 2; column 7
    // still keeps 1 and 2 in place.
    FillFlxFromArray::FlxCurRowDown(&grid, false, 7);
    EXPECT_EQ(rowTexts(grid, 1), (QStringList{"2", "r2c1", "r2c2", "r2c3", "r2c4", "r2c5", "2", "1"}));
    EXPECT_EQ(rowTexts(grid, 2), (QStringList{"1", "r1c1", "r1c2", "r1c3", "r1c4", "r1c5", "1", "2"}));
    EXPECT_EQ(flxRow(&grid), 2);
}

namespace {

// What a fill decides about a grid: every cell's text and alignment, the
// current cell, the selected cells and the scroll position.
struct GridState {
    QList<QStringList> cells; // per row: "text|alignment" of each column
    int currentRow = -1;
    int currentColumn = -1;
    QList<QPair<int, int>> selected;
    int scroll = 0;
};

GridState stateOf(const TextGrid &grid)
{
    GridState s;
    for (int r = 0; r < grid.rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < grid.columnCount(); ++c)
            row << grid.text(r, c) + "|" + QString::number(int(alignmentOf(grid, r, c)));
        s.cells << row;
    }
    s.currentRow = grid.currentRow();
    s.currentColumn = grid.currentColumn();
    for (const QModelIndex &index : grid.selectionModel()->selectedIndexes())
        s.selected << qMakePair(index.row(), index.column());
    // The selection model promises no order, so the cells are sorted to make two lists comparable.
    std::sort(s.selected.begin(), s.selected.end());
    s.scroll = grid.verticalScrollBar()->value();
    return s;
}

// `rows` data rows of the ordering window's shape whose sexes and units repeat,
// as a long list's do, with the order number twice.
QVector<QVariantList> orderingRows(int rows)
{
    QVector<QVariantList> out;
    // Every third row is 女. Integer division gives rows 1 to 3 the unit 单位0, rows 4 to 7 单位1 and
    // so on.
    for (int r = 1; r <= rows; ++r)
        out << QVariantList{QString("姓名%1").arg(r),
                            r % 3 ? "男" : "女",
                            "1960-03-15",
                            QString("单位%1").arg(r / 4),
                            QString("id%1").arg(r),
                            r,
                            r};
    return out;
}

// The rows' values as GetFieldStr mode 0 shows them.
QVector<QStringList> modeZeroTexts(const QVector<QVariantList> &rows)
{
    QVector<QStringList> out;
    for (const QVariantList &values : rows) {
        // The reference is valid until the next emplace_back, so it is used within its own pass. A
        // row without values gives an empty list and is not skipped, which keeps the row count.
        QStringList &texts = out.emplace_back();
        for (const QVariant &value : values)
            texts << GetFieldStr(value, FieldStrMode::Trimmed);
    }
    return out;
}

} // namespace

// Filling rows all at once leaves the grid as filling them one call at a time
// does, whatever the grid held before and however long the rows are.
TEST(GridFiller, AllRowsAtOnceEndAsOneByOne)
{
    struct Case {
        const char *name;
        int rowsBefore;   // filled one by one first
        int chosenBefore; // grid row made current before the fill, -1 for none
        QVector<QVariantList> rows;
        bool visible; // shown in a short window
    };
    const Case cases[] = {
        {"rows of the ordering window", 0, -1, orderingRows(12), false},
        {"after rows already there, one chosen", 3, 1, orderingRows(4), false},
        {"no rows", 2, 0, {}, false},
        {"rows of different lengths, the last the shortest",
         0,
         -1,
         {{"a", "b", "c", "d", "e", "f", "g"}, {"a", "a"}, {"x", "a", "b"}, {}},
         false},
        {"blank, Null, padded and numeric values",
         0,
         -1,
         {{QVariant(), "  ", " 王五 ", 12, 2.5, QVariant(QString()), "王五"},
          {" 王五", "王五 ", QVariant(), "", 12, 12, 2.5}},
         false},
        {"a long list in a short window", 0, -1, orderingRows(200), true},
        {"more rows below a chosen one in a short window", 150, 10, orderingRows(100), true},
    };
    for (const Case &c : cases) {
        TextGrid oneByOne, atOnce, textsAtOnce;
        // All three grids get the same start, so that a difference can come only from the way the
        // rows are filled.
        for (TextGrid *grid : {&oneByOne, &atOnce, &textsAtOnce}) {
            fillRows(*grid, c.rowsBefore);
            if (c.chosenBefore >= 0)
                grid->setCurrentCell(c.chosenBefore, 2);
            // The scroll position means something only for a laid-out view with more rows than
            // fit, so the grid is shown small and its events run before the fill, and once more
            // afterwards.
            if (c.visible) {
                grid->resize(400, 150);
                grid->show();
                QApplication::processEvents();
            }
        }
        // The reference: one call per row. With no rows it makes no call, so the other two must
        // leave the chosen cell and the rows as they were.
        for (const QVariantList &values : c.rows)
            FillFlxFromArray::FillGrid(&oneByOne, values);
        FillFlxFromArray::FillGrid(&atOnce, c.rows);
        FillFlxFromArray::FillGridTexts(&textsAtOnce, modeZeroTexts(c.rows));
        QApplication::processEvents();

        const GridState expected = stateOf(oneByOne);
        for (const TextGrid *grid : {&atOnce, &textsAtOnce}) {
            const char *how = grid == &atOnce ? "values" : "texts";
            const GridState actual = stateOf(*grid);
            EXPECT_EQ(actual.cells, expected.cells) << c.name << ", " << how;
            EXPECT_EQ(actual.currentRow, expected.currentRow) << c.name << ", " << how;
            EXPECT_EQ(actual.currentColumn, expected.currentColumn) << c.name << ", " << how;
            EXPECT_EQ(actual.selected, expected.selected) << c.name << ", " << how;
            EXPECT_EQ(actual.scroll, expected.scroll) << c.name << ", " << how;
        }
    }
}

// A cell filled with the others at once reads and changes as a cell filled on
// its own: a new text is told to the views and changes that cell alone, the
// same text again changes nothing, and its centring stays.
TEST(GridFiller, CellsFilledAtOnceChangeAsCellsFilledOneByOne)
{
    struct Change {
        const char *name;
        int column;
        const char *text; // null: nothing is written
        bool tells = true; // the model reports a change
    };
    // All changes go to grid row 2, model row 1, whose column 2 already holds 男. Writing 男 again
    // must therefore raise no signal.
    const Change changes[] = {
        {"nothing", 2, nullptr, false},
        {"a new text", 2, "女"},
        {"the same text again", 2, "男", false},
        {"an empty text", 3, ""},
        {"the number column's text", 0, "9"},
        {"a hidden column's text", 5, "z"},
    };
    const QList<int> roles{Qt::DisplayRole, Qt::EditRole,       Qt::TextAlignmentRole, Qt::ForegroundRole,
                           Qt::BackgroundRole, Qt::ToolTipRole, Qt::UserRole};
    const auto read = [&](const TextGrid &grid, int row, int column) {
        QStringList out;
        const QModelIndex index = grid.model()->index(row, column);
        // The type id tells an unset role from an empty text, and the number is added for roles
        // whose value has no text form.
        for (int role : roles)
            out << QString("%1:%2:%3")
                       .arg(role)
                       .arg(index.data(role).typeId())
                       .arg(index.data(role).toString() + QString::number(index.data(role).toInt()));
        return out;
    };
    const QVector<QVariantList> rows{{"甲", "男", "1960-03-15", "某所", "a", 1, 1},
                                     {"乙", "男", "1961-04-16", "某所", "b", 2, 2}};
    for (const Change &change : changes) {
        TextGrid oneByOne, atOnce;
        FillFlxFromArray::FillGridtitle(&oneByOne, kTitles);
        FillFlxFromArray::FillGridtitle(&atOnce, kTitles);
        for (const QVariantList &values : rows)
            FillFlxFromArray::FillGrid(&oneByOne, values);
        FillFlxFromArray::FillGrid(&atOnce, rows);
        // Attached after the fill, so that it records just the single write below.
        QSignalSpy changed(atOnce.model(), &QAbstractItemModel::dataChanged);
        if (change.text) {
            flxSetText(&oneByOne, 2, change.column, change.text);
            flxSetText(&atOnce, 2, change.column, change.text);
        }
        EXPECT_EQ(!changed.isEmpty(), change.tells) << change.name;
        // Both corners of the changed range must be the written cell.
        for (const QList<QVariant> &signal : changed) {
            EXPECT_EQ(signal[0].toModelIndex(), atOnce.model()->index(1, change.column)) << change.name;
            EXPECT_EQ(signal[1].toModelIndex(), atOnce.model()->index(1, change.column)) << change.name;
        }
        // Compares each listed role of every cell, so a write that reached a neighbour would show.
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < flxCols(&atOnce); ++c)
                EXPECT_EQ(read(atOnce, r, c), read(oneByOne, r, c)) << change.name << ", " << r << ":" << c;
        EXPECT_EQ(rowTexts(atOnce, 1), rowTexts(oneByOne, 1)) << change.name;
        EXPECT_EQ(rowTexts(atOnce, 2), rowTexts(oneByOne, 2)) << change.name;
        if (change.text) {
            EXPECT_EQ(flxText(&atOnce, 2, change.column), change.text) << change.name;
        }
    }
}

// Rows with more values than columns go in as one-by-one filling puts them:
// what fits is written and each such row is reported.
TEST(GridFiller, AllRowsAtOnceReportRowsThatDoNotFitAsOneByOne)
{
    platform::setApplicationTitle("测试系统");
    // With three columns two values fit, so the second and the fourth row are each reported once
    // per fill.
    const QVector<QVariantList> rows{{"a", "b"}, {"a", "b", "c"}, {"d"}, {"e", "f", "g", "h"}};
    TextGrid oneByOne, atOnce;
    ScriptedMessages boxes;
    // Two reports from each of the two fills that follow.
    for (int i = 0; i < 4; ++i)
        boxes.expect("FillControl: ");
    FillFlxFromArray::FillGridtitle(&oneByOne, kTitles.mid(0, 3));
    for (const QVariantList &values : rows)
        FillFlxFromArray::FillGrid(&oneByOne, values);
    FillFlxFromArray::FillGridtitle(&atOnce, kTitles.mid(0, 3));
    FillFlxFromArray::FillGrid(&atOnce, rows);
    // Texts that do not fit go in the same way.
    TextGrid textsAtOnce;
    for (int i = 0; i < 2; ++i)
        boxes.expect("FillControl: ");
    FillFlxFromArray::FillGridtitle(&textsAtOnce, kTitles.mid(0, 3));
    FillFlxFromArray::FillGridTexts(&textsAtOnce, modeZeroTexts(rows));

    EXPECT_TRUE(boxes.allAnswered());
    // Two from each of three fills. Message 2 is the first of the second fill and is compared with
    // message 0, the first of the first.
    ASSERT_EQ(boxes.shown().size(), 6);
    EXPECT_EQ(stateOf(textsAtOnce).cells, stateOf(oneByOne).cells);
    EXPECT_EQ(boxes.shown()[2].text, boxes.shown()[0].text);
    // A row that does not fit keeps what did and does not stop the rows after it.
    EXPECT_EQ(rowTexts(atOnce, 2), (QStringList{"2", "a", "b"}));
    EXPECT_EQ(rowTexts(atOnce, 4), (QStringList{"4", "e", "f"}));
    EXPECT_EQ(stateOf(atOnce).cells, stateOf(oneByOne).cells);
    EXPECT_EQ(flxRow(&atOnce), flxRow(&oneByOne));
    EXPECT_EQ(atOnce.currentColumn(), oneByOne.currentColumn());
}

// Cells filled with the same text as a neighbour are cells of their own: one
// changes alone, and the moves carry each candidate's own values.
TEST(GridFiller, CellsOfEqualTextChangeAlone)
{
    TextGrid grid;
    FillFlxFromArray::FillGridtitle(&grid, kTitles);
    // The type is written out because FillGrid also takes the values of a single row.
    FillFlxFromArray::FillGrid(&grid, QVector<QVariantList>{{"甲", "男", "x", "某所", "a", 1, 1},
                                                            {"乙", "男", "x", "某所", "b", 2, 2},
                                                            {"丙", "男", "x", "某所", "c", 3, 3}});
    flxSetText(&grid, 2, 2, "女");
    flxSetText(&grid, 1, 6, "7");
    EXPECT_EQ(rowTexts(grid, 1), (QStringList{"1", "甲", "男", "x", "某所", "a", "7", "1"}));
    EXPECT_EQ(rowTexts(grid, 2), (QStringList{"2", "乙", "女", "x", "某所", "b", "2", "2"}));
    EXPECT_EQ(rowTexts(grid, 3), (QStringList{"3", "丙", "男", "x", "某所", "c", "3", "3"}));

    flxSetRow(&grid, 3);
    // Swaps 丙 and 乙. Column 6 goes along with each, and column 7 keeps its place number; the
    // changed 女 must arrive in row 3.
    FillFlxFromArray::FlxCurRowUp(&grid, true, 7);
    EXPECT_EQ(rowTexts(grid, 2), (QStringList{"2", "丙", "男", "x", "某所", "c", "3", "2"}));
    EXPECT_EQ(rowTexts(grid, 3), (QStringList{"3", "乙", "女", "x", "某所", "b", "2", "3"}));
    // Model rows here, so 0 to 2 are the three data rows; the centring must survive both the
    // single writes and the move.
    for (int r = 0; r < 3; ++r)
        for (int c = 1; c < flxCols(&grid); ++c)
            EXPECT_EQ(alignmentOf(grid, r, c), Qt::AlignHCenter | Qt::AlignVCenter);
}

// Rows given one at a time end as the same rows given at once; a text for the
// number column, past the last column or before any row is a subscript error
// and the rows written before it stay.
TEST(GridFiller, RowsGivenOneAtATimeEndAsRowsGivenAtOnce)
{
    const QVector<QVariantList> rows = orderingRows(30);
    TextGrid atOnce, oneAtATime;
    fillRows(atOnce, 2);
    fillRows(oneAtATime, 2);
    FillFlxFromArray::FillGridTexts(&atOnce, modeZeroTexts(rows));
    {
        // Lives in a block of its own because its rows reach the grid when it ends, which has to
        // happen before the states are compared.
        GridRowAppender cells(&oneAtATime);
        // There is no row to write to before the first next().
        EXPECT_THROW(cells.set(1, u"x"), RunError);
        for (const QStringList &texts : modeZeroTexts(rows)) {
            cells.next();
            // Text i goes to column i + 1, since column 0 belongs to the row number.
            for (int i = 0; i < texts.size(); ++i)
                cells.set(i + 1, texts[i]);
        }
        // The title and the two rows from fillRows: the 30 new ones are still held back.
        EXPECT_EQ(flxRows(&oneAtATime), 3) << "rows are shown when the appender ends";
        // 0 is the number column, 8 is one past the last of eight columns, -1 lies before the
        // first. The rows appended so far must not suffer from these errors.
        for (int column : {0, 8, -1})
            EXPECT_THROW(cells.set(column, u"x"), RunError) << column;
    }
    // The scroll position is left out of the comparison, as neither grid is shown.
    const GridState expected = stateOf(atOnce);
    const GridState actual = stateOf(oneAtATime);
    EXPECT_EQ(actual.cells, expected.cells);
    EXPECT_EQ(actual.currentRow, expected.currentRow);
    EXPECT_EQ(actual.currentColumn, expected.currentColumn);
    EXPECT_EQ(actual.selected, expected.selected);
}
