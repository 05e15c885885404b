/*
 * Fills small lists by hand and checks what sorting, ticking and key lookup do to them. The tests
 * act on the model, the view or its header and then read keys, text, selection and ticks back. A
 * row's number changes with a sort, so the expectations mostly name rows by key.
 */
#include "core/common/ListModel.h"
#include "ListRows.h"
#include "core/common/ListView.h"
#include "core/common/ModTreeViewOrListView.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace quendal;

namespace {

QStringList keysShown(const ListView &lv)
{
    QStringList keys;
    for (int r = 0; r < lv.rowCount(); ++r)
        keys << lv.key(r);
    return keys;
}

// Five rows, two pairs of equal names: the order they were added decides within a pair.
void fillFive(ListView &lv)
{
    // By code point 张 < 李 < 王 and 丙 < 乙 < 甲, and the expected lists rely on that order. It is not
    // the pinyin order, where 李 would come first.
    fillByHand(
        lv, {"姓名", "单位"},
        {{"k1", {"王", "乙"}}, {"k2", {"李", "甲"}}, {"k3", {"王", "甲"}}, {"k4", {"张", "丙"}}, {"k5", {"李", "乙"}}});
}

} // namespace

TEST(ListModel, CellsComeBackAsTheyWentInWhateverTheirLength)
{
    ListView lv;
    const QString longText(5000, QChar(u'长'));
    fillByHand(lv, {"A", "B", "C"}, {{"a", {"", longText, "x"}}, {"b", {"一"}}, {"c", {"末", "", "尾"}}});
    ASSERT_EQ(lv.rowCount(), 3);
    EXPECT_EQ(lv.text(0, 0), "");
    EXPECT_EQ(lv.text(0, 1), longText);
    EXPECT_EQ(lv.text(0, 2), "x");
    // A row given fewer cells than columns keeps the rest empty.
    EXPECT_EQ(lv.text(1, 0), "一");
    EXPECT_EQ(lv.text(1, 1), "");
    EXPECT_EQ(lv.text(1, 2), "");
    EXPECT_EQ(lv.text(2, 2), "尾");
    EXPECT_EQ(lv.key(2), "c");
    EXPECT_EQ(lv.model()->index(2, 2).data().toString(), "尾");
}

TEST(ListModel, SortsAreStableAndStartFromTheOrderShown)
{
    struct Case {
        const char *what;
        QList<QPair<int, Qt::SortOrder>> sorts;
        QStringList keys;
    };
    // The third case in steps: the unit sort gives k4 k1 k5 k2 k3, and the name sort then keeps k5
    // before k2 because it starts from that order, not from the order added.
    const QList<Case> cases{
        {"by name ascending, equal names in added order", {{0, Qt::AscendingOrder}}, {"k4", "k2", "k5", "k1", "k3"}},
        {"by name descending, equal names still in added order",
         {{0, Qt::DescendingOrder}},
         {"k1", "k3", "k2", "k5", "k4"}},
        {"by unit, then by name: within a name the unit order stays",
         {{1, Qt::AscendingOrder}, {0, Qt::AscendingOrder}},
         {"k4", "k5", "k2", "k1", "k3"}},
        {"a column out of range leaves the order", {{7, Qt::AscendingOrder}}, {"k1", "k2", "k3", "k4", "k5"}},
    };
    for (const Case &c : cases) {
        ListView lv;
        fillFive(lv);
        for (const auto &[column, order] : c.sorts)
            lv.listModel()->sort(column, order);
        EXPECT_EQ(keysShown(lv), c.keys) << c.what;
    }
}

