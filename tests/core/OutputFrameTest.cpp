// The output windows' shared frame: a close during a run waits for the output and closes
// once, the window comes back after a failed run, and the export's refusals and errors.
#include "core/output/OutputFrame.h"
#include "ListRows.h"
#include "PrintRecorder.h"
#include "ScriptedMessages.h"
#include "SelectionWidgets.h"
#include "core/common/ModTreeViewOrListView.h"
#include "core/common/cError.h"
#include "core/output/PersonSelectionList.h"
#include "core/shell/AppState.h"
#include "platform/FailureBox.h"

#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>

using namespace quendal;
using platform::Icon;

namespace {

// Builds a small window for a frame to drive: a list and a print button inside window. state and
// window are declared before frame, so they outlive the frame that works on the window and its
// list.
struct OutputFrameTest : ::testing::Test {
    AppState state;
    QWidget window;
    PersonSelectionList *list = nullptr;
    QPushButton *print = nullptr;
    std::unique_ptr<OutputFrame> frame;
    int closes = 0;
    PrintRecorder printers{PrintRecorder::Output::Captions};

    OutputFrameTest()
    {
        window.setWindowTitle(QStringLiteral("推荐书输出"));
        PersonSelectionList::Options options;
        options.unitDropDown = false;
        options.followActivation = false;
        list = new PersonSelectionList(state, &window, options);
        print = OutputFrame::printButton(window);
        list->setButtons(print, nullptr);
        // The close callback counts instead of closing, so a test can tell one close from two.
        frame = std::make_unique<OutputFrame>(window, *list, print, [this] { ++closes; });
    }

    // fillByHand is given the whole list, so the present captions, keys and ticks are read back
    // first and the new row is appended. Of the old texts, column 0 alone is carried over.
    void addRow(const QString &key, bool ticked)
    {
        ListView *lv = selectionWidgets(window).lvPerson;
        QStringList captions;
        for (int c = 0; c < lv->columnCount(); ++c)
            captions << lv->caption(c);
        QList<HandRow> rows;
        for (int i = 0; i < lv->rowCount(); ++i)
            rows.append({lv->key(i), {lv->text(i, 0)}, lv->isChecked(i)});
        rows.append({key, {key}, ticked});
        fillByHand(*lv, captions, rows);
    }
    // One click on 打印 whose output runs `during` while it works.
    void printRunning(const std::function<void()> &during)
    {
        frame->print(
            [&] {
                // An empty result from startRun means that no run began, so runOutput must not
                // follow.
                if (frame->startRun(QStringLiteral("推荐书输出")).isEmpty())
                    return;
                // The second callback is what a close during the run calls to stop the output;
                // here it counts.
                frame->runOutput(during, [this] { ++stops; });
            },
            QStringLiteral("推荐书"), QStringLiteral("推荐书"));
    }
    int stops = 0;
};

} // namespace

TEST_F(OutputFrameTest, AClickDuringARunDoesNothingAndTheWindowComesBackAfterIt)
{
    addRow(QStringLiteral("A"), true);
    QString caption;
    bool printEnabled = true;
    int nestedRuns = 0;
    printRunning([&] {
        caption = window.windowTitle();
        printEnabled = print->isEnabled();
        // This second click arrives while the first is still on the stack; its callable must not
        // start.
        frame->print([&] { ++nestedRuns; }, QString(), QString());
        EXPECT_TRUE(frame->outputRunning());
    });
    // Both values were taken inside the run, where the caption shows the waiting text and the
    // button is off.
    EXPECT_EQ(caption, "正在打印，请等候......");
    EXPECT_FALSE(printEnabled);
    EXPECT_EQ(nestedRuns, 0);
    EXPECT_FALSE(frame->outputRunning());
    // The caption afterwards is the one given to print, not the 推荐书输出 the window had before.
    EXPECT_EQ(window.windowTitle(), "推荐书");
    EXPECT_TRUE(print->isEnabled());
    EXPECT_EQ(stops, 0);
    EXPECT_EQ(closes, 0);
}

TEST_F(OutputFrameTest, ACloseDuringARunStopsTheOutputAndClosesOnceAfterIt)
{
    addRow(QStringLiteral("A"), true);
    bool waited = false;
    printRunning([&] {
        // True means the close is put off: the output is asked to stop, and the close callback
        // runs after it returns.
        waited = frame->closeWaitsForOutput();
        EXPECT_EQ(closes, 0) << "closed while the output was on the stack";
    });
    EXPECT_TRUE(waited);
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(closes, 1);

    // A window that was only hidden is not closed again by its next run.
    printRunning([] {});
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(frame->closeWaitsForOutput()) << "nothing runs: the close goes ahead";
    EXPECT_EQ(stops, 1);
}

TEST_F(OutputFrameTest, AFailedRunIsShownUnderItsTitleAndPutsTheWindowBack)
{
    addRow(QStringLiteral("A"), true);
    ScriptedMessages messages;
    messages.expect(QStringLiteral("找不到输出"));
    frame->print(
        [&] {
            // The throw comes after startRun has changed the window, so the frame has something to
            // put back.
            ASSERT_FALSE(frame->startRun(QStringLiteral("推荐书输出")).isEmpty());
            throw std::runtime_error("找不到输出");
        },
        QStringLiteral("推荐书"), QStringLiteral("推荐书"));
    EXPECT_EQ(messages.only().title, "推荐书");
    EXPECT_EQ(messages.only().icon, Icon::Critical);
    EXPECT_EQ(window.windowTitle(), "推荐书");
    EXPECT_TRUE(print->isEnabled());
    EXPECT_FALSE(frame->outputRunning());
}

TEST_F(OutputFrameTest, ExportRefusesNobodyAndTwiceTheSameIdAndShowsItsErrors)
{
    struct Case {
        const char *name;
        QList<QPair<QString, bool>> rows;
        bool exporterThrows;
        QString text;
        Icon icon;
    };
    // The ids A and a count as the same one, because keys are compared without regard to case; the
    // refusal carries the text of the duplicate-key error.
    const QList<Case> cases = {
        {"nobody ticked", {{"A", false}}, false, "没有选择人员！", Icon::Information},
        {"one id ticked twice",
         {{"A", true}, {"a", true}},
         false,
         platform::failureText(RunError(ErrKeyNotUnique)),
         Icon::Critical},
        {"the export fails", {{"A", true}}, true, "写不进工作簿", Icon::Critical},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // One window serves the three cases, so the rows of the previous case have to go first.
        selectionWidgets(window).lvPerson->clearRows();
        for (const auto &[key, ticked] : c.rows)
            addRow(key, ticked);
        int exports = 0;
        ScriptedMessages messages;
        messages.expect(c.text);
        frame->exportTicked(QStringLiteral("输出到文件"), [&] {
            ++exports;
            if (c.exporterThrows)
                throw std::runtime_error("写不进工作簿");
        });
        EXPECT_EQ(messages.only().title, "输出到文件");
        EXPECT_EQ(messages.only().icon, c.icon);
        // The third case alone reaches the exporter; both refusals come before it is called.
        EXPECT_EQ(exports, c.exporterThrows ? 1 : 0);
    }
}
