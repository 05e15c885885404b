#include "ScriptedMessages.h"
#include "core/common/FillFlxFromArray.h"
#include "core/common/Twips.h"
#include "core/common/cError.h"
#include "platform/MessageBox.h"

#include <QHeaderView>
#include <QTableWidget>
#include <gtest/gtest.h>

using namespace quendal;

namespace {

// The ordering window's layout: number, five shown columns, three data columns.
const QVector<GridTitle> kTitles{{"序号", 1},     {"姓名", 2}, {"性别", 1},  {"出生日期", 2},
                                 {"工作单位", 4}, {"A00", 0},  {"A0199", 0}, {"A0199", 0}};

QStringList rowTexts(const QTableWidget &grid, int row)
{
    QStringList texts;
    for (int c = 0; c < flxCols(&grid); ++c)
        texts << flxText(&grid, row, c);
    return texts;
}

// A grid of `rows` data rows whose cells read "r<row>c<col>" and whose
// columns 6 and 7 hold the row's order number.
void fillRows(QTableWidget &grid, int rows)
{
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
    QTableWidget grid;
    fillRows(grid, 2);
    FillFlxFromArray::FillGridtitle(&grid, kTitles);

    EXPECT_EQ(flxRows(&grid), 1);
    ASSERT_EQ(flxCols(&grid), 8);
    const int twips[] = {720, 1440, 720, 1440, 2880};
    for (int c = 0; c < 8; ++c) {
        EXPECT_EQ(flxText(&grid, 0, c), kTitles[c].title);
        EXPECT_EQ(Qt::Alignment(grid.horizontalHeaderItem(c)->textAlignment()) & Qt::AlignHorizontal_Mask,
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
    QTableWidget grid;
    fillRows(grid, 3);
    EXPECT_EQ(flxRows(&grid), 4);
    for (int r = 1; r <= 3; ++r)
        EXPECT_EQ(flxText(&grid, r, 0), QString::number(r));
    EXPECT_EQ(flxRow(&grid), 3);
    EXPECT_EQ(grid.currentColumn(), 7);
    EXPECT_EQ(flxText(&grid, 2, 4), "r2c4");
    EXPECT_EQ(flxText(&grid, 2, 7), "2");
    EXPECT_EQ(Qt::Alignment(grid.item(0, 3)->textAlignment()) & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
}

TEST(GridFiller, ValuesPassModeZero)
{
    QTableWidget grid;
    FillFlxFromArray::FillGridtitle(&grid, kTitles.mid(0, 4));
    FillFlxFromArray::FillGrid(&grid, {QVariant(), QString(" 王五 "), QString("   ")});
    EXPECT_EQ(rowTexts(grid, 1), (QStringList{"1", " ", "王五", " "}));
}

TEST(GridFiller, TooManyValuesAreReportedAndTheRestStays)
{
    platform::setApplicationTitle("测试系统");
    ScriptedMessages boxes;
    boxes.expect("FillControl: ");
    QTableWidget grid;
    FillFlxFromArray::FillGridtitle(&grid, kTitles.mid(0, 3));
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
        QTableWidget grid;
        fillRows(grid, c.rows);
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
    QTableWidget grid;
    fillRows(grid, 4);
    flxSetRow(&grid, 3);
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
    QTableWidget grid;
    fillRows(grid, 3);
    flxSetRow(&grid, 1);
    FillFlxFromArray::FlxCurRowDown(&grid, false, 7);
    EXPECT_EQ(rowTexts(grid, 1), (QStringList{"2", "r2c1", "r2c2", "r2c3", "r2c4", "r2c5", "2", "1"}));
    EXPECT_EQ(rowTexts(grid, 2), (QStringList{"1", "r1c1", "r1c2", "r1c3", "r1c4", "r1c5", "1", "2"}));
    EXPECT_EQ(flxRow(&grid), 2);
}
