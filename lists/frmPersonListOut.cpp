#include "frmPersonListOut.h"

#include "AppState.h"
#include "ListViewToExcel.h"
#include "MessageBox.h"
#include "ModCollection.h"
#include "ModFilesOrPrinter.h"
#include "ModTreeViewOrListView.h"
#include "PersonSelectionList.h"
#include "PublicFunction.h"
#include "Twips.h"
#include "cError.h"
#include "clsPersonListOut.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScopeGuard>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace quendal {

using platform::Buttons;
using platform::Icon;
using platform::msgBox;

namespace {

const QString kCaption = QStringLiteral("一览表输出");
const QString kPrinting = QStringLiteral("正在打印，请等候......");
const QString kExportTitle = QStringLiteral("输出到文件");

// The window's design size in twips.
constexpr int kWidthTwips = 11190;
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

    m_list = new PersonSelectionList(state, this, listOptions());
    m_ui.ChkPrintView = new QCheckBox(QStringLiteral("打印预览"), this);
    m_ui.ChkPrintView->setObjectName(QStringLiteral("ChkPrintView"));
    m_ui.cmdPrint = new QPushButton(QStringLiteral("打印(&P)"), this);
    m_ui.cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    m_ui.cmdExportToFile = new QPushButton(QStringLiteral("输出到 EXCEL"), this);
    m_ui.cmdExportToFile->setObjectName(QStringLiteral("cmdExportToFile"));
    m_ui.cmdExit = new QPushButton(QStringLiteral("返回(&X)"), this);
    m_ui.cmdExit->setObjectName(QStringLiteral("cmdExit"));
    m_list->setButtons(m_ui.cmdPrint, m_ui.cmdExit);
    m_export = [](QTreeWidget *list, bool onlyChecked) { ListViewToExcel(list, onlyChecked, kCaption); };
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
    top->addStretch(8460 - (1155 + 6585));
    m_ui.ChkPrintView->setMinimumWidth(tw(1320));
    top->addWidget(m_ui.ChkPrintView);
    list.chkAllPerson->setMinimumWidth(tw(1230));
    top->addWidget(list.chkAllPerson);
    top->addSpacing(tw(kWidthTwips - (9780 + 1230)));

    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(tw(120));
    bottom->addSpacing(tw(270));
    list.lblSta->setMinimumWidth(tw(3675));
    bottom->addWidget(list.lblSta);
    bottom->addStretch(1);
    for (QPushButton *button : {m_ui.cmdPrint, m_ui.cmdExportToFile, m_ui.cmdExit}) {
        button->setFixedSize(tw(1305), tw(360));
        bottom->addWidget(button);
    }
    bottom->addSpacing(tw(150));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, tw(15), 0, tw(105));
    layout->setSpacing(0);
    layout->addLayout(top);
    layout->addSpacing(tw(45));
    list.lvPerson->setMinimumHeight(tw(6525) / 3);
    layout->addWidget(list.lvPerson, 1);
    layout->addSpacing(tw(60));
    layout->addLayout(bottom);

    resize(tw(kWidthTwips), tw(kHeightTwips));
}

void frmPersonListOut::LoadForm()
{
    IsLoadError = false;
    try {
        m_list->load();
    } catch (const std::exception &e) {
        IsLoadError = true;
        msgBox(errorText(e), Buttons::Ok, Icon::Critical, windowTitle());
    }
}

void frmPersonListOut::cmdPrint_Click()
{
    // One run at a time: a click that reaches here while one runs does nothing.
    if (m_output)
        return;
    try {
        printTicked();
    } catch (const std::exception &e) {
        msgBox(errorText(e), Buttons::Ok, Icon::Critical, kCaption);
    }
    // Whatever happened above.
    m_list->setOutputRunning(false);
    m_ui.cmdPrint->setEnabled(true);
    setWindowTitle(kCaption);
    // Closed while the run went on: it goes now that nothing of the run is on the stack.
    if (m_closeAfterOutput)
        closeWindow();
}

void frmPersonListOut::printTicked()
{
    if (!HasPrinter()) {
        msgBox(QStringLiteral("系统检测到本机器没有安装打印机，请先安装。"), Buttons::Ok, Icon::Information,
               QStringLiteral("打印机检测"));
        return;
    }
    QStringList ids;
    if (!GetCheckedKeys(m_list->ui().lvPerson, ids))
        throw RunError(ErrKeyNotUnique);
    if (ids.isEmpty()) {
        msgBox(QStringLiteral("没有选择人员！"), Buttons::Ok, Icon::Information, kCaption);
        return;
    }

    const QString unit = unitName();
    m_list->setOutputRunning(true);
    m_ui.cmdPrint->setEnabled(false);
    setWindowTitle(kPrinting);

    clsPersonListOut output;
    output.setClsName(kCaption);
    output.setUnitNme(unit);
    output.setPrintPreview(m_ui.ChkPrintView->isChecked());
    output.setA00Lst(GetSqlInList(ids));
    output.setDbsConnection(m_state.DbConn());

    m_output = &output;
    const auto done = qScopeGuard([this] { m_output = nullptr; });
    output.PrinterOut();
}

QString frmPersonListOut::unitName() const
{
    const QComboBox *combo = m_list->ui().cmbUnitGK;
    const QString text = trimSpaces(combo ? combo->currentText() : QString());
    const qsizetype bar = text.indexOf(u'|');
    return bar < 0 ? text : text.mid(bar + 1);
}

void frmPersonListOut::cmdExportToFile_Click()
{
    try {
        QStringList ids;
        if (!GetCheckedKeys(m_list->ui().lvPerson, ids))
            throw RunError(ErrKeyNotUnique);
        if (ids.isEmpty()) {
            msgBox(QStringLiteral("没有选择人员！"), Buttons::Ok, Icon::Information, kExportTitle);
            return;
        }
        if (m_export)
            m_export(m_list->ui().lvPerson, true);
    } catch (const std::exception &e) {
        msgBox(errorText(e), Buttons::Ok, Icon::Critical, kExportTitle);
    }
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
    if (m_output) {
        m_output->requestStop();
        m_closeAfterOutput = true;
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

} // namespace quendal
