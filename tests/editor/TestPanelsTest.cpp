// Sets whose panels come later, opened here through specs of the tests' own:
// the continue question of a grid, a one-row set other than the basic record
// with a multi-line box, and what the panel hands to the save engine.
#include "ScriptedMessages.h"
#include "TestHome.h"
#include "editor/FieldModel.h"
#include "editor/InfoSetPanel.h"
#include "editor/MaskedEdit.h"
#include "editor/PanelRegistry.h"
#include "editor/SaveEngine.h"
#include "tests/editor/EditorTestData.h"
#include "tests/editor/FakeEditorHost.h"
#include "tests/editor/PanelFixtures.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using namespace dossora;
using namespace editortest;
using platform::Answer;

namespace {

// Mask, format and tag default to empty, so a plain text box needs just its name, kind and tab
// position.
ControlSpec value(const char *name, ControlKind kind, int tab, const char *mask = "", const char *format = "",
                  const char *tag = "")
{
    return valueControl(name, kind, tab, 400, mask, format, tag);
}

// The work history as a test spec: several rows, the continue question.
PanelSpec workHistory()
{
    // "End" on the last box changes what Enter does there; boxes without it pass the focus on. The
    // grid is added as a fourth control, which the count in the last test includes.
    PanelSpec spec;
    spec.table = "A03";
    spec.designTwips = QSize(9000, 8000);
    spec.moveQuestion = MoveQuestion::Continue;
    spec.controls = {value("A03_A0301_v", ControlKind::Masked, 0, "####年##月", "yyyy年mm月"),
                     value("A03_A0302_v", ControlKind::Text, 1),
                     value("A03_A0303_v", ControlKind::Text, 2, "", "", "End")};
    ControlSpec grid;
    grid.name = "DGItems";
    grid.kind = ControlKind::Grid;
    grid.twips = QRect(100, 2000, 6000, 3000);
    spec.controls << grid;
    return spec;
}

// Talent training as a test spec: one row, counts and a multi-line summary.
PanelSpec talentTraining()
{
    // There is no grid control, so looking up "DGItems" in this panel finds nothing. The tab
    // positions make Enter in the first count lead to the multi-line summary.
    PanelSpec spec;
    spec.table = "A13";
    spec.designTwips = QSize(9000, 8000);
    spec.keyPreview = false;
    spec.gridVisible = false;
    spec.controls = {value("A13_A1302_v", ControlKind::Text, 0), value("A13_A1305_v", ControlKind::MultiLine, 1),
                     value("A13_A1301_v", ControlKind::Text, 2)};
    return spec;
}

// The order of the members matters: host is built from home's database, and members are destroyed
// in reverse, so the database home outlives both the host and the panel.
struct TestPanels : ::testing::Test {
    TestHome home;
    FakeEditorHost host{home.db()};
    std::unique_ptr<InfoSetPanel> panel;

    // The specs have to be registered before open() asks for a panel by name.
    TestPanels()
    {
        registerPanelSpec(workHistory());
        registerPanelSpec(talentTraining());
        addCandidate(home.db(), kPerson, "张三");
    }
    // The registry is shared by the whole test program, so the built-in specs are put back for the
    // tests that follow. The panel goes first, while the spec it was made from is still
    // registered.
    ~TestPanels() override
    {
        panel.reset();
        restoreBuiltInPanelSpecs();
    }
    // The table name yields both the panel name and the order field: "A03" gives "ctrlUserA03" and
    // "A0301". A further call replaces the panel, which leaves earlier references and child
    // pointers dangling.
    InfoSetPanel &open(const QString &table, bool several)
    {
        host.setKey = table;
        panel = createPanel("ctrlUser" + table, host);
        fillAndShow(*panel, home.db(), table, kPerson, several, table + "01");
        return *panel;
    }
    // Record details, controls and field items are taken from the live panel, so a save here
    // stores what was typed and not values prepared by the test.
    SaveEngine::Result save()
    {
        SaveEngine::Request request;
        request.DealType = 3;
        request.WhInfo = panel->WhInfo;
        return SaveEngine::Save(home.db(), request, panel->fieldControls(), &panel->FieldItems);
    }
};

} // namespace

