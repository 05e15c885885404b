/*
 * Checks filling a combo box from a query and finding an entry by its text. The fill tests use a
 * small code table and watch currentIndexChanged, because code that reacts to the selection must
 * run once for a filled list and not at all for an empty one. The lookup test needs no database.
 */
#include "core/common/ModComboBox.h"

#include "ScriptedMessages.h"
#include "TestHome.h"
#include "core/common/PublicFunction.h"
#include "core/common/cError.h"
#include "platform/Db.h"
#include "platform/MessageBox.h"

#include <QComboBox>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace quendal;

class ComboTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::setApplicationTitle("测试系统");
        db = home.db();
        // Empties the table first, so the four rows below are the whole list. They are inserted
        // out of order; the unit query puts the shorter codes first.
        platform::db::exec(db, "delete from KDTB76");
        const char *rows[][2] = {{"001001", "下级一"}, {"001", " 本单位 "}, {"002", ""}, {"001002", "下级二"}};
        for (const auto &r : rows)
            platform::db::exec(db, "insert into KDTB76(DmCod,DmCpt,DmLevCod) values(?,?,?)",
                               {PadStr(QString(r[0]), 15, "0", false), QString::fromUtf8(r[1]), QString(r[0])});
    }
    TestHome home;
    QSqlDatabase db;
};

TEST_F(ComboTest, FillComboAddsEntriesAndSelectsTheFirstOnce)
{
    QComboBox combo;
    combo.addItem("stale");
    // The spy starts after the stale entry is in, since adding to an empty combo box already
    // changes the index.
    QSignalSpy changed(&combo, &QComboBox::currentIndexChanged);
    FillUnitCombo(db, &combo);
    ASSERT_EQ(combo.count(), 4);
    EXPECT_EQ(combo.itemText(0), "001|本单位");
    // An empty caption appears as one blank, while " 本单位 " above loses its outer blanks.
    EXPECT_EQ(combo.itemText(1), "002| ");
    EXPECT_EQ(combo.itemText(2), "001001|下级一");
    EXPECT_EQ(combo.itemText(3), "001002|下级二");
    EXPECT_EQ(combo.currentIndex(), 0);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 0);
}

TEST_F(ComboTest, FillComboWithoutRecordsLeavesTheListEmpty)
{
    QComboBox combo;
    combo.addItem("stale");
    QSignalSpy changed(&combo, &QComboBox::currentIndexChanged);
    FillCombo(db, "select DmCod,DmCpt from KDTB76 where DmCod = 'none'", &combo, {"DmCod", "DmCpt"});
    EXPECT_EQ(combo.count(), 0);
    EXPECT_EQ(combo.currentIndex(), -1);
    // Removing the stale entry moves the index from 0 to -1, yet no signal may come of it.
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(ComboTest, FillComboReportsAFailureWithoutSelecting)
{
    ScriptedMessages boxes;
    boxes.expect("FillControl: ");
    QComboBox combo;
    combo.addItem("stale");
    // The first field exists and the second does not; no half-built entry may remain.
    FillCombo(db, kUnitComboSql, &combo, {"DmLevCod", "NoSuchField"});
    const platform::MessageRequest box = boxes.only();
    EXPECT_EQ(box.icon, platform::Icon::None);
    EXPECT_EQ(box.buttons, platform::Buttons::Ok);
    EXPECT_EQ(box.title, "测试系统");
    EXPECT_TRUE(box.text.endsWith(". " + QString::number(ErrDatabase))) << box.text.toStdString();
    EXPECT_EQ(combo.count(), 0);
    EXPECT_EQ(combo.currentIndex(), -1);
}

TEST(ModComboBox, GetComboIndexMatchesTrimmedEntries)
{
    QComboBox combo;
    combo.addItems({"001|本单位", " 001001|下级 ", "", "A|b"});
    struct Case {
        QVariant value;
        bool exact;
        int expected;
    };
    // Both sides are trimmed. An exact search compares the whole text, the other looks for the
    // value inside it, and case counts in both. "01" occurs in entries 0 and 1, and the first
    // wins. A blank or null value finds nothing, even though entry 2 is empty.
    const Case cases[] = {
        {QString(" 001001|下级 "), true, 1},
        {QString("001001|下级"), true, 1},
        {QString("01"), false, 0},
        {QString("下级"), false, 1},
        {QString("01"), true, -1},
        {QString("   "), true, -1},
        {QString(""), false, -1},
        {QVariant(), false, -1},
        {QString("a|b"), true, -1},
        {QString("a"), false, -1},
        {QString("A"), false, 3},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GetComboIndex(&combo, c.value, c.exact), c.expected) << c.value.toString().toStdString();
    QComboBox empty;
    EXPECT_EQ(GetComboIndex(&empty, QString("x"), false), -1);
}
