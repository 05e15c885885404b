// The two document output windows: the checks before an output, what the
// output object is handed, the print button and caption around it, and
// closing the window while the output runs.
#include "ListRows.h"
#include "PrintRecorder.h"
#include "SelectionWidgets.h"
#include "WindowFixture.h"

#include "ScriptedDialogs.h"
#include "ScriptedMessages.h"
#include "WindowChild.h"
#include "core/common/ModCollection.h"
#include "core/common/ModTreeViewOrListView.h"
#include "core/common/Twips.h"
#include "core/output/OutputObject.h"
#include "core/output/PersonSelectionList.h"
#include "core/output/clsPrintGoOn.h"
#include "documents/frmPersonApplyOut.h"
#include "documents/frmPersonHZReport.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

using namespace quendal;
using platform::Icon;

namespace {

// The number is padded to eight decimal digits to keep the GUID layout: idOf(2) is
// 00000002-0000-4000-8000-000000000000.
QString idOf(int n) { return QStringLiteral("%1-0000-4000-8000-000000000000").arg(n, 8, 10, QLatin1Char('0')); }

// What each output made by a window was handed, and what it did.
struct OutputRecord {
    QString clsName, unitNme, a00Lst, connection;
    QStringList made;
};

// A document output that records instead of filling documents.
class RecordingOutput : public DocumentOutput {
public:
    // The record is kept by reference and must stay where it is while the output runs; adding to
    // the list that holds it could move it.
    RecordingOutput(OutputRecord &record, std::function<void(const QString &)> during)
        : m_record(record), m_during(std::move(during))
    {}
    bool PrinterOut() override
    {
        // The settings are noted before the base class starts its loop, so they are recorded even
        // when no document gets made. The base then calls produceDocument for the candidates in
        // turn.
        m_record.clsName = ClsName();
        m_record.unitNme = UnitNme();
        m_record.a00Lst = A00Lst();
        m_record.connection = DbsConnection().connectionName();
        return DocumentOutput::PrinterOut();
    }

protected:
    bool produceDocument(const QString &a00) override
    {
        // The id is noted before the callback runs, so a document during which the test closes the
        // window still counts as made.
        m_record.made << a00;
        if (m_during)
            m_during(a00);
        return true;
    }
    QString loopErrorText() const override { return QStringLiteral("输出出错！"); }

private:
    OutputRecord &m_record;
    std::function<void(const QString &)> m_during;
};

// Printers installed or not, as the test says, while this is in place; no page reaches a
// real printer.
class ScopedPrinters : public PrintRecorder {
public:
    explicit ScopedPrinters(bool installed) : PrintRecorder(Output::Captions) { setHasPrinter(installed); }
};

// What differs between the two windows: the caption on opening, the caption after the first click
// on print, and whether the window stands on its own (separate) or in a frame of the main window's
// workspace.
struct WindowKindCase {
    const char *menuItem;
    QString designCaption;
    QString outputName;
    bool separate;
};
const QList<WindowKindCase> kWindows = {
    {"MnuPersonApplyOut", "推荐书输出", "推荐表输出", false},
    {"mnuHXRCGSJHZB", "候选人成果事迹汇总表", "成果事迹汇总表输出", true},
};

struct DocumentOutputWindowTest : WindowFixture {
    QList<OutputRecord> outputs;
    std::function<void(const QString &)> during;
    // A guarded pointer that turns null when the window is deleted, which is how the tests see
    // that it has really gone.
    QPointer<DocumentOutputWindow> win;

