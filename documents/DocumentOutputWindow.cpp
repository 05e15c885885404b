/*
 * Lays out the candidate list with its two buttons and runs one output at a time for the ticked
 * candidates. Control goes from cmdPrint_Click through OutputFrame::print to printTicked, which
 * collects the ids, has the Spec's factory make an output, configures it and gives it to
 * OutputFrame::runOutput. The frame holds the running state, which closeEvent consults before it
 * lets the window go.
 */
#include "documents/DocumentOutputWindow.h"

#include "core/common/ListView.h"
#include "core/common/ModCollection.h"
#include "core/common/Twips.h"
#include "core/common/cError.h"
#include "core/output/OutputFrame.h"
#include "core/output/OutputObject.h"
#include "core/output/PersonSelectionList.h"
#include "core/shell/AppState.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace quendal {

namespace {

// The window's design size in twips, for the placement without offset.
constexpr int kWidthTwips = 11190;
constexpr int kHeightTwips = 7425;

} // namespace

DocumentOutputWindow::DocumentOutputWindow(AppState &state, Spec spec, QWidget *parent)
    : QWidget(parent), m_state(state), m_spec(std::move(spec))
{
    setObjectName(m_spec.objectName);
    setWindowTitle(m_spec.designCaption);

    // The list and buttons come first because the frame and buildLayout both use them.
    m_list = new PersonSelectionList(state, this);
    m_ui.cmdPrint = OutputFrame::printButton(*this);
    m_ui.cmdExit = OutputFrame::exitButton(*this);
    m_list->setButtons(m_ui.cmdPrint, m_ui.cmdExit);
    m_frame = std::make_unique<OutputFrame>(*this, *m_list, m_ui.cmdPrint, [this] { close(); });
    buildLayout();

    connect(m_ui.cmdPrint, &QPushButton::clicked, this, &DocumentOutputWindow::cmdPrint_Click);
    connect(m_ui.cmdExit, &QPushButton::clicked, this, &DocumentOutputWindow::cmdExit_Click);
}

DocumentOutputWindow::~DocumentOutputWindow() = default;

// The design's arrangement in twips, as layouts that keep its proportions when
// the window is resized: the drop-down and the gap after it share the spare width.
void DocumentOutputWindow::buildLayout()
{
    using Step = OutputFrame::Step;
    QHBoxLayout *top = OutputFrame::unitRow(*m_list, {
                                                         Step::stretch(9840 - OutputFrame::unitRowEnd),
                                                         Step::widget(m_list->checkAllBox(), 1230),
                                                         Step::gap(kWidthTwips - (9840 + 1230)),
                                                     });
    QHBoxLayout *bottom = OutputFrame::row({
        Step::gap(255),
        Step::widget(m_list->countLabel(), 2205),
        Step::stretch(1),
        Step::fixed(m_ui.cmdPrint, 1185, 360),
        Step::gap(9960 - (8475 + 1185)),
        Step::fixed(m_ui.cmdExit, 1185, 360),
        Step::gap(kWidthTwips - (9960 + 1185)),
    });
    // The heights add up to kHeightTwips: 15 + 315 for the top row + 30 + 6525 + 75 + 360 for the
    // buttons + 105 = 7425. A change to one part needs a change to another or to the total.
    OutputFrame::column(*this, top, m_list->listView(), bottom,
                        {.marginTop = 15 + m_spec.topOffsetTwips,
                         .aboveList = 360 - (15 + 315),
                         .listHeight = 6525,
                         .belowList = 6960 - (360 + 6525),
                         .marginBottom = 105});
    // The offset is in the top margin and in the height, so it moves the controls down without
    // shrinking the list.
    resize(twipsToPixels(kWidthTwips), twipsToPixels(kHeightTwips + m_spec.topOffsetTwips));
}

void DocumentOutputWindow::LoadForm() { IsLoadError = !m_frame->loadList(); }

void DocumentOutputWindow::cmdPrint_Click()
{
    m_frame->print([this] { printTicked(); }, m_spec.outputName, m_spec.outputName);
}

void DocumentOutputWindow::printTicked()
{
    const QStringList ids = m_frame->startRun(windowTitle());
    if (ids.isEmpty())
        return;

    // Each run gets a fresh output. A missing factory and one that returns nothing end in the same
    // error; calling an empty std::function would throw a different one.
    std::unique_ptr<DocumentOutput> output = m_spec.makeOutput ? m_spec.makeOutput(m_state) : nullptr;
    if (!output)
        throw RunError(ErrObjectNotSet);
    output->setClsName(m_spec.outputName);
    output->setUnitNme(m_frame->unitCaption());
    output->setA00Lst(GetSqlInList(ids));
    output->setDbsConnection(m_state.DbConn());

    // Both lambdas refer to the local output, which dies when this method returns, so they must
    // not be kept or called after runOutput returns.
    m_frame->runOutput([&] { output->PrinterOut(); }, [&] { output->requestStop(); });
}

// close() passes through closeEvent, so this button waits for a running output just as the
// window's own close does.
void DocumentOutputWindow::cmdExit_Click() { close(); }

void DocumentOutputWindow::closeEvent(QCloseEvent *event)
{
    // The output's loop is still on the stack: it stops after its current
    // document, and cmdPrint_Click closes the window once it has returned.
    if (!m_frame->closeWaitsForOutput(event))
        QWidget::closeEvent(event);
}

} // namespace quendal
