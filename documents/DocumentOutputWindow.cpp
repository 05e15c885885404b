#include "DocumentOutputWindow.h"

#include "AppState.h"
#include "MessageBox.h"
#include "ModCollection.h"
#include "ModFilesOrPrinter.h"
#include "ModTreeViewOrListView.h"
#include "OutputObject.h"
#include "PersonSelectionList.h"
#include "PublicFunction.h"
#include "Twips.h"
#include "cError.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace quendal {

using platform::Buttons;
using platform::Icon;
using platform::msgBox;

namespace {

const QString kPrinting = QStringLiteral("正在打印，请等候......");

// The window's design size in twips, for the placement without offset.
constexpr int kWidthTwips = 11190;
constexpr int kHeightTwips = 7425;

} // namespace

DocumentOutputWindow::DocumentOutputWindow(AppState &state, Spec spec, QWidget *parent)
    : QWidget(parent), m_state(state), m_spec(std::move(spec))
{
    setObjectName(m_spec.objectName);
    setWindowTitle(m_spec.designCaption);

    m_list = new PersonSelectionList(state, this);
    m_ui.cmdPrint = new QPushButton(QStringLiteral("打印(&P)"), this);
    m_ui.cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    m_ui.cmdExit = new QPushButton(QStringLiteral("返回(&X)"), this);
    m_ui.cmdExit->setObjectName(QStringLiteral("cmdExit"));
    m_list->setButtons(m_ui.cmdPrint, m_ui.cmdExit);
    buildLayout();

    connect(m_ui.cmdPrint, &QPushButton::clicked, this, &DocumentOutputWindow::cmdPrint_Click);
    connect(m_ui.cmdExit, &QPushButton::clicked, this, &DocumentOutputWindow::cmdExit_Click);
}

DocumentOutputWindow::~DocumentOutputWindow() = default;

// The design's arrangement in twips, as layouts that keep its proportions when
// the window is resized: the drop-down and the gap after it share the spare width.
void DocumentOutputWindow::buildLayout()
{
    const PersonSelectionList::Ui &list = m_list->ui();
    const auto tw = [](int twips) { return twipsToPixels(twips); };

    auto *top = new QHBoxLayout;
    top->setSpacing(0);
    top->addSpacing(tw(270));
    list.lblDataDesc->setMinimumWidth(tw(1155 - 270));
    top->addWidget(list.lblDataDesc);
    list.cmbUnitGK->setMinimumWidth(tw(6585) / 2);
    list.cmbUnitGK->setFixedHeight(tw(315));
    top->addWidget(list.cmbUnitGK, 6585);
    top->addStretch(9840 - (1155 + 6585));
    list.chkAllPerson->setMinimumWidth(tw(1230));
    top->addWidget(list.chkAllPerson);
    top->addSpacing(tw(kWidthTwips - (9840 + 1230)));

    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(0);
    bottom->addSpacing(tw(255));
    list.lblSta->setMinimumWidth(tw(2205));
    bottom->addWidget(list.lblSta);
    bottom->addStretch(1);
    for (QPushButton *button : {m_ui.cmdPrint, m_ui.cmdExit}) {
        button->setFixedSize(tw(1185), tw(360));
        bottom->addWidget(button);
        if (button == m_ui.cmdPrint)
            bottom->addSpacing(tw(9960 - (8475 + 1185)));
    }
    bottom->addSpacing(tw(kWidthTwips - (9960 + 1185)));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, tw(15 + m_spec.topOffsetTwips), 0, tw(105));
    layout->setSpacing(0);
    layout->addLayout(top);
    layout->addSpacing(tw(360 - (15 + 315)));
    list.lvPerson->setMinimumHeight(tw(6525) / 3);
    layout->addWidget(list.lvPerson, 1);
    layout->addSpacing(tw(6960 - (360 + 6525)));
    layout->addLayout(bottom);

    resize(tw(kWidthTwips), tw(kHeightTwips + m_spec.topOffsetTwips));
}

void DocumentOutputWindow::LoadForm()
{
    IsLoadError = false;
    try {
        m_list->load();
    } catch (const std::exception &e) {
        IsLoadError = true;
        msgBox(errorText(e), Buttons::Ok, Icon::Critical, windowTitle());
    }
}

void DocumentOutputWindow::cmdPrint_Click()
{
    // One output at a time: a click that reaches here while one runs does nothing.
    if (m_output)
        return;
    try {
        printTicked();
    } catch (const std::exception &e) {
        msgBox(errorText(e), Buttons::Ok, Icon::Critical, m_spec.outputName);
    }
    // Whatever happened above.
    m_list->setOutputRunning(false);
    m_ui.cmdPrint->setEnabled(true);
    setWindowTitle(m_spec.outputName);
    // Closed while the output ran: it goes now that nothing of it is on the stack.
    if (m_closeAfterOutput)
        close();
}

void DocumentOutputWindow::printTicked()
{
    if (!HasPrinter()) {
        msgBox(QStringLiteral("系统检测到本机器没有安装打印机，请先安装。"), Buttons::Ok, Icon::Information,
               QStringLiteral("打印机检测"));
        return;
    }
    QStringList ids;
    if (!GetCheckedKeys(m_list->ui().lvPerson, ids))
        throw RunError(ErrKeyNotUnique);
    const QString a00Lst = ids.isEmpty() ? QString() : GetSqlInList(ids);
    if (a00Lst.isEmpty()) {
        msgBox(QStringLiteral("没有选择人员！"), Buttons::Ok, Icon::Information, windowTitle());
        return;
    }

    m_list->setOutputRunning(true);
    m_ui.cmdPrint->setEnabled(false);
    setWindowTitle(kPrinting);

    std::unique_ptr<DocumentOutput> output = m_spec.makeOutput ? m_spec.makeOutput(m_state) : nullptr;
    if (!output)
        throw RunError(ErrObjectNotSet);
    output->setClsName(m_spec.outputName);
    output->setUnitNme(unitCaption());
    output->setA00Lst(a00Lst);
    output->setDbsConnection(m_state.DbConn());

    m_output = output.get();
    const auto done = qScopeGuard([this] { m_output = nullptr; });
    output->PrinterOut();
}

QString DocumentOutputWindow::unitCaption() const
{
    const QComboBox *combo = m_list->ui().cmbUnitGK;
    const QString text = trimSpaces(combo ? combo->currentText() : QString());
    const qsizetype bar = text.indexOf(u'|');
    return bar < 0 ? text : text.mid(bar + 1);
}

void DocumentOutputWindow::cmdExit_Click() { close(); }

void DocumentOutputWindow::closeEvent(QCloseEvent *event)
{
    // The output's loop is still on the stack: it stops after its current
    // document, and cmdPrint_Click closes the window once it has returned.
    if (m_output) {
        m_output->requestStop();
        m_closeAfterOutput = true;
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

} // namespace quendal
