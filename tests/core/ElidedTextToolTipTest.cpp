// Lists and grids keep their column widths; a text a column cuts shows whole
// in a tooltip, one that fits shows none, and a cell's own tooltip stays.
#include "ItemToolTip.h"
#include "core/common/FillFlxFromArray.h"
#include "core/common/clsFillDataToListView.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace quendal;

namespace {

const QString kLongUnit = QStringLiteral("某某省某某市科学技术研究院新材料与先进制造研究所");
const QString kShortUnit = QStringLiteral("某所");

} // namespace

TEST(ElidedTextToolTip, AGridCellCutByItsColumnShowsItsWholeTextUntilTheColumnIsWidened)
{
    QTableWidget grid;
    FillFlxFromArray::FillGridtitle(&grid, {{QStringLiteral("序号"), 1}, {QStringLiteral("工作单位"), 4}});
    FillFlxFromArray::FillGrid(&grid, {kLongUnit});
    FillFlxFromArray::FillGrid(&grid, {kShortUnit});
    grid.resize(800, 300);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));

    EXPECT_EQ(toolTipOf(grid, grid.model()->index(0, 1)), kLongUnit);
    EXPECT_EQ(toolTipOf(grid, grid.model()->index(1, 1)), QString());
    EXPECT_EQ(toolTipOf(grid, grid.model()->index(0, 0)), QString());

    // The column's width stays the user's to change; widened, the text fits.
    grid.horizontalHeader()->resizeSection(1, 700);
    EXPECT_EQ(toolTipOf(grid, grid.model()->index(0, 1)), QString());
}

TEST(ElidedTextToolTip, AListCellCutByItsColumnShowsItsWholeTextAndAnOwnTooltipStays)
{
    QTreeWidget list;
    clsFillDataToListView::SetLstColumnHeaders(&list, {{QStringLiteral("姓名"), QStringLiteral("A0101"), 0, 1.5},
                                                       {QStringLiteral("工作单位"), QStringLiteral("A0115"), 0, 2}});
    new QTreeWidgetItem(&list, QStringList{QStringLiteral("张三"), kLongUnit});
    auto *own = new QTreeWidgetItem(&list, QStringList{QStringLiteral("李四"), kLongUnit});
    own->setToolTip(1, QStringLiteral("自己的提示"));
    list.resize(600, 300);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));

    EXPECT_EQ(toolTipOf(list, list.model()->index(0, 1)), kLongUnit);
    EXPECT_EQ(toolTipOf(list, list.model()->index(0, 0)), QString());
    EXPECT_EQ(toolTipOf(list, list.model()->index(1, 1)), QStringLiteral("自己的提示"));
    EXPECT_EQ(list.header()->sectionResizeMode(1), QHeaderView::Interactive);
}
