// The overview list window: the messages before a print, what a print or preview produces,
// the caption and the print button around a run, closing the window during a run, and the
// export of the ticked rows.
#include "GeneratedDatabase.h"
#include "ItemToolTip.h"
#include "ListRows.h"
#include "SelectionWidgets.h"
#include "tests/lists/ListOutFixture.h"

#include "ScriptedDialogs.h"
#include "ScriptedMessages.h"
#include "WindowChild.h"
#include "core/output/PersonSelectionList.h"
#include "core/output/clsPrintGoOn.h"
#include "lists/frmPersonListOut.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

using namespace quendal;
using platform::Icon;

namespace {

// Drives the window through the same slots its buttons use. The window is held by a guarded
// pointer that turns null once it is deleted, which the test that closes it during a run relies
// on.
struct FrmPersonListOutTest : ListOutFixture {
    QPointer<frmPersonListOut> win;

    FrmPersonListOutTest()
    {
        // The unit has to exist before the window opens, as its unit box is expected to show it as
        // the current choice.
        state.UserUnitName = "本单位";
        insertUnit("本单位");
    }
    // Opens the window by its menu name through the main window's factory, then finds it among the
    // main window's children, so that it sits in a sub-window frame as activate() and the closing
    // test need.
    frmPersonListOut &open()
    {
        FrmMain *w = makeMain();
        w->setWindowFactory("MnuPersonListOut", makeWindow<frmPersonListOut>());
        w->openFeatureWindow("MnuPersonListOut");
        win = w->findChild<frmPersonListOut *>();
        EXPECT_NE(win, nullptr);
        return *win;
    }
    SelectionWidgets list() const { return selectionWidgets(*win); }
    // Rows count from zero, so tick(4, false) unticks the fifth candidate. The widgets are looked
    // up afresh on each call.
    void tick(int i, bool on) { shownRow(list().lvPerson, i)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked); }
    // Emits the area's signal by hand, so its listeners run at a known moment without depending on
    // a real change of the active window.
    void activate() { emit main->mdiArea()->subWindowActivated(qobject_cast<QMdiSubWindow *>(win->parentWidget())); }
    // Runs f once the run has begun: inside the wait after the first printed page.
    void duringRun(std::function<void()> f) { QMetaObject::invokeMethod(win, std::move(f), Qt::QueuedConnection); }
};

} // namespace

TEST_F(FrmPersonListOutTest, OpensWithItsControlsAndEveryRowTicked)
{
    addCandidates(3);
    open();
    activate();
    EXPECT_EQ(win->windowTitle(), "一览表输出");
    EXPECT_EQ(list().lblDataDesc->text(), "报送单位：");
    EXPECT_EQ(list().cmbUnitGK->currentText(), "001|本单位");
    EXPECT_EQ(child<QCheckBox>(*win, "ChkPrintView")->text(), "打印预览");
    EXPECT_FALSE(child<QCheckBox>(*win, "ChkPrintView")->isChecked());
    EXPECT_EQ(child<QPushButton>(*win, "cmdPrint")->text(), "打印(&P)");
    EXPECT_EQ(child<QPushButton>(*win, "cmdExportToFile")->text(), "输出到 EXCEL");
    EXPECT_EQ(child<QPushButton>(*win, "cmdExit")->text(), "返回(&X)");
    EXPECT_EQ(list().lvPerson->rowCount(), 3);
    // Nothing has been ticked by the test, so the three selected rows are the window's own
    // starting state.
    EXPECT_EQ(win->selectionList().selectedCount(), 3);
    EXPECT_TRUE(child<QPushButton>(*win, "cmdPrint")->isEnabled());
}

TEST_F(FrmPersonListOutTest, EachRefusalShowsItsMessageAndLeavesTheWindowAsItWas)
{
    addCandidates(2);
    open();
    activate();
    struct Case {
        const char *name;
        bool printer;
        bool export_;
        QString text, title;
    };
    // Each case leaves one reason to refuse: without a printer both rows stay ticked, and with a
    // printer both are unticked.
    const QList<Case> cases = {
        {"no printer", false, false, "系统检测到本机器没有安装打印机，请先安装。", "打印机检测"},
        {"nothing ticked", true, false, "没有选择人员！", "一览表输出"},
        {"nothing ticked to export", true, true, "没有选择人员！", "输出到文件"},
    };
    int exports = 0;
    // Replaces the export with a counter, so a refusal that still exported would show up in the
    // count after the loop.
    win->setListExport([&](ListView *, bool) { ++exports; });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        recorder.setHasPrinter(c.printer);
        const bool ticked = c.printer ? false : true;
        tick(0, ticked);
        tick(1, ticked);
        // A fresh recorder of messages for each case, declared before the click because the
        // message appears during it.
        ScriptedMessages messages;
        messages.expect(c.text);
        if (c.export_)
            win->cmdExportToFile_Click();
        else
            win->cmdPrint_Click();
        EXPECT_EQ(messages.only().text, c.text);
        EXPECT_EQ(messages.only().title, c.title);
        EXPECT_EQ(messages.only().icon, Icon::Information);
        EXPECT_EQ(win->windowTitle(), "一览表输出");
        EXPECT_TRUE(child<QPushButton>(*win, "cmdPrint")->isEnabled());
        EXPECT_EQ(list().lvPerson->rowCount(), 2);
    }
    // Checked after all three cases: none of them may have produced a page or an export.
    EXPECT_EQ(recorder.pageCount(), 0);
    EXPECT_EQ(exports, 0);
}