TEST(ListModel, CurrentRowSelectionAndTicksFollowTheirRowsThroughASort)
{
    ListView lv;
    setListCheckBoxes(&lv, true);
    fillFive(lv);
    lv.setChecked(3, true); // k4
    // With false the earlier selection stays, so k1 and k5 are both selected and the last one
    // chosen is current.
    lv.selectRow(0, false); // k1
    lv.selectRow(4, false); // k5, current
    ASSERT_EQ(lv.key(lv.currentRow()), "k5");

    lv.listModel()->sort(0, Qt::AscendingOrder); // k4 k2 k5 k1 k3
    EXPECT_EQ(lv.key(lv.currentRow()), "k5");
    QStringList selected;
    for (int row : lv.selectedRows())
        selected << lv.key(row);
    // Selected rows come in the order shown: k5 is now row 2 and k1 row 3, though k1 stood first
    // before the sort.
    EXPECT_EQ(selected, (QStringList{"k5", "k1"}));
    QStringList ticked;
    EXPECT_TRUE(GetCheckedKeys(&lv, ticked));
    EXPECT_EQ(ticked, QStringList{"k4"});
    // Row 0 was k1, without a tick, before the sort; a tick kept by row number would still sit at
    // row 3.
    EXPECT_TRUE(lv.isChecked(0));
}

TEST(ListModel, OnlyTheUsersTickIsCheckedByUser)
{
    ListView lv;
    setListCheckBoxes(&lv, true);
    fillFive(lv);
    QSignalSpy byUser(&lv, &ListView::checkedByUser);

    lv.setChecked(1, true);
    lv.listModel()->setAllChecked(true);
    lv.listModel()->setAllChecked(false);
    EXPECT_EQ(byUser.count(), 0);
    EXPECT_EQ(lv.listModel()->checkedCount(), 0);

    // A tick through the shown row counts as the user's, and the signal carries the row number.
    shownRow(&lv, 2)->setCheckState(0, Qt::Checked);
    ASSERT_EQ(byUser.count(), 1);
    EXPECT_EQ(byUser.front().front().toInt(), 2);
    EXPECT_TRUE(lv.isChecked(2));
    EXPECT_EQ(lv.listModel()->checkedCount(), 1);

    // Without check boxes there is nothing to tick.
    setListCheckBoxes(&lv, false);
    EXPECT_FALSE(lv.model()->setData(lv.model()->index(0, 0), int(Qt::Checked), Qt::CheckStateRole));
    EXPECT_EQ(byUser.count(), 1);
}

TEST(ListModel, KeysMatchWithoutRegardToCaseInTheOrderShown)
{
    ListView lv;
    fillByHand(lv, {"A"}, {{"abc-1", {"甲"}}, {"ABC-2", {"乙"}}});
    ListModel *model = lv.listModel();
    EXPECT_EQ(model->findKey(u"ABC-1"), 0);
    EXPECT_EQ(model->findKey(u"abc-2"), 1);
    // The whole key must match; a prefix finds nothing.
    EXPECT_EQ(model->findKey(u"abc"), -1);
    // 乙 sorts before 甲, so ABC-2 moves to row 0 and the lookup must give its new place.
    model->sort(0, Qt::AscendingOrder);
    EXPECT_EQ(model->findKey(u"abc-2"), 0);
    EXPECT_EQ(lv.model()->index(0, 0).data(ListKeyRole).toString(), "ABC-2");
    EXPECT_EQ(lv.model()->headerData(0, Qt::Horizontal, ListKeyRole).toString(), "K1");
}

TEST(ListModel, AHeaderClickSortsAscendingThenReverses)
{
    ListView lv;
    setListColumnSorting(&lv);
    fillFive(lv);
    EXPECT_EQ(keysShown(lv), (QStringList{"k1", "k2", "k3", "k4", "k5"})) << "no sort before the first click";

    // Setting the indicator sorts as a header click would. Reversing turns the unit groups round
    // but leaves k2 before k3 and k1 before k5, as a stable sort must.
    lv.header()->setSortIndicator(1, Qt::AscendingOrder);
    EXPECT_EQ(keysShown(lv), (QStringList{"k4", "k1", "k5", "k2", "k3"}));
    lv.header()->setSortIndicator(1, Qt::DescendingOrder);
    EXPECT_EQ(keysShown(lv), (QStringList{"k2", "k3", "k1", "k5", "k4"}));
}
