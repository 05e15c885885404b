#pragma once
// What the output windows share around their PersonSelectionList: rows laid out from
// the design's twips, the ticked candidates (or the message that nobody is ticked),
// the unit's caption for the output, and the run of one output at a time.
//
// A run: 打印 checks the printer and the ticks, then shows "正在打印，请等候......"
// with 打印 disabled while the output works, and puts the window back afterwards
// whatever happened. Closing the window during a run asks the output to stop after
// its current step; the window goes once the output has returned, because the
// output's loop is on the stack until then.

#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>

class QCheckBox;
class QCloseEvent;
class QHBoxLayout;
class QPushButton;
class QWidget;

namespace quendal {

class PersonSelectionList;

class OutputFrame {
public:
    // One step of a row, its lengths in the design's twips.
    struct Step {
        static Step gap(int twips) { return {Kind::Gap, nullptr, twips, 0}; }
        static Step stretch(int factor) { return {Kind::Stretch, nullptr, factor, 0}; }
        // A widget at least minWidth wide (0: as wide as it likes).
        static Step widget(QWidget *w, int minWidth = 0) { return {Kind::Widget, w, minWidth, 0}; }
        // A widget of a fixed size: the buttons.
        static Step fixed(QWidget *w, int width, int height) { return {Kind::Fixed, w, width, height}; }
        // A widget of a fixed height that takes the spare width in proportion to its design
        // width, and shrinks down to half of it: the unit drop-down.
        static Step grow(QWidget *w, int width, int height) { return {Kind::Grow, w, width, height}; }

        enum class Kind { Gap, Stretch, Widget, Fixed, Grow };
        Kind kind;
        QWidget *item; // null for a gap or a stretch
        int width;     // twips; for a stretch its factor
        int height;    // twips
    };
    // A row of the steps in their order, spacingTwips between any two of them.
    static QHBoxLayout *row(std::initializer_list<Step> steps, int spacingTwips = 0);
    // The top row of the windows with the unit drop-down: a gap of 270, lblDataDesc up to
    // 1155, cmbUnitGK growing from 6585 wide and 315 high (it ends at unitRowEnd), then
    // the steps.
    static constexpr int unitRowEnd = 1155 + 6585;
    static QHBoxLayout *unitRow(const PersonSelectionList &list, std::initializer_list<Step> steps);

    // The window's column in twips: the top row, the list taking the spare height (down to a
    // third of its design height), the bottom row.
    struct Column {
        int marginTop = 0;
        int aboveList = 0;
        int listHeight = 0;
        int belowList = 0;
        int marginBottom = 0;
    };
    static void column(QWidget &window, QHBoxLayout *top, QWidget *list, QHBoxLayout *bottom, const Column &twips);

    // The controls beside the list, with the captions and object names of every output window.
    static QCheckBox *previewBox(QWidget &window);     // 打印预览, ChkPrintView
    static QPushButton *printButton(QWidget &window);  // 打印(&P), cmdPrint
    static QPushButton *exportButton(QWidget &window); // 输出到 EXCEL, cmdExportToFile
    static QPushButton *exitButton(QWidget &window);   // 返回(&X), cmdExit

    // print is the window's 打印 button, which a run disables; a window that only exports
    // has none. closeWindow closes the window once a run it was closed during has returned.
    OutputFrame(QWidget &window, PersonSelectionList &list, QPushButton *print = nullptr,
                std::function<void()> closeWindow = {});

    // The list's share of the window's load; false after an error, shown under the caption.
    bool loadList();

    // The ticked rows' ids. With none ticked: "没有选择人员！" under nobodyTitle, and none.
    // RunError when two ticked rows share an id.
    QStringList tickedIds(const QString &nobodyTitle) const;

    // 输出到 EXCEL: with rows ticked, exporter copies them. The nobody message and any error
    // are shown under title.
    void exportTicked(const QString &title, const std::function<void()> &exporter) const;

    // The unit's caption for the output: the drop-down's text after its first "|".
    QString unitCaption() const;

    // 打印 (needs the 打印 button): one run at a time, a click during a run does nothing.
    // printTicked makes the output (startRun, then runOutput); its error is shown under
    // errorTitle. Then, whatever happened: the list leaves the running state, 打印 is
    // enabled, the caption becomes caption, and a window closed during the run closes.
    void print(const std::function<void()> &printTicked, const QString &errorTitle, const QString &caption);

    // The first steps of printTicked. No printer, or nobody ticked (said under nobodyTitle):
    // the message, and no ids. Otherwise the ticked ids, with the window in its running state.
    // RunError when two ticked rows share an id.
    QStringList startRun(const QString &nobodyTitle);

    // Runs produce, the output's own work; a close meanwhile calls stop.
    void runOutput(const std::function<void()> &produce, std::function<void()> stop);
    bool outputRunning() const { return m_running; }

    // For the window's closeEvent and reject: during a run the output is asked to stop and
    // the window closes after it; true then, and the close waits (the event is ignored).
    bool closeWaitsForOutput(QCloseEvent *event = nullptr);

private:
    QWidget &m_window;
    PersonSelectionList &m_list;
    QPushButton *m_print;
    std::function<void()> m_closeWindow;
    bool m_running = false;
    std::function<void()> m_stop; // the running output's
    bool m_closeAfterOutput = false;
};

} // namespace quendal
