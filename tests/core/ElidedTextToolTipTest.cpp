// Lists and grids keep their column widths; a text a column cuts shows whole
// in a tooltip, one that fits shows none, and a cell's own tooltip stays.
#include "core/common/ElidedTextToolTip.h"
#include "ItemToolTip.h"
#include "ListRows.h"
#include "core/common/FillFlxFromArray.h"
#include "core/common/Twips.h"
#include "core/common/clsFillDataToListView.h"

#include <QHeaderView>
#include "core/common/TextGrid.h"
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace quendal;

namespace {

const QString kLongUnit = QStringLiteral("某某省某某市科学技术研究院新材料与先进制造研究所");
const QString kShortUnit = QStringLiteral("某所");

} // namespace

TEST(ElidedTextToolTip, AGridCellCutByItsColumnShowsItsWholeTextUntilTheColumnIsWidened)
{
    TextGrid grid;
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

namespace {

// Deeds as a clerk writes them: short paragraphs with Windows line ends.
QString paragraphs(int count)
{
    QStringList out;
    for (int i = 1; i <= count; ++i)
        out << QStringLiteral("第%1段：针对关键技术瓶颈开展研究，成果已推广应用。").arg(i);
    return out.join(QStringLiteral("\r\n"));
}

} // namespace

// A text of many lines in the first row made every row of a list as tall as it, so
// that a list with uniform row heights showed no name and no tick box at all.
TEST(ElidedTextToolTip, EveryRowOfAListGridOrTreeIsOneLineTallWhateverItsTextHolds)
{
    const QString deeds = paragraphs(80);
    const QStringList names = {"张三", "Quintessa Holloway", QStringLiteral("阿卜杜勒·Maximilianus"), "李四", "王五"};

    ListView list;
    clsFillDataToListView::SetLstColumnHeaders(&list, {{QStringLiteral("姓名"), QStringLiteral("A0101"), 0, 1.5},
                                                       {QStringLiteral("事迹"), QStringLiteral("B0102"), 0, 4}});
    list.listModel()->setCheckBoxes(true);
    QList<HandRow> rows;
    for (int i = 0; i < 40; ++i)
        rows << HandRow{QStringLiteral("K%1").arg(i), {names[i % names.size()], i % 3 == 0 ? deeds : "短"}, true};
    fillByHand(list, {QStringLiteral("姓名"), QStringLiteral("事迹")}, rows);

    TextGrid grid;
    FillFlxFromArray::FillGridtitle(&grid, {{QStringLiteral("序号"), 1}, {QStringLiteral("工作单位"), 4}});
    for (int i = 0; i < 40; ++i)
        FillFlxFromArray::FillGrid(&grid, {i % 3 == 0 ? deeds : kShortUnit});

    QTreeWidget tree;
    tree.setHeaderLabels({QStringLiteral("单位")});
    ElidedTextToolTip::install(&tree);
    for (int i = 0; i < 40; ++i)
        new QTreeWidgetItem(&tree, QStringList{i % 3 == 0 ? deeds : kShortUnit});

    struct Case {
        const char *name;
        QAbstractItemView *view;
        int column;
    };
    const Case cases[] = {{"list", &list, 1}, {"grid", &grid, 1}, {"tree", &tree, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.view->resize(600, 400);
        c.view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(c.view));
        const int line = c.view->fontMetrics().height();
        const QAbstractItemModel *model = c.view->model();
        int shown = 0;
        for (int r = 0; r < model->rowCount(); ++r) {
            const QRect rect = c.view->visualRect(model->index(r, c.column));
            EXPECT_LE(rect.height(), 2 * line) << "row " << r;
            if (!rect.isEmpty() && c.view->viewport()->rect().contains(rect))
                ++shown;
        }
        // A view 400 pixels tall shows more than ten one-line rows.
        EXPECT_GE(shown, 10);
        // The many-line text shows whole, with its lines, in the tooltip.
        const QString tip = toolTipOf(*c.view, model->index(0, c.column));
        EXPECT_EQ(tip, QString(deeds).replace("\r\n", "\n"));
        c.view->hide();
    }
    // The name and its tick box stay visible in the first rows of the list.
    for (int r = 0; r < 10; ++r) {
        const QRect rect = list.visualRect(list.model()->index(r, 0));
        EXPECT_TRUE(list.viewport()->rect().contains(rect)) << r;
        EXPECT_EQ(list.model()->index(r, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    }
    // The list's texts stay what they were: what it exports is the whole text.
    EXPECT_EQ(list.text(0, 1), deeds);
}

TEST(ElidedTextToolTip, AShortTextWithALineBreakShowsWholeInTheTooltip)
{
    ListView list;
    fillByHand(list, {QStringLiteral("事迹")}, {{QStringLiteral("K1"), {QStringLiteral("甲\r\n乙")}}});
    list.setColumnWidth(0, 400);
    list.resize(600, 300);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    EXPECT_EQ(toolTipOf(list, list.model()->index(0, 0)), QStringLiteral("甲\n乙"));
}
