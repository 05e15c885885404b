/*
 * Checks how ticked rows are collected by key and how a list's check boxes are switched on and
 * off.
 */
#include "core/common/ModTreeViewOrListView.h"
#include "ListRows.h"

#include <gtest/gtest.h>

using namespace quendal;

TEST(ModTreeViewOrListView, GetCheckedKeysTakesTickedRowsInOrder)
{
    ListView lv;
    setListCheckBoxes(&lv, true);
    fillByHand(lv, {"K"}, {{"K-A", {"K-A"}}, {"K-B", {"K-B"}}, {"K-C", {"K-C"}}, {"K-D", {"K-D"}}});

    // Ticking nothing is a success, and the existing content stays: keys are appended, not put in
    // its place.
    QStringList none{"old"};
    EXPECT_TRUE(GetCheckedKeys(&lv, none));
    EXPECT_EQ(none, QStringList{"old"});

    // Ticked from the bottom up, yet the keys come out in row order.
    lv.setChecked(3, true);
    lv.setChecked(1, true);
    QStringList ticked;
    EXPECT_TRUE(GetCheckedKeys(&lv, ticked));
    EXPECT_EQ(ticked, (QStringList{"K-B", "K-D"}));

    // A key already held fails, keeping what was added before it.
    QStringList held{"k-d"};
    // K-B is added, then K-D meets k-d, which is equal without regard to case.
    EXPECT_FALSE(GetCheckedKeys(&lv, held));
    EXPECT_EQ(held, (QStringList{"k-d", "K-B"}));
}

TEST(ModTreeViewOrListView, ListCheckBoxesCanBeTakenAway)
{
    ListView lv;
    fillByHand(lv, {"A"}, {{"a", {"a"}}});
    const QModelIndex item = lv.model()->index(0, 0);
    EXPECT_FALSE(listHasCheckBoxes(&lv));
    setListCheckBoxes(&lv, true);
    EXPECT_TRUE(item.data(Qt::CheckStateRole).isValid());
    setListCheckBoxes(&lv, false);
    EXPECT_FALSE(item.data(Qt::CheckStateRole).isValid());
}