TEST_F(FrmPersonListOutTest, PrintsTheTickedCandidatesUnderTheChosenUnitsName)
{
    addCandidates(10);
    open();
    activate();
    // Unticks the fifth of ten, leaving nine rows. At eight to a page that makes two pages.
    tick(4, false);
    win->cmdPrint_Click();
    ASSERT_EQ(recorder.pages().size(), 2);
    EXPECT_FALSE(recorder.pages().at(0).preview);
    EXPECT_EQ(header(recorder.pages().at(0)), (QStringList{"本单位", "第 1 页", "共 2 页"}));
    // With the fifth candidate left out, the sixth moves up into printed row 5.
    EXPECT_EQ(row(recorder.pages().at(0), 5).at(1), "候选人6");
    // The running number counts printed rows and goes on across pages: the second page starts at
    // 9, although its candidate is the tenth of the list.
    EXPECT_EQ(row(recorder.pages().at(1), 1).mid(0, 2), (QStringList{"9", "候选人10"}));
    EXPECT_EQ(win->windowTitle(), "一览表输出");
    EXPECT_TRUE(child<QPushButton>(*win, "cmdPrint")->isEnabled());
}

TEST_F(FrmPersonListOutTest, WithPrintPreviewTheListIsPreviewedPageByPage)
{
    // Nine rows fill one page and start a second, so the preview has to ask once whether to go on.
    addCandidates(9);
    open();
    activate();
    child<QCheckBox>(*win, "ChkPrintView")->setChecked(true);
    {
        ScriptedDialogs dialogs;
        // The answer is scripted before the click, because cmdPrint_Click does not return until
        // the dialog between the pages is answered.
        dialogs.expect("dlgPrintGoOn", [](QDialog &d) { child<QPushButton>(d, "cmdOk")->click(); });
        win->cmdPrint_Click();
    }
    ASSERT_EQ(recorder.pages().size(), 2);
    EXPECT_TRUE(recorder.pages().at(0).preview);
    EXPECT_TRUE(recorder.pages().at(1).preview);
    // Previewed pages are recorded too, so the page list has two entries while the printed count
    // stays at zero.
    EXPECT_EQ(recorder.printedCount(), 0);
    EXPECT_EQ(win->windowTitle(), "一览表输出");
}

TEST_F(FrmPersonListOutTest, DuringARunTheCaptionSaysSoAndActivationKeepsPrintDisabled)
{
    // Two pages are needed here: the queued code runs in the wait after the first one.
    addCandidates(9);
    open();
    activate();
    QString caption;
    // Both flags start at the value that fails the checks below, so the test cannot pass if the
    // queued code never runs.
    bool enabledAfterActivation = true;
    bool running = false;
    // Queued before the click and run inside it. Capturing locals by reference is sound because
    // they outlive cmdPrint_Click.
    duringRun([&] {
        caption = win->windowTitle();
        activate();
        enabledAfterActivation = child<QPushButton>(*win, "cmdPrint")->isEnabled();
        running = win->outputRunning();
        win->cmdPrint_Click(); // a second press while the run goes on does nothing
    });
    win->cmdPrint_Click();
    EXPECT_EQ(caption, "正在打印，请等候......");
    EXPECT_FALSE(enabledAfterActivation);
    EXPECT_TRUE(running);
    EXPECT_EQ(recorder.printedCount(), 2) << "one run, not two";
    EXPECT_EQ(win->windowTitle(), "一览表输出");
    EXPECT_TRUE(child<QPushButton>(*win, "cmdPrint")->isEnabled());
}

