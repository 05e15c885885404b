#include "core/common/ModTreeViewOrListView.h"

#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace quendal;

TEST(ModTreeViewOrListView, GetCheckedKeysTakesTickedRowsInOrder)
{
    QTreeWidget lv;
    lv.setColumnCount(1);
    setListCheckBoxes(&lv, true);
    const char *keys[] = {"K-A", "K-B", "K-C", "K-D"};
    for (const char *k : keys) {
        auto *item = new QTreeWidgetItem(QStringList{k});
        setListItemKey(item, k);
        lv.addTopLevelItem(item);
        setListItemChecked(item, false);
    }

    QStringList none{"old"};
    EXPECT_TRUE(GetCheckedKeys(&lv, none));
    EXPECT_EQ(none, QStringList{"old"});

    setListItemChecked(lv.topLevelItem(3), true);
    setListItemChecked(lv.topLevelItem(1), true);
    QStringList ticked;
    EXPECT_TRUE(GetCheckedKeys(&lv, ticked));
    EXPECT_EQ(ticked, (QStringList{"K-B", "K-D"}));

    // A key already held fails, keeping what was added before it.
    QStringList held{"k-d"};
    EXPECT_FALSE(GetCheckedKeys(&lv, held));
    EXPECT_EQ(held, (QStringList{"k-d", "K-B"}));
}

TEST(ModTreeViewOrListView, ListCheckBoxesCanBeTakenAway)
{
    QTreeWidget lv;
    auto *item = new QTreeWidgetItem(QStringList{"a"});
    lv.addTopLevelItem(item);
    EXPECT_FALSE(listHasCheckBoxes(&lv));
    setListCheckBoxes(&lv, true);
    EXPECT_TRUE(item->data(0, Qt::CheckStateRole).isValid());
    setListCheckBoxes(&lv, false);
    EXPECT_FALSE(item->data(0, Qt::CheckStateRole).isValid());
}
