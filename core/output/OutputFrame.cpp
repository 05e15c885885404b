#include "core/output/OutputFrame.h"

#include "core/common/ModFilesOrPrinter.h"
#include "core/common/ModTreeViewOrListView.h"
#include "core/common/PublicFunction.h"
#include "core/common/Twips.h"
#include "core/common/cError.h"
#include "core/output/PersonSelectionList.h"
#include "platform/FailureBox.h"
#include "platform/MessageBox.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace quendal {

using platform::Buttons;
using platform::Icon;
using platform::msgBox;
using platform::showFailure;

namespace {

const QString kPrinting = QStringLiteral("正在打印，请等候......");

int tw(int twips) { return twipsToPixels(twips); }

void addSteps(QHBoxLayout *row, std::initializer_list<OutputFrame::Step> steps)
{
    using Step = OutputFrame::Step;
    for (const Step &step : steps) {
        switch (step.kind) {
        case Step::Kind::Gap: row->addSpacing(tw(step.width)); break;
        case Step::Kind::Stretch: row->addStretch(step.width); break;
        case Step::Kind::Widget:
            if (step.width > 0)
                step.item->setMinimumWidth(tw(step.width));
            row->addWidget(step.item);
            break;
        case Step::Kind::Fixed:
            step.item->setFixedSize(tw(step.width), tw(step.height));
            row->addWidget(step.item);
            break;
        case Step::Kind::Grow:
            step.item->setMinimumWidth(tw(step.width) / 2);
            step.item->setFixedHeight(tw(step.height));
            row->addWidget(step.item, step.width);
            break;
        }
    }
}

template <typename Control>
Control *control(QWidget &window, const QString &caption, const QString &objectName)
{
    auto *made = new Control(caption, &window);
    made->setObjectName(objectName);
    return made;
}

} // namespace

QHBoxLayout *OutputFrame::row(std::initializer_list<Step> steps, int spacingTwips)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(tw(spacingTwips));
    addSteps(row, steps);
    return row;
}

QHBoxLayout *OutputFrame::unitRow(const PersonSelectionList &list, std::initializer_list<Step> steps)
{
    QHBoxLayout *row = OutputFrame::row({
        Step::gap(270),
        Step::widget(list.unitLabel(), 1155 - 270),
        Step::grow(list.unitDropDown(), 6585, 315),
    });
    addSteps(row, steps);
    return row;
}

void OutputFrame::column(QWidget &window, QHBoxLayout *top, QWidget *list, QHBoxLayout *bottom, const Column &twips)
{
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, tw(twips.marginTop), 0, tw(twips.marginBottom));
    layout->setSpacing(0);
    layout->addLayout(top);
    layout->addSpacing(tw(twips.aboveList));
    list->setMinimumHeight(tw(twips.listHeight) / 3);
    layout->addWidget(list, 1);
    layout->addSpacing(tw(twips.belowList));
    layout->addLayout(bottom);
}

QCheckBox *OutputFrame::previewBox(QWidget &window)
{
    return control<QCheckBox>(window, QStringLiteral("打印预览"), QStringLiteral("ChkPrintView"));
}

QPushButton *OutputFrame::printButton(QWidget &window)
{
    return control<QPushButton>(window, QStringLiteral("打印(&P)"), QStringLiteral("cmdPrint"));
}

QPushButton *OutputFrame::exportButton(QWidget &window)
{
    return control<QPushButton>(window, QStringLiteral("输出到 EXCEL"), QStringLiteral("cmdExportToFile"));
}

QPushButton *OutputFrame::exitButton(QWidget &window)
{
    return control<QPushButton>(window, QStringLiteral("返回(&X)"), QStringLiteral("cmdExit"));
}

OutputFrame::OutputFrame(QWidget &window, PersonSelectionList &list, QPushButton *print,
                         std::function<void()> closeWindow)
    : m_window(window), m_list(list), m_print(print), m_closeWindow(std::move(closeWindow))
{}

bool OutputFrame::loadList()
{
    try {
        m_list.load();
        return true;
    } catch (const std::exception &e) {
        showFailure(e, m_window.windowTitle());
        return false;
    }
}

QStringList OutputFrame::tickedIds(const QString &nobodyTitle) const
{
    QStringList ids;
    if (!GetCheckedKeys(m_list.listView(), ids))
        throw RunError(ErrKeyNotUnique);
    if (ids.isEmpty())
        msgBox(QStringLiteral("没有选择人员！"), Buttons::Ok, Icon::Information, nobodyTitle);
    return ids;
}

void OutputFrame::exportTicked(const QString &title, const std::function<void()> &exporter) const
{
    try {
        if (!tickedIds(title).isEmpty())
            exporter();
    } catch (const std::exception &e) {
        showFailure(e, title);
    }
}

QString OutputFrame::unitCaption() const
{
    const QComboBox *combo = m_list.unitDropDown();
    const QString text = trimSpaces(combo ? combo->currentText() : QString());
    const qsizetype bar = text.indexOf(u'|');
    return bar < 0 ? text : text.mid(bar + 1);
}

void OutputFrame::print(const std::function<void()> &printTicked, const QString &errorTitle, const QString &caption)
{
    if (m_running)
        return;
    try {
        printTicked();
    } catch (const std::exception &e) {
        showFailure(e, errorTitle);
    }
    m_list.setOutputRunning(false);
    m_print->setEnabled(true);
    m_window.setWindowTitle(caption);
    // Closed while the output ran: it goes now that nothing of the output is on the stack.
    // A window that is only hidden must not close again after its next run.
    if (m_closeAfterOutput) {
        m_closeAfterOutput = false;
        if (m_closeWindow)
            m_closeWindow();
    }
}

QStringList OutputFrame::startRun(const QString &nobodyTitle)
{
    if (!HasPrinter()) {
        msgBox(QStringLiteral("系统检测到本机器没有安装打印机，请先安装。"), Buttons::Ok, Icon::Information,
               QStringLiteral("打印机检测"));
        return {};
    }
    const QStringList ids = tickedIds(nobodyTitle);
    if (ids.isEmpty())
        return {};
    m_list.setOutputRunning(true);
    m_print->setEnabled(false);
    m_window.setWindowTitle(kPrinting);
    return ids;
}

void OutputFrame::runOutput(const std::function<void()> &produce, std::function<void()> stop)
{
    m_running = true;
    m_stop = std::move(stop);
    const auto done = qScopeGuard([this] {
        m_running = false;
        m_stop = nullptr;
    });
    produce();
}

bool OutputFrame::closeWaitsForOutput(QCloseEvent *event)
{
    if (!m_running)
        return false;
    if (m_stop)
        m_stop();
    m_closeAfterOutput = true;
    if (event)
        event->ignore();
    return true;
}

} // namespace quendal