TEST_F(FrmPersonListOutTest, ClosingDuringARunStopsAfterThePageAndClosesWhenItReturns)
{
    // Seventeen rows would take three pages, so a printed count of 1 shows that the run stopped
    // early and did not merely reach its end.
    addCandidates(17);
    open();
    activate();
    // The frame is guarded as well, because both it and the window inside it are expected to go.
    QPointer<QMdiSubWindow> frame = qobject_cast<QMdiSubWindow *>(win->parentWidget());
    ASSERT_NE(frame, nullptr);
    bool stillThere = false;
    duringRun([&] {
        frame->close();
        // Taken right after close(), while cmdPrint_Click of this very window is still executing:
        // neither widget may be deleted or even hidden yet.
        stillThere = !win.isNull() && !frame.isNull() && !win->isHidden() && !frame->isHidden();
    });
    win->cmdPrint_Click();
    EXPECT_TRUE(stillThere) << "the window went while the run was on the stack";
    EXPECT_EQ(recorder.printedCount(), 1);
    // Deletions still pending are carried out here, and only then are the guarded pointers
    // expected to be null.
    flushDeletes();
    EXPECT_TRUE(win.isNull());
    EXPECT_TRUE(frame.isNull());
    // The menu item has to be usable again, or the window could not be opened a second time.
    EXPECT_TRUE(main->menuItem("MnuPersonListOut")->isEnabled());
}

TEST_F(FrmPersonListOutTest, ExportCopiesTheTickedRowsOfTheList)
{
    addCandidates(3);
    open();
    activate();
    tick(1, false);
    QList<QPair<ListView *, bool>> calls;
    win->setListExport([&](ListView *lv, bool onlyChecked) { calls.append({lv, onlyChecked}); });
    win->cmdExportToFile_Click();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls.at(0).first, list().lvPerson);
    EXPECT_TRUE(calls.at(0).second);
    EXPECT_EQ(recorder.pageCount(), 0);
}

// Names with Latin words and middle dots, units of 100 characters, empty optional fields:
// each candidate one line of the list, a unit the column cuts whole in its tooltip, and
// the ticked rows go to print with their texts.
TEST_F(FrmPersonListOutTest, RealTextsShowOneLineACandidateAndPrintEveryTickedRow)
{
    constexpr int count = 30;
    const gendb::GenerateReport made =
        generated::replaceDatabase(state.DbConnName, home.dbPath(), count, 36, generated::realTexts());
    // Without at least one long unit the tooltip check further down would have nothing to work on.
    ASSERT_GE(made.longUnits, 1);
    state.ListType = 2; // this installation's unit and every unit below it
    open();
    main->resize(1000, 700);
    main->show();
    // Row heights and cell positions are measured below, so the window has to be really on screen
    // first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    activate();
    ListView *lv = list().lvPerson;
    ASSERT_EQ(lv->rowCount(), count);
    // The column is found by its caption, so the test does not depend on the order of the columns.
    int unitColumn = -1;
    for (int c = 0; c < lv->columnCount(); ++c) {
        if (lv->caption(c) == "工作单位")
            unitColumn = c;
    }
    ASSERT_GE(unitColumn, 0);
    const int line = lv->fontMetrics().lineSpacing();
    bool longUnitSeen = false;
    for (int row = 0; row < lv->rowCount(); ++row) {
        SCOPED_TRACE(row);
        const QModelIndex unit = lv->model()->index(row, unitColumn);
        // A row whose text wrapped would be at least two line spacings high; anything lower is a
        // single line.
        EXPECT_LT(lv->visualRect(unit).height(), 2 * line);
        // One full-length unit is enough for the tooltip check. Its cell is scrolled into view
        // before the tooltip is asked for.
        if (lv->text(row, unitColumn).size() == 100 && !longUnitSeen) {
            longUnitSeen = true;
            lv->scrollTo(unit);
            EXPECT_EQ(toolTipOf(*lv, unit), lv->text(row, unitColumn)) << "the whole unit in the tooltip";
        }
    }
    EXPECT_TRUE(longUnitSeen);
    QStringList listed;
    // The names are taken from the list in its shown order, so the comparison at the end covers
    // order as well as content.
    for (int row = 0; row < lv->rowCount(); ++row)
        listed << shownRow(lv, row)->text(0);
    win->cmdPrint_Click();
    // Rounds up to whole pages of eight: (30 + 7) / 8 is 4.
    ASSERT_EQ(recorder.pages().size(), (count + 7) / 8);
    QStringList printed;
    for (const RecordedPage &page : recorder.pages()) {
        // The last page holds only 30 - 24 = 6 names. The size check ends the loop there, before
        // it reads rows that were not printed.
        for (int i = 1; i <= 8 && printed.size() < count; ++i)
            printed << row(page, i).at(1);
    }
    EXPECT_EQ(printed, listed) << "every name printed as the list shows it";
}