    void threeCandidates()
    {
        state.UserUnitName = "本单位";
        insertUnit("本单位");
        // The list shows these candidates in the order of n, so row i holds idOf(i + 1). The tests
        // rely on this when they tick by row and then compare ids.
        for (int n = 1; n <= 3; ++n)
            sql("insert into A01 (A00, A0101, A0102, A0115A, A0199) values (?, ?, '1', '001000000000000', ?)",
                {idOf(n), QStringLiteral("候选人%1").arg(n), n});
    }
    // The window of a menu item, opened by the main window, with a recording output.
    DocumentOutputWindow &open(const char *menuItem)
    {
        // The main window is made on the first call and reused afterwards, so a test can open one
        // window after the other in a loop.
        FrmMain *w = main ? main.data() : makeMain();
        if (QString(menuItem) == "MnuPersonApplyOut")
            w->setWindowFactory(menuItem, makeWindow<frmPersonApplyOut>());
        else
            w->setWindowFactory(menuItem, makeWindow<frmPersonHZReport>());
        w->openFeatureWindow(menuItem);
        win = w->findChild<DocumentOutputWindow *>();
        // The window may not be a child of the main window when it stands on its own, so the
        // top-level widgets are searched as well.
        if (!win)
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *found = qobject_cast<DocumentOutputWindow *>(top))
                    win = found;
        EXPECT_NE(win, nullptr);
        // Runs when the window asks for an output, not when it is opened. Each call adds a fresh
        // record and copies during as it is then, so a test may set during after open but must do
        // so before clicking print.
        win->setOutputFactory([this](const AppState &) {
            outputs << OutputRecord();
            return std::make_unique<RecordingOutput>(outputs.last(), during);
        });
        return *win;
    }
    SelectionWidgets list() const { return selectionWidgets(*win); }
    void tick(int i, bool on) { shownRow(list().lvPerson, i)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked); }
    QList<bool> ticks() const
    {
        QList<bool> t;
        for (int i = 0; i < list().lvPerson->rowCount(); ++i)
            t << listItemChecked(shownRow(list().lvPerson, i));
        return t;
    }
    // The window as the main window activates it.
    void activate()
    {
        // A window in the workspace learns of its activation from the MDI area's signal, a
        // separate one from its own event, so the matching one is imitated here.
        if (auto *frame = qobject_cast<QMdiSubWindow *>(win->parentWidget())) {
            emit main->mdiArea()->subWindowActivated(frame);
        } else {
            QEvent activation(QEvent::WindowActivate);
            QApplication::sendEvent(win, &activation);
        }
    }
};

} // namespace

TEST_F(DocumentOutputWindowTest, EachMenuItemOpensItsWindowAsTheMenuTableSays)
{
    threeCandidates();
    for (const WindowKindCase &c : kWindows) {
        SCOPED_TRACE(c.menuItem);
        open(c.menuItem);
        ASSERT_NE(win, nullptr);
        EXPECT_EQ(win->windowTitle(), c.designCaption);
        EXPECT_EQ(win->isWindow(), c.separate);
        EXPECT_EQ(qobject_cast<QMdiSubWindow *>(win->parentWidget()) != nullptr, !c.separate);
        // The menu item is disabled as long as its window exists and comes back once the window is
        // deleted, as the end of the loop checks.
        EXPECT_FALSE(main->menuItem(c.menuItem)->isEnabled());
        EXPECT_EQ(list().lvPerson->rowCount(), 3);
        EXPECT_EQ(list().cmbUnitGK->currentText(), "001|本单位");
        EXPECT_EQ(child<QPushButton>(*win, "cmdPrint")->text(), "打印(&P)");
        EXPECT_EQ(child<QPushButton>(*win, "cmdExit")->text(), "返回(&X)");
        EXPECT_TRUE(child<QPushButton>(*win, "cmdPrint")->isEnabled());
        win->cmdExit_Click();
        // Closing only schedules the deletion; the pending deletes have to be run before the
        // pointer can be null.
        flushDeletes();
        EXPECT_TRUE(win.isNull());
        EXPECT_TRUE(main->menuItem(c.menuItem)->isEnabled());
    }
}

TEST_F(DocumentOutputWindowTest, TheSummaryWindowSitsEveryControlLower)
{
    threeCandidates();
    AppState &s = state;
    frmPersonApplyOut apply(s);
    frmPersonHZReport summary(s);
    // Neither window is shown, so the layouts are activated by hand; until then the controls have
    // no real positions to compare.
    for (QWidget *w : {static_cast<QWidget *>(&apply), static_cast<QWidget *>(&summary)})
        w->layout()->activate();
    const auto topOf = [](const DocumentOutputWindow &w, const char *name) {
        return w.findChild<QWidget *>(name)->geometry().top();
    };
    for (const char *name : {"cmbUnitGK", "lvPerson", "cmdPrint"}) {
        SCOPED_TRACE(name);
        // Only the difference between the two windows is checked, so the result does not hang on
        // absolute positions. At 96 dpi, 105 twips are 7 pixels.
        EXPECT_EQ(topOf(summary, name) - topOf(apply, name), twipsToPixels(105));
    }
    EXPECT_GT(apply.findChild<QWidget *>("lvPerson")->height(), apply.height() * 3 / 4);
    EXPECT_LT(apply.findChild<QWidget *>("cmdPrint")->x(), apply.findChild<QWidget *>("cmdExit")->x());
}

