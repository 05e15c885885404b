// Lists and grids keep their column widths; a text a column cuts shows whole
// in a tooltip, one that fits shows none, and a cell's own tooltip stays.
#include "core/common/ElidedTextToolTip.h"
#include "ItemToolTip.h"
#include "ListRows.h"
#include "core/common/FillFlxFromArray.h"
#include "core/common/Twips.h"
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
    // A tree of the program's own (the unit tree, say) with the delegate, columns as a list's.
    QTreeWidget list;
    list.setHeaderLabels({QStringLiteral("姓名"), QStringLiteral("工作单位")});
    list.setRootIsDecorated(false);
    list.header()->setStretchLastSection(false);
    list.setColumnWidth(0, twipsToPixels(1080));
    list.setColumnWidth(1, twipsToPixels(1440));
    ElidedTextToolTip::install(&list);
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

TEST(ElidedTextToolTip, AFilledListShowsACutCellWhole)
{
    ListView list;
    clsFillDataToListView::SetLstColumnHeaders(&list, {{QStringLiteral("姓名"), QStringLiteral("A0101"), 0, 1.5},
                                                       {QStringLiteral("工作单位"), QStringLiteral("A0115"), 0, 2}});
    fillByHand(list, {QStringLiteral("姓名"), QStringLiteral("工作单位")},
               {{QStringLiteral("K1"), {QStringLiteral("张三"), kLongUnit}},
                {QStringLiteral("K2"), {QStringLiteral("李四"), kShortUnit}}});
    list.setColumnWidth(0, twipsToPixels(1080));
    list.setColumnWidth(1, twipsToPixels(1440));
    list.resize(600, 300);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));

    EXPECT_EQ(toolTipOf(list, list.model()->index(0, 1)), kLongUnit);
    EXPECT_EQ(toolTipOf(list, list.model()->index(0, 0)), QString());
    EXPECT_EQ(toolTipOf(list, list.model()->index(1, 1)), QString());
    EXPECT_EQ(list.header()->sectionResizeMode(1), QHeaderView::Interactive);
}
