/*
 * Drives the grid window for subordinate units and compares what it shows, and what it leaves in
 * KDTB76, with a small unit tree. The fixture inserts the tree first, open() then builds the
 * window from it, and edits pass through one shared editor, Text1, which MSHFlexGrid1_Click puts
 * on a cell. Clicking another cell commits the text to the grid; the table changes when cmd_ok is
 * clicked. Expected message boxes have to be scripted before the action that raises them.
 */
#include "WindowFixture.h"

#include "ScriptedMessages.h"
#include "WindowChild.h"
#include "admin/frmSubUnitSet.h"
#include "core/common/UnitCodes.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTest>

using namespace quendal;
using platform::Answer;
using platform::Icon;

namespace {

struct SubUnitSetTest : WindowFixture {
    std::unique_ptr<frmSubUnitSet> dlg;

    // The window's controls, by object name.
    QTableWidget *MSHFlexGrid1() const { return child<QTableWidget>(*dlg, "MSHFlexGrid1"); }
    QLineEdit *Text1() const { return child<QLineEdit>(*dlg, "Text1"); }
    QPushButton *cmd_cancel() const { return child<QPushButton>(*dlg, "cmd_cancel"); }
    QPushButton *cmd_ok() const { return child<QPushButton>(*dlg, "cmd_ok"); }

