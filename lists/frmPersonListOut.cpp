/*
 * Lets the user tick candidates and sends them to a printed or previewed overview list, or to a
 * workbook. PersonSelectionList holds the rows and their ticks, OutputFrame steers a run and the
 * closing of the window, and clsPersonListOut makes the pages. A print goes from the button
 * through the frame's print to printTicked, which sets up the output and hands it back to the
 * frame to run. Closing during a run is put off by the frame, which has been given closeWindow for
 * that purpose.
 */
#include "lists/frmPersonListOut.h"

#include "core/common/ListView.h"
#include "core/common/ModCollection.h"
#include "core/common/Twips.h"
#include "core/output/OutputFrame.h"
#include "core/output/PersonSelectionList.h"
#include "core/shell/AppState.h"
#include "lists/ListViewToExcel.h"
#include "lists/clsPersonListOut.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>

namespace quendal {

namespace {

// Serves as window title, as the output's name and as the name given to the export, so a change
// shows in each of them.
const QString kCaption = QStringLiteral("一览表输出");
const QString kExportTitle = QStringLiteral("输出到文件");

// The window's design size in twips.
constexpr int kWidthTwips = 11190;
// A twip is 1/1440 inch: at 96 dots per inch 7425 twips are 495 pixels.
constexpr int kHeightTwips = 7425;

PersonSelectionList::Options listOptions()
{
    PersonSelectionList::Options options;
    options.unitErrorTitle = QStringLiteral("接口单位选择");
    return options;
}

} // namespace

frmPersonListOut::frmPersonListOut(AppState &state, QWidget *parent) : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("frmPersonListOut"));
    setWindowTitle(kCaption);

    // The list comes first, since the frame and the layout below are built on it.
    m_list = new PersonSelectionList(state, this, listOptions());
    m_ui.ChkPrintView = OutputFrame::previewBox(*this);
    m_ui.cmdPrint = OutputFrame::printButton(*this);
    m_ui.cmdExportToFile = OutputFrame::exportButton(*this);
    m_ui.cmdExit = OutputFrame::exitButton(*this);
    m_list->setButtons(m_ui.cmdPrint, m_ui.cmdExit);
    m_frame = std::make_unique<OutputFrame>(*this, *m_list, m_ui.cmdPrint, [this] { closeWindow(); });
    // The export at the start; setListExport can put another in its place.
    m_export = [](ListView *list, bool onlyChecked) { ListViewToExcel(list, onlyChecked, kCaption); };
    buildLayout();

    connect(m_ui.cmdPrint, &QPushButton::clicked, this, &frmPersonListOut::cmdPrint_Click);
    connect(m_ui.cmdExportToFile, &QPushButton::clicked, this, &frmPersonListOut::cmdExportToFile_Click);
    connect(m_ui.cmdExit, &QPushButton::clicked, this, &frmPersonListOut::cmdExit_Click);
}

frmPersonListOut::~frmPersonListOut() = default;

// The design's top row and count label in twips, as layouts that keep their proportions
// when the window is resized.
void frmPersonListOut::buildLayout()
{
    using Step = OutputFrame::Step;
    // The preview box starts at 8460 and ends at 9780, where the tick-all box begins; that one
    // ends at 11010, which leaves a gap of 180 of the 11190 twips.
    QHBoxLayout *top = OutputFrame::unitRow(*m_list, {
                                                         Step::stretch(8460 - OutputFrame::unitRowEnd),
                                                         Step::widget(m_ui.ChkPrintView, 1320),
                                                         Step::widget(m_list->checkAllBox(), 1230),
                                                         Step::gap(kWidthTwips - (9780 + 1230)),
                                                     });
    // The bottom row keeps 120 twips between its steps.
    QHBoxLayout *bottom = OutputFrame::row(
        {
            Step::gap(270),
            Step::widget(m_list->countLabel(), 3675),
            Step::stretch(1),
            Step::fixed(m_ui.cmdPrint, 1305, 360),
            Step::fixed(m_ui.cmdExportToFile, 1305, 360),
            Step::fixed(m_ui.cmdExit, 1305, 360),
            Step::gap(150),
        },
        120);
    // These heights add up to 6750 twips, which leaves 675 of the 7425 for the top and bottom
    // rows.
    OutputFrame::column(*this, top, m_list->listView(), bottom,
                        {.marginTop = 15, .aboveList = 45, .listHeight = 6525, .belowList = 60, .marginBottom = 105});
    resize(twipsToPixels(kWidthTwips), twipsToPixels(kHeightTwips));
}

// A failed load is passed on through IsLoadError, the reverse of loadList's result.
void frmPersonListOut::LoadForm() { IsLoadError = !m_frame->loadList(); }

void frmPersonListOut::cmdPrint_Click()
{
    m_frame->print([this] { printTicked(); }, kCaption, kCaption);
}

void frmPersonListOut::printTicked()
{
    // No ids means no run. Going on would be wrong, because clsPersonListOut takes an empty A00Lst
    // as the order to list every candidate.
    const QStringList ids = m_frame->startRun(kCaption);
    if (ids.isEmpty())
        return;

    clsPersonListOut output;
    output.setClsName(kCaption);
    output.setUnitNme(m_frame->unitCaption());
    output.setPrintPreview(m_ui.ChkPrintView->isChecked());
    output.setA00Lst(GetSqlInList(ids));
    output.setDbsConnection(m_state.DbConn());

    // Both callbacks refer to the local output, so it has to outlive runOutput. The second one
    // only sets a flag, which lets the current page finish.
    m_frame->runOutput([&] { output.PrinterOut(); }, [&] { output.requestStop(); });
}

void frmPersonListOut::cmdExportToFile_Click()
{
    // The true asks for the ticked rows only. With an empty function set through setListExport
    // nothing is exported.
    m_frame->exportTicked(kExportTitle, [this] {
        if (m_export)
            m_export(m_list->listView(), true);
    });
}

void frmPersonListOut::cmdExit_Click() { closeWindow(); }

void frmPersonListOut::closeWindow()
{
    // Inside the main window the frame owns the window and goes with it.
    if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget()))
        frame->close();
    else
        close();
}

void frmPersonListOut::closeEvent(QCloseEvent *event)
{
    // The run is still on the stack: it stops after its current page, and cmdPrint_Click
    // closes the window once it has returned.
    if (!m_frame->closeWaitsForOutput(event))
        QWidget::closeEvent(event);
}

} // namespace quendal