TEST_F(DocumentOutputWindowTest, WithoutAPrinterNothingIsProduced)
{
    threeCandidates();
    ScopedPrinters none(false);
    for (const WindowKindCase &c : kWindows) {
        SCOPED_TRACE(c.menuItem);
        outputs.clear();
        open(c.menuItem);
        ScriptedMessages messages;
        messages.expect("系统检测到本机器没有安装打印机，请先安装。");
        win->cmdPrint_Click();
        EXPECT_EQ(messages.only().title, "打印机检测");
        EXPECT_EQ(messages.only().icon, Icon::Information);
        // The printer check comes before the output is created, so the factory is not even called.
        // The caption has changed to the output's name all the same, and the refusal does not put
        // it back.
        EXPECT_TRUE(outputs.isEmpty());
        EXPECT_TRUE(child<QPushButton>(*win, "cmdPrint")->isEnabled());
        EXPECT_EQ(win->windowTitle(), c.outputName);
    }
}

TEST_F(DocumentOutputWindowTest, NobodyTickedIsRefusedUnderTheCurrentCaption)
{
    threeCandidates();
    ScopedPrinters installed(true);
    for (const WindowKindCase &c : kWindows) {
        SCOPED_TRACE(c.menuItem);
        outputs.clear();
        open(c.menuItem);
        // The candidates start out ticked, so one click on the select-all box clears them.
        list().chkAllPerson->click();
        ScriptedMessages messages;
        messages.expect("没有选择人员！").expect("没有选择人员！");
        win->cmdPrint_Click();
        // The second click shows when the caption changes: the first refusal still carries the
        // opening caption, the second already the output's name.
        win->cmdPrint_Click();
        ASSERT_EQ(messages.shown().size(), 2);
        EXPECT_EQ(messages.shown()[0].title, c.designCaption);
        EXPECT_EQ(messages.shown()[1].title, c.outputName);
        EXPECT_EQ(messages.shown()[0].icon, Icon::Information);
        EXPECT_TRUE(outputs.isEmpty());
        EXPECT_TRUE(child<QPushButton>(*win, "cmdPrint")->isEnabled());
    }
}

TEST_F(DocumentOutputWindowTest, TheOutputGetsItsNameTheUnitCaptionTheTickedIdsAndTheConnection)
{
    threeCandidates();
    ScopedPrinters installed(true);
    struct Case {
        const char *what;
        QString text;
        QString unitNme;
    };
    // The unit caption is what follows the first bar, with outer blanks removed: "  001|甲|乙 "
    // gives "甲|乙". Text without a bar is taken whole, and empty text stays empty.
    const QList<Case> cases = {
        {"an entry", "001|本单位", "本单位"},
        {"an entry with blanks and a second bar", "  001|甲|乙 ", "甲|乙"},
        {"empty text", "", ""},
        {"typed text without a bar", "某单位", "某单位"},
    };
    open("MnuPersonApplyOut");
    // Candidate 2 is unticked once for all cases. Each case expects ids 1 and 3 again, so changing
    // the unit text must neither reload the list nor reset the ticks.
    tick(1, false);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        outputs.clear();
        list().cmbUnitGK->setEditText(c.text);
        ScriptedDialogs dialogs;
        // Two candidates are ticked, so the question whether to go on comes once, between them; OK
        // lets the second document be made.
        dialogs.expect("dlgPrintGoOn", [](QDialog &d) { child<QPushButton>(d, "cmdOk")->click(); });
        win->cmdPrint_Click();
        ASSERT_EQ(outputs.size(), 1);
        EXPECT_EQ(outputs[0].clsName, "推荐表输出");
        EXPECT_EQ(outputs[0].unitNme, c.unitNme);
        EXPECT_EQ(outputs[0].a00Lst, GetSqlInList({idOf(1), idOf(3)}));
        EXPECT_EQ(outputs[0].connection, state.DbConnName);
        EXPECT_EQ(outputs[0].made, (QStringList{idOf(1), idOf(3)}));
    }
}

