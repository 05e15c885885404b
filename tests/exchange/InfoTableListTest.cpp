/*
 * Runs GetInfoTableList against the S_InfoTable table of the database that TestHome supplies. A
 * test first brings the table into the state it needs, by replacing its rows or dropping it, and
 * then checks the returned flag and the list. Where a refusal is expected, the message box is
 * scripted before the call and its icon and title are read afterwards.
 */
#include "ScriptedMessages.h"
#include "TestHome.h"
#include "exchange/InfoTableList.h"
#include "platform/Db.h"

#include <gtest/gtest.h>

using namespace quendal;

namespace {

struct InfoTableListTest : ::testing::Test {
    TestHome home;
    QSqlDatabase db = home.db();

    void setSets(const QList<std::tuple<QString, QString, QVariant>> &rows)
    {
        platform::db::exec(db, "delete from S_InfoTable");
        for (const auto &[name, desc, property] : rows)
            platform::db::exec(db, "insert into S_InfoTable(TblName, TblDesc, Property) values(?,?,?)",
                               {name, desc, property});
    }
};

TEST_F(InfoTableListTest, SetsInNameOrderThenTheUnitTable)
{
    // Inserted out of order so that the sorting shows. The blank name must vanish from the result,
    // and Property turns into MultiRow: 1 gives 0, 0 gives 1, NULL gives 0.
    setSets({{"B01", "成果", 1},
             {"A02", "学历", 0},
             {" ", "空白", 1},
             {"A01", "基本信息", 1},
             {"A05", "进修", QVariant()}});
    // The stale entry shows that the list is replaced, not appended to.
    InfoTableList list{{"stale", "", 1}};
    ASSERT_TRUE(GetInfoTableList(db, list));

    QStringList names;
    QList<int> flags;
    for (const auto &e : list) {
        names << e.TblName;
        flags << e.MultiRow;
    }
    EXPECT_EQ(names, QStringList({"A01", "A02", "A05", "B01", "KDTB76"}));
    // One row per candidate unless the set says otherwise; an unmarked set keeps one row.
    EXPECT_EQ(flags, QList<int>({0, 1, 0, 0, 0}));
    EXPECT_EQ(list.last().TblDesc, "单位推选表");
    EXPECT_TRUE(list.last().isUnitTable());
    EXPECT_FALSE(list.first().isUnitTable());
}

TEST_F(InfoTableListTest, NoSetIsRefusedWithAMessage)
{
    setSets({});
    ScriptedMessages boxes;
    boxes.expect("系统没有设置人员信息集！");
    InfoTableList list{{"stale", "", 1}};
    EXPECT_FALSE(GetInfoTableList(db, list));
    EXPECT_EQ(boxes.only().icon, platform::Icon::Exclamation);
    EXPECT_EQ(boxes.only().title, "人员信息导入导出");
    EXPECT_TRUE(list.isEmpty());
}

TEST_F(InfoTableListTest, ADatabaseErrorIsShownUnderItsTitle)
{
    // With no table the query itself fails, which is a different case from a table with zero rows:
    // the box is Critical, not Exclamation.
    platform::db::exec(db, "drop table S_InfoTable");
    ScriptedMessages boxes;
    boxes.expectDbFailure("S_InfoTable");
    InfoTableList list;
    EXPECT_FALSE(GetInfoTableList(db, list));
    EXPECT_EQ(boxes.only().icon, platform::Icon::Critical);
    EXPECT_EQ(boxes.only().title, "人员信息集");
}

} // namespace