    // The tree covers the cases a removal must tell apart: 001 is the user's own unit, 001001 has
    // a candidate, 001003 has a unit below it, and nothing depends on 001002. With 001003 as the
    // highest direct child, the next new code is 001004.
    SubUnitSetTest()
    {
        unit("001", "本单位", "本单位路1号");
        unit("001001", "有人单位", "甲路");
        unit("001002", "空单位", "乙路");
        unit("001003", "上级单位", "丙路");
        unit("001003001", "下级单位", "丁路");
        sql("insert into A01 (A00,A0101,A0115A) values ('P1','某人',?)", {unitCodeOf("001001")});
    }
    void unit(const QString &lev, const QString &name, const QString &address)
    {
        // The abbreviation 简称 and DmAttr 2 differ from what a new unit receives (its own name and
        // 1), so a save that rewrote an existing row like a new one would show up in table().
        sql("insert into KDTB76 (DmCod,DmCpt,DmLevCod,Address,PostalCode,PhoneCode,PersonName,DmAbr,DmAttr)"
            " values (?,?,?,?,'100000','010-1','联系人','简称','2')",
            {unitCodeOf(lev), name, lev, address});
    }
    frmSubUnitSet &open()
    {
        // Rows and triggers a test needs at load time must be in the database before this point.
        // The window is then shown and activated because isVisible() on the editor and the
        // keyboard focus depend on it.
        dlg = std::make_unique<frmSubUnitSet>(state);
        dlg->LoadForm();
        EXPECT_FALSE(dlg->IsLoadError);
        dlg->show();
        QApplication::setActiveWindow(dlg.get());
        return *dlg;
    }
    QStringList column(int c) const
    {
        QStringList out;
        // Each cell read here must hold an item, the blank name of the last row included, since
        // item() returns null for a cell without one.
        for (int r = 0; r < MSHFlexGrid1()->rowCount(); ++r)
            out << MSHFlexGrid1()->item(r, c)->text();
        return out;
    }
    // Compares whole names and gives the first match. The result is -1 when no row has the name,
    // which is how the tests see that a unit has left the grid.
    int rowOf(const QString &name) const { return column(1).indexOf(name); }
    // Opens the editor on a row's name, types the text and leaves the cell by clicking the code column.
    void rename(int row, const QString &text)
    {
        dlg->MSHFlexGrid1_Click(row, 1);
        // A failed ASSERT leaves this helper but not the calling test, which goes on with its next
        // line.
        ASSERT_TRUE(Text1()->isVisible());
        Text1()->setText(text);
        // A refused text keeps the editor open. That is not checked here, so tests of a refusal
        // look at Text1 themselves.
        dlg->MSHFlexGrid1_Click(row, 0);
    }
    // Every stored value of the unit table, row by row.
    QStringList table()
    {
        QStringList out;
        // Sorting by DmCod fixes the positions that tests index: 0 is 001, 1 is 001001, 2 is
        // 001002. Selecting every column also catches changes to values the grid does not display.
        platform::db::RowSet rs = platform::db::query(db(), "select * from KDTB76 order by DmCod");
        for (; !rs.eof(); rs.moveNext()) {
            QStringList values;
            for (int i = 0; i < rs.fieldCount(); ++i)
                values << rs.value(i).toString();
            out << values.join('|');
        }
        return out;
    }
};

TEST_F(SubUnitSetTest, TheGridMarksUnitsWithCandidatesAndEndsWithTheCodeOfTheNextNewUnit)
{
    open();
    // The asterisk marks 001001, the one unit with a candidate. The last row continues from the
    // direct child 001003, although 001003001 is sorted after it.
    EXPECT_EQ(column(0), (QStringList{"001000000000000", "*001001000000000", "001002000000000", "001003000000000",
                                      "001003001000000", "001004000000000"}));
    EXPECT_EQ(column(1), (QStringList{"本单位", "有人单位", "空单位", "上级单位", "下级单位", ""}));
    EXPECT_EQ(dlg->windowTitle(), "下级单位设置");
    EXPECT_FALSE(Text1()->isVisible());
}

TEST_F(SubUnitSetTest, ARenameWritesOnlyThatNameAndLeavesEveryOtherValue)
{
    const QStringList before = table();
    open();
    // The blanks around the new name are expected to be gone from the stored value, while no box
    // is scripted for the rename.
    rename(rowOf("空单位"), "  改名单位  ");
    EXPECT_FALSE(Text1()->isVisible());
    // A unit with candidates is found by its code, not by the marked text.
    rename(rowOf("有人单位"), "有人单位新名");
    cmd_ok()->click();
    EXPECT_FALSE(dlg->isVisible());
    QStringList expected = before;
    // The bars tie the replacement to the whole name field, so the other joined values of the row
    // stay as they were read.
    expected[1].replace("|有人单位|", "|有人单位新名|");
    expected[2].replace("|空单位|", "|改名单位|");
    EXPECT_EQ(table(), expected);
}

TEST_F(SubUnitSetTest, NamesThatAreTooLongOrTakenAreRefused)
{
    open();
    ScriptedMessages boxes;
    // The second text ends with the code cell of the row that already has the name, mark included.
    boxes.expect("单位名称的长度不能超过50 个字符！").expect("单位名称不可重复--*001001000000000");
    const int row = rowOf("空单位");
    // 51 characters is one over the limit. The box can appear only if the editor itself accepts
    // them; a maximum length of 50 would cut the text before the check.
    rename(row, QString(51, u'名'));
    EXPECT_TRUE(Text1()->isVisible());
    // The refusal left the editor on the same row, so the next attempt just replaces its text.
    Text1()->setText("有人单位");
    dlg->MSHFlexGrid1_Click(row, 0);
    ASSERT_EQ(boxes.shown().size(), 2);
    EXPECT_EQ(boxes.shown()[0].icon, Icon::Information);
    EXPECT_EQ(boxes.shown()[0].title, "下级单位设置");
    EXPECT_EQ(boxes.shown()[1].icon, Icon::None);
    EXPECT_EQ(boxes.shown()[1].title, "系统提示：");
    EXPECT_EQ(MSHFlexGrid1()->item(row, 1)->text(), "空单位");
    // Fifty characters are fine.
    Text1()->setText(QString(50, u'名'));
    dlg->MSHFlexGrid1_Click(row, 0);
    EXPECT_EQ(MSHFlexGrid1()->item(row, 1)->text(), QString(50, u'名'));
}

TEST_F(SubUnitSetTest, EmptyingANameRemovesTheUnitOnlyWhenNothingDependsOnIt)
{
    struct Case {
        QString unit;
        QString refusal;
    };
    // 001 also has units below it, yet its expected text is the one for the own unit, so that
    // check must come before the one for subordinates.
    const QList<Case> refused{
        {"有人单位", "对应单位有人员存在不可删除"},
        {"本单位", "本单位不可删除"},
        {"上级单位", "对应单位有下级单位存在不可删除"},
    };
    const QStringList before = table();
    open();
    for (const Case &c : refused) {
        ScriptedMessages boxes;
        boxes.expect(c.refusal);
        const int row = rowOf(c.unit);
        // Committing an empty name is the request to remove the unit.
        rename(row, "");
        EXPECT_EQ(boxes.only().title, "系统提示：") << c.unit.toStdString();
        // The editor opens again on the unit, which stays.
        EXPECT_TRUE(Text1()->isVisible());
        EXPECT_EQ(Text1()->text(), c.unit);
        EXPECT_EQ(rowOf(c.unit), row);
        // Commits the restored name unchanged, which closes the editor before the next case
        // begins.
        dlg->MSHFlexGrid1_Click(row, 0);
    }
    {
        ScriptedMessages boxes;
        boxes.expect("你确定删除此单位？", Answer::Cancel);
        rename(rowOf("空单位"), "");
        EXPECT_EQ(boxes.only().buttons, platform::Buttons::OkCancel);
        EXPECT_EQ(Text1()->text(), "空单位");
        Text1()->setText("空单位");
        dlg->MSHFlexGrid1_Click(rowOf("空单位"), 0);
    }
    ScriptedMessages boxes;
    boxes.expect("你确定删除此单位？", Answer::Ok);
    rename(rowOf("空单位"), "");
    EXPECT_EQ(rowOf("空单位"), -1);
    cmd_ok()->click();
    QStringList expected = before;
    // Index 2 is 001002, the unit just removed; the remaining rows must match value for value.
    expected.removeAt(2);
    EXPECT_EQ(table(), expected);
}

TEST_F(SubUnitSetTest, NewUnitsGetTheShownCodesBelowThisUnit)
{
    open();
    const int last = MSHFlexGrid1()->rowCount() - 1;
    dlg->MSHFlexGrid1_Click(last, 1);
    ASSERT_TRUE(Text1()->isVisible());
    // Opening the last row appends the next one.
    EXPECT_EQ(MSHFlexGrid1()->rowCount(), last + 2);
    EXPECT_EQ(MSHFlexGrid1()->item(last + 1, 0)->text(), "001005000000000");
    Text1()->setText("新单位甲");
    QTest::keyClick(Text1(), Qt::Key_Return);
    // Enter moved the editor on to the next new row.
    EXPECT_TRUE(Text1()->isVisible());
    Text1()->setText("新单位乙");
    // The second name is still in the open editor here. Confirming has to commit it first, or
    // 001005 would be missing from the table.
    cmd_ok()->click();
    EXPECT_FALSE(dlg->isVisible());
    platform::db::RowSet rs = platform::db::query(
        db(),
        "select DmCod,DmCpt,DmLevCod,DmAbr,DmAttr from KDTB76 where DmLevCod in ('001004','001005') order by DmCod");
    QStringList added;
    for (; !rs.eof(); rs.moveNext())
        added << QStringList{rs.text("DmCod"), rs.text("DmCpt"), rs.text("DmLevCod"), rs.text("DmAbr"),
                             rs.text("DmAttr")}
                     .join('|');
    EXPECT_EQ(added, (QStringList{"001004000000000|新单位甲|001004|新单位甲|1",
                                  "001005000000000|新单位乙|001005|新单位乙|1"}));
}

TEST_F(SubUnitSetTest, APastedNameIsCommittedAndStoredWithoutWhatAPackageCannotCarry)
{
    open();
    const int last = MSHFlexGrid1()->rowCount() - 1;
    dlg->MSHFlexGrid1_Click(last, 1);
    ASSERT_EQ(QApplication::focusWidget(), Text1());
    QGuiApplication::clipboard()->setText(QStringLiteral("新\u000B单位\uFFFF"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Text1()->text(), "新单位");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(MSHFlexGrid1()->item(last, 1)->text(), "新单位");
    {
        // A name put into the editor without its signals is cleaned when committed.
        const QSignalBlocker quiet(Text1());
        Text1()->setText(QStringLiteral("\uFFFE另一\u0001单位"));
    }
    cmd_ok()->click();
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(platform::db::scalar(db(), "select group_concat(DmCpt, '/') from (select DmCpt from KDTB76 where "
                                         "DmLevCod in ('001004', '001005') order by DmCod)")
                  .toString(),
              "新单位/另一单位");
}

TEST_F(SubUnitSetTest, EnterOnAnEmptyLastRowGoesNoFurther)
{
    open();
    dlg->MSHFlexGrid1_Click(MSHFlexGrid1()->rowCount() - 1, 1);
    ScriptedMessages boxes;
    // Opening the last row has already appended one below it, so this box comes from the blank
    // name and not from a lack of rows.
    boxes.expect("到达最底端不可移动");
    QTest::keyClick(Text1(), Qt::Key_Return);
    EXPECT_EQ(boxes.only().title, "系统提示");
    EXPECT_EQ(boxes.only().icon, Icon::None);
}

TEST_F(SubUnitSetTest, UpAndDownCarryTheEditorAndItsCommittedText)
{
    open();
    const int row = rowOf("空单位");
    dlg->MSHFlexGrid1_Click(row, 1);
    Text1()->setText("新名字");
    QTest::keyClick(Text1(), Qt::Key_Up);
    EXPECT_EQ(MSHFlexGrid1()->item(row, 1)->text(), "新名字");
    EXPECT_EQ(Text1()->text(), "有人单位");
    // The whole name is selected after the move, so typing replaces it.
    EXPECT_EQ(Text1()->selectedText(), "有人单位");
    QTest::keyClick(Text1(), Qt::Key_Up);
    // The first Up went from row 2 to row 1 and the second to row 0. This third one must stay
    // there, which the later Down to row 1 confirms.
    QTest::keyClick(Text1(), Qt::Key_Up);
    EXPECT_EQ(Text1()->text(), "本单位");
    QTest::keyClick(Text1(), Qt::Key_Down);
    EXPECT_EQ(Text1()->text(), "有人单位");
}

TEST_F(SubUnitSetTest, AFailedSaveWritesNothingAndKeepsTheWindowAndTheEdits)
{
    const QStringList before = table();
    // Only insertions fail, so the rename alone could be stored. Comparing the whole table shows
    // that it is not kept when the new unit is refused.
    sql("create trigger no_new_units before insert on KDTB76 begin select raise(abort, '不许新增'); end");
    open();
    rename(rowOf("空单位"), "改名单位");
    const int last = MSHFlexGrid1()->rowCount() - 1;
    rename(last, "新单位");
    ScriptedMessages boxes;
    boxes.expect("保存数据时出错");
    cmd_ok()->click();
    EXPECT_EQ(boxes.only().title, "系统提示");
    EXPECT_EQ(table(), before);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_NE(rowOf("改名单位"), -1);
    EXPECT_NE(rowOf("新单位"), -1);
}

TEST_F(SubUnitSetTest, StoredDuplicateNamesStopTheSave)
{
    // Puts the same name on 001002 and 001003001 behind the window's back. The edit below touches
    // neither, so it commits quietly and the duplicate is found by the check at saving.
    sql("update KDTB76 set DmCpt = '空单位' where DmLevCod = '001003001'");
    const QStringList before = table();
    open();
    rename(rowOf("上级单位"), "上级单位二");
    ScriptedMessages boxes;
    boxes.expect("当前行与其它行重复！");
    cmd_ok()->click();
    EXPECT_EQ(boxes.only().icon, Icon::Information);
    EXPECT_EQ(table(), before);
    EXPECT_TRUE(dlg->isVisible());
}

TEST_F(SubUnitSetTest, CancelWritesNothing)
{
    const QStringList before = table();
    open();
    rename(rowOf("空单位"), "改名单位");
    cmd_cancel()->click();
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(table(), before);
}

TEST_F(SubUnitSetTest, ScrollingTheGridHidesTheEditor)
{
    // Gives the level codes 001010 to 001039, clear of the fixture's own. The rows must overflow
    // the grid: without a scroll range, setValue() would change nothing and the editor would stay.
    for (int i = 0; i < 30; ++i)
        unit(QStringLiteral("0010%1").arg(i + 10, 2, 10, QChar(u'0')), QStringLiteral("单位%1").arg(i), "路");
    open();
    dlg->MSHFlexGrid1_Click(1, 1);
    ASSERT_TRUE(Text1()->isVisible());
    MSHFlexGrid1()->verticalScrollBar()->setValue(MSHFlexGrid1()->verticalScrollBar()->maximum());
    EXPECT_FALSE(Text1()->isVisible());
}

} // namespace