// Moving to another row with unsaved changes raises the question. No keeps the row and the typed
// text, Yes moves on and drops the edit.
TEST_F(TestPanels, TheContinueQuestionRefusesTheMoveUnlessAnsweredYes)
{
    platform::db::exec(home.db(), "insert into A03 (A00, A0399, A0301, A0302) values (?, 1, '1980-01-01', '甲厂')",
                       {kPerson});
    platform::db::exec(home.db(), "insert into A03 (A00, A0399, A0301, A0302) values (?, 2, '1990-01-01', '乙厂')",
                       {kPerson});
    open("A03", true);
    auto *grid = panel->findChild<QTableView *>("DGItems");
    auto *unit = panel->findChild<QLineEdit *>("A03_A0302_v");
    unit->setFocus();
    // One typed character is enough to mark the record as changed; without it the move would go
    // through with no question.
    QTest::keyClicks(unit, "X");
    {
        // Each answer has its own block, so one script is finished before the next begins.
        ScriptedMessages boxes;
        boxes.expect("数据已被修改并未保存，是否继续？", Answer::No);
        grid->setCurrentIndex(grid->model()->index(1, 0));
    }
    EXPECT_EQ(unit->text(), "甲厂X");
    // The grid had already been asked to select row 1, so a refused move has to put the selection
    // back to row 0 as well.
    EXPECT_EQ(grid->currentIndex().row(), 0);
    {
        ScriptedMessages boxes;
        boxes.expect("是否继续？", Answer::Yes);
        grid->setCurrentIndex(grid->model()->index(1, 0));
    }
    EXPECT_EQ(panel->findChild<QLineEdit *>("A03_A0302_v")->text(), "乙厂");
    // The record number follows the grid: row index 1 holds the record with A0399 = 2, which the
    // next save would write to.
    EXPECT_EQ(panel->WhInfo.id(), 2);
}

TEST_F(TestPanels, AOneRowSetWithAMultiLineBoxIsFilledEditedAndSaved)
{
    open("A13", false);
    auto *summary = panel->findChild<QPlainTextEdit *>("A13_A1305_v");
    // The pointer is used below, so the test has to stop here if the box is missing.
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(panel->findChild<QTableView *>("DGItems"), nullptr);
    auto *masters = panel->findChild<QLineEdit *>("A13_A1302_v");
    masters->setFocus();
    QTest::keyClicks(masters, "12");
    QTest::keyClick(masters, Qt::Key_Return); // moves on to the summary
    EXPECT_EQ(QApplication::focusWidget(), summary);
    QTest::keyClicks(summary, "line one");
    QTest::keyClick(summary, Qt::Key_Return); // a box without "End": Enter moves on, no new line
    EXPECT_EQ(summary->toPlainText(), "line one");
    EXPECT_TRUE(panel->WhInfo.IsChange());

    const SaveEngine::Result result = save();
    ASSERT_TRUE(result.saved);
    const platform::db::RowSet rs =
        platform::db::query(home.db(), "select A1302, A1305 from A13 where A00 = ?", {kPerson});
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs.value("A1302").toInt(), 12);
    EXPECT_EQ(rs.text("A1305"), "line one");
}

TEST_F(TestPanels, WhatThePanelShowsIsWhatTheSaveStores)
{
    open("A03", true);
    // Typing six digits is enough because the mask supplies 年 and 月: "198509" shows as 1985年09月.
    auto *start = panel->findChild<MaskedEdit *>("A03_A0301_v");
    start->setFocus();
    QTest::keyClicks(start, "198509");
    auto *unit = panel->findChild<QLineEdit *>("A03_A0302_v");
    unit->setFocus();
    QTest::keyClicks(unit, "Factory");
    const QList<FieldControl> controls = panel->fieldControls();
    // Three value boxes and the grid make four. The list follows the order of the spec, which the
    // index checks below depend on.
    ASSERT_EQ(controls.size(), 4);
    EXPECT_EQ(controls[0].text, "1985年09月");
    EXPECT_EQ(controls[0].mask, "####年##月");
    ASSERT_TRUE(save().saved);
    // The person had no A03 row, so the save inserted one, and the month shown in the box is
    // stored as its first day.
    EXPECT_EQ(platform::db::scalar(home.db(), "select A0301 from A03 where A00 = ?", {kPerson}).toString(),
              "1985-09-01");
}
