#include "core/common/TextGrid.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace quendal;

namespace {

QStringList rowOf(const TextGrid &grid, int row)
{
    QStringList texts;
    for (int c = 0; c < grid.columnCount(); ++c)
        texts << grid.text(row, c);
    return texts;
}

bool isCentred(const TextGrid &grid, int row, int column)
{
    const QVariant alignment = grid.model()->data(grid.model()->index(row, column), Qt::TextAlignmentRole);
    return alignment.value<Qt::Alignment>() == (Qt::AlignHCenter | Qt::AlignVCenter);
}

void appendRows(TextGrid &grid, int rows)
{
    TextGrid::Appender cells(grid);
    for (int r = 0; r < rows; ++r) {
        cells.next();
        for (int c = 0; c < grid.columnCount(); ++c)
            cells.set(c, QString("r%1c%2").arg(r).arg(c), c > 0);
    }
}

} // namespace

// Rows appended in one go reach the views once, as one insertion, when the
// appender ends; until then the grid shows the rows it had.
TEST(TextGrid, AppendedRowsAreShownOnceWhenTheAppenderEnds)
{
    TextGrid grid;
    grid.setTitles({"a", "b", "c"});
    appendRows(grid, 2);
    QSignalSpy inserted(grid.model(), &QAbstractItemModel::rowsInserted);
    {
        TextGrid::Appender cells(grid);
        for (int r = 0; r < 3; ++r) {
            cells.next();
            cells.set(1, QString("new%1").arg(r), true);
            EXPECT_EQ(grid.rowCount(), 2);
        }
        EXPECT_THROW(cells.set(3, u"x", true), std::out_of_range);
    }
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 2);
    EXPECT_EQ(inserted[0][2].toInt(), 4);
    EXPECT_EQ(grid.rowCount(), 5);
    EXPECT_EQ(rowOf(grid, 1), (QStringList{"r1c0", "r1c1", "r1c2"}));
    EXPECT_EQ(rowOf(grid, 4), (QStringList{"", "new2", ""}));
    EXPECT_TRUE(isCentred(grid, 4, 1));
    EXPECT_FALSE(isCentred(grid, 4, 0));
    EXPECT_EQ(grid.model()->data(grid.model()->index(4, 1)).toString(), "new2");
}

// New titles empty the grid; removed rows take their texts along and rows
// added after them start empty; cells outside the grid read empty and cannot
// be written.
TEST(TextGrid, RowsComeAndGoWithTheirTexts)
{
    TextGrid grid;
    grid.setTitles({"a", "b"});
    appendRows(grid, 4);
    grid.setRowCount(2);
    grid.setRowCount(3);
    EXPECT_EQ(rowOf(grid, 1), (QStringList{"r1c0", "r1c1"}));
    EXPECT_EQ(rowOf(grid, 2), (QStringList{"", ""}));
    EXPECT_EQ(grid.text(3, 0), QString());
    EXPECT_EQ(grid.text(0, 2), QString());
    EXPECT_THROW(grid.setText(3, 0, u"x"), std::out_of_range);
    EXPECT_THROW(grid.exchangeRows(0, 3, 1), std::out_of_range);

    grid.setTitles({"x", "y", "z"});
    EXPECT_EQ(grid.rowCount(), 0);
    EXPECT_EQ(grid.columnCount(), 3);
    EXPECT_EQ(grid.title(2), "z");
    EXPECT_EQ(grid.model()->headerData(1, Qt::Horizontal).toString(), "y");
}

// Exchanged rows keep the kept column in row order and carry everything else,
// alignment included.
TEST(TextGrid, ExchangedRowsKeepTheKeptColumn)
{
    TextGrid grid;
    grid.setTitles({"a", "b", "c"});
    appendRows(grid, 3);
    QSignalSpy changed(grid.model(), &QAbstractItemModel::dataChanged);
    grid.exchangeRows(2, 0, 2);
    EXPECT_EQ(rowOf(grid, 0), (QStringList{"r2c0", "r2c1", "r0c2"}));
    EXPECT_EQ(rowOf(grid, 2), (QStringList{"r0c0", "r0c1", "r2c2"}));
    EXPECT_EQ(rowOf(grid, 1), (QStringList{"r1c0", "r1c1", "r1c2"}));
    EXPECT_FALSE(isCentred(grid, 0, 0));
    EXPECT_TRUE(isCentred(grid, 0, 1));
    EXPECT_FALSE(changed.isEmpty());
}

// Texts written again and again (saves after many moves) never lose a cell's
// text however often the grid's buffer is rebuilt.
TEST(TextGrid, TextsWrittenOverAndOverStayRight)
{
    TextGrid grid;
    grid.setTitles({"n", "old", "new"});
    constexpr int kRows = 3000;
    appendRows(grid, kRows);
    for (int round = 0; round < 12; ++round)
        for (int r = 0; r < kRows; ++r)
            grid.setText(r, 1 + round % 2, QString("round %1 row %2 %3").arg(round).arg(r).arg(QString(r % 7, 'x')));
    for (int r : {0, 1, 1499, kRows - 1}) {
        EXPECT_EQ(grid.text(r, 0), QString("r%1c0").arg(r)) << r;
        EXPECT_EQ(grid.text(r, 1), QString("round 10 row %1 %2").arg(r).arg(QString(r % 7, 'x'))) << r;
        EXPECT_EQ(grid.text(r, 2), QString("round 11 row %1 %2").arg(r).arg(QString(r % 7, 'x'))) << r;
        EXPECT_TRUE(isCentred(grid, r, 2)) << r;
    }
    grid.setText(5, 1, u"");
    EXPECT_EQ(grid.text(5, 1), QString());
    EXPECT_EQ(grid.text(6, 1), QString("round 10 row 6 %1").arg(QString(6, 'x')));
}