TEST_F(DocumentOutputWindowTest, PrintStaysDisabledAndInertWhileTheOutputRunsAndTicksAreKept)
{
    threeCandidates();
    ScopedPrinters installed(true);
    for (const WindowKindCase &c : kWindows) {
        SCOPED_TRACE(c.menuItem);
        outputs.clear();
        open(c.menuItem);
        activate();
        tick(0, false);
        QStringList captions;
        QList<bool> printEnabled;
        // Runs inside the click on print, once for each document, while the output's loop is still
        // on the stack.
        during = [&](const QString &) {
            captions << win->windowTitle();
            // Activating the window normally refreshes its state; in the middle of a run this must
            // not enable the print button again.
            activate();
            printEnabled << child<QPushButton>(*win, "cmdPrint")->isEnabled();
            win->cmdPrint_Click(); // a second click gets through: it must do nothing
        };
        ScriptedDialogs dialogs;
        dialogs.expect("dlgPrintGoOn", [](QDialog &d) { child<QPushButton>(d, "cmdOk")->click(); });
        win->cmdPrint_Click();
        // The callback refers to variables of this round of the loop, while during belongs to the
        // fixture and would outlast them.
        during = nullptr;
        ASSERT_EQ(outputs.size(), 1) << "no second output";
        EXPECT_EQ(outputs[0].made, (QStringList{idOf(2), idOf(3)}));
        // One caption for each of the two documents: the waiting text is in place before the first
        // and still there at the second.
        EXPECT_EQ(captions, (QStringList{"正在打印，请等候......", "正在打印，请等候......"}));
        EXPECT_EQ(printEnabled, (QList<bool>{false, false}));
        EXPECT_FALSE(win->outputRunning());
        EXPECT_TRUE(child<QPushButton>(*win, "cmdPrint")->isEnabled());
        EXPECT_EQ(win->windowTitle(), c.outputName);
        EXPECT_EQ(ticks(), (QList<bool>{false, true, true}));
        // Activation after the run must leave the button enabled, in contrast to the activations
        // during it.
        activate();
        EXPECT_TRUE(child<QPushButton>(*win, "cmdPrint")->isEnabled());
    }
}

TEST_F(DocumentOutputWindowTest, ClosingDuringADocumentStopsAfterItAndTheWindowGoesAfterwards)
{
    threeCandidates();
    ScopedPrinters installed(true);
    for (const WindowKindCase &c : kWindows) {
        SCOPED_TRACE(c.menuItem);
        outputs.clear();
        open(c.menuItem);
        QList<bool> aliveAfterClose;
        during = [&](const QString &) {
            // The close box: of the frame inside the workspace, of the window itself outside.
            QWidget *frame = win->parentWidget() ? win->parentWidget() : win.data();
            // The close is refused but remembered: the frame stays, and the run ends after the
            // current document.
            EXPECT_FALSE(frame->close()) << "the window stays while its output runs";
            // Running the pending deletes here, inside the loop, proves that none was scheduled
            // for the window while its output still needs it.
            flushDeletes();
            aliveAfterClose << !win.isNull();
        };
        ScriptedDialogs dialogs; // no question after the window was closed
        win->cmdPrint_Click();
        during = nullptr;
        ASSERT_EQ(outputs.size(), 1);
        // Three candidates are ticked, but only the one in progress when the window was closed is
        // finished.
        EXPECT_EQ(outputs[0].made, QStringList{idOf(1)});
        EXPECT_EQ(aliveAfterClose, QList<bool>{true});
        EXPECT_FALSE(win.isNull()) << "deleted only once the output's loop is gone";
        flushDeletes();
        EXPECT_TRUE(win.isNull());
        EXPECT_TRUE(main->menuItem(c.menuItem)->isEnabled());
    }
}

TEST_F(DocumentOutputWindowTest, ClosingBetweenTwoDocumentsStopsAtTheQuestion)
{
    threeCandidates();
    ScopedPrinters installed(true);
    open("MnuPersonApplyOut");
    // Guarded as well, so that the end of the test can check that the frame goes together with the
    // window inside it.
    QPointer<QMdiSubWindow> frame = qobject_cast<QMdiSubWindow *>(win->parentWidget());
    ASSERT_NE(frame, nullptr);
    ScriptedDialogs dialogs;
    // Here the close arrives while the question is open, not during a document. OK is clicked
    // afterwards, so the loop has to look at the close request again after the answer and not only
    // before asking.
    dialogs.expect("dlgPrintGoOn", [&](QDialog &d) {
        frame->close();
        child<QPushButton>(d, "cmdOk")->click();
    });
    win->cmdPrint_Click();
    ASSERT_EQ(outputs.size(), 1);
    EXPECT_EQ(outputs[0].made, QStringList{idOf(1)}) << "going on was asked, but the window was closed";
    flushDeletes();
    EXPECT_TRUE(win.isNull());
    EXPECT_TRUE(frame.isNull());
    EXPECT_TRUE(main->menuItem("MnuPersonApplyOut")->isEnabled());
}
