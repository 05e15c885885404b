#include "frmPersonReQuery.h"

#include "AppState.h"
#include "Db.h"
#include "MessageBox.h"
#include "ModCollection.h"
#include "ModFilesOrPrinter.h"
#include "ModTreeViewOrListView.h"
#include "ModalDialog.h"
#include "OutputObject.h"
#include "PersonSelectionList.h"
#include "cError.h"
#include "clsFillDataToListView.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTreeWidget>
#include <QVBoxLayout>

using platform::Buttons;
using platform::Icon;
using platform::msgBox;

namespace quendal {

namespace {

const QString kCaption = QStringLiteral("人员一览表");
const QString kOutputName = QStringLiteral("一览表输出");
const QString kExportTitle = QStringLiteral("输出到文件");
const QString kPrinting = QStringLiteral("正在打印，请等候......");
const QString kNobody = QStringLiteral("没有选择人员！");

frmPersonReQuery::Outputs &outputs()
{
    static frmPersonReQuery::Outputs installed;
    return installed;
}

} // namespace

void frmPersonReQuery::setOutputs(Outputs o) { outputs() = std::move(o); }

frmPersonReQuery::frmPersonReQuery(AppState &state, QWidget *parent) : QDialog(parent), m_state(state)
{
    setObjectName(QStringLiteral("frmPersonReQuery"));
    setWindowTitle(kCaption);
    PersonSelectionList::Options options;
    options.unitDropDown = false;
    options.sorting = false;
    options.followActivation = false;
    m_list = new PersonSelectionList(state, this, options);

    m_ui.ChkPrintView = new QCheckBox(QStringLiteral("打印预览"), this);
    m_ui.ChkPrintView->setObjectName(QStringLiteral("ChkPrintView"));
    m_ui.cmdPrint = new QPushButton(QStringLiteral("打印(&P)"), this);
    m_ui.cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    m_ui.cmdExportToFile = new QPushButton(QStringLiteral("输出到 EXCEL"), this);
    m_ui.cmdExportToFile->setObjectName(QStringLiteral("cmdExportToFile"));
    m_ui.cmdExit = new QPushButton(QStringLiteral("返回(&X)"), this);
    m_ui.cmdExit->setObjectName(QStringLiteral("cmdExit"));
    for (QPushButton *b : {m_ui.cmdPrint, m_ui.cmdExportToFile, m_ui.cmdExit})
        b->setAutoDefault(false);
    m_list->setButtons(m_ui.cmdPrint, m_ui.cmdExit);

    auto *top = new QHBoxLayout;
    top->addStretch(1);
    top->addWidget(m_ui.ChkPrintView);
    top->addWidget(m_list->ui().chkAllPerson);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_list->ui().lblSta, 1);
    bottom->addWidget(m_ui.cmdPrint);
    bottom->addWidget(m_ui.cmdExportToFile);
    bottom->addWidget(m_ui.cmdExit);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_list->ui().lvPerson, 1);
    layout->addLayout(bottom);
    resize(800, 500);

    connect(m_ui.cmdPrint, &QPushButton::clicked, this, &frmPersonReQuery::cmdPrint_Click);
    connect(m_ui.cmdExportToFile, &QPushButton::clicked, this, &frmPersonReQuery::cmdExportToFile_Click);
    connect(m_ui.cmdExit, &QPushButton::clicked, this, &frmPersonReQuery::cmdExit_Click);
}

frmPersonReQuery::~frmPersonReQuery() = default;

void frmPersonReQuery::LoadForm()
{
    m_closeAfterOutput = false;
    m_ui.ChkPrintView->setChecked(false);
    setWindowTitle(kCaption);
    FillReQueryList();
}

int frmPersonReQuery::showModalList()
{
    LoadForm();
    return platform::showModal(*this);
}

bool frmPersonReQuery::FillReQueryList()
{
    QTreeWidget *lv = m_list->ui().lvPerson;
    try {
        lv->clear();
        platform::db::RowSet rs = platform::db::query(m_state.DbConn(), m_state.ReQuerySql, m_state.ReQueryValues);
        clsFillDataToListView::FillLstvData(rs, lv, m_list->columns(), QStringLiteral("A00"));
        m_list->tickAll();
        m_ui.cmdPrint->setEnabled(lv->topLevelItemCount() > 0);
        return true;
    } catch (const std::exception &e) {
        lv->clear();
        m_list->tickAll();
        m_ui.cmdPrint->setEnabled(false);
        msgBox(errorText(e), Buttons::Ok, Icon::Critical, kCaption);
        return false;
    }
}

void frmPersonReQuery::cmdPrint_Click()
{
    // A second press while the output runs does nothing.
    if (m_output)
        return;
    try {
        printTicked();
    } catch (const std::exception &e) {
        msgBox(errorText(e), Buttons::Ok, Icon::Critical, kOutputName);
    }
    m_list->setOutputRunning(false);
    m_ui.cmdPrint->setEnabled(true);
    setWindowTitle(kCaption);
    if (m_closeAfterOutput) {
        m_closeAfterOutput = false;
        done(QDialog::Rejected);
    }
}

void frmPersonReQuery::printTicked()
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
        msgBox(kNobody, Buttons::Ok, Icon::Information, kOutputName);
        return;
    }

    m_list->setOutputRunning(true);
    m_ui.cmdPrint->setEnabled(false);
    setWindowTitle(kPrinting);

    std::unique_ptr<OutputObject> output =
        outputs().makeListOut ? outputs().makeListOut(m_ui.ChkPrintView->isChecked()) : nullptr;
    if (!output)
        throw RunError(ErrObjectNotSet);
    output->setClsName(kOutputName);
    // The drill-down's page header names no unit.
    output->setUnitNme(QString());
    output->setA00Lst(GetSqlInList(ids));
    output->setDbsConnection(m_state.DbConn());

    m_output = output.get();
    const auto done = qScopeGuard([this] { m_output = nullptr; });
    output->PrinterOut();
}

void frmPersonReQuery::cmdExportToFile_Click()
{
    try {
        QStringList ids;
        if (!GetCheckedKeys(m_list->ui().lvPerson, ids))
            throw RunError(ErrKeyNotUnique);
        if (ids.isEmpty()) {
            msgBox(kNobody, Buttons::Ok, Icon::Information, kExportTitle);
            return;
        }
        if (!outputs().exportList)
            throw RunError(ErrObjectNotSet);
        outputs().exportList(m_list->ui().lvPerson, true, kCaption);
    } catch (const std::exception &e) {
        msgBox(errorText(e), Buttons::Ok, Icon::Critical, kExportTitle);
    }
}

void frmPersonReQuery::cmdExit_Click() { close(); }

void frmPersonReQuery::closeEvent(QCloseEvent *event)
{
    // The output's loop is still on the stack: it stops after its current page, and
    // cmdPrint_Click closes the window once it has returned.
    if (m_output) {
        if (outputs().requestStop)
            outputs().requestStop(*m_output);
        m_closeAfterOutput = true;
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void frmPersonReQuery::reject()
{
    // Escape and the close box: the same as 返回 while an output runs.
    if (m_output) {
        if (outputs().requestStop)
            outputs().requestStop(*m_output);
        m_closeAfterOutput = true;
        return;
    }
    QDialog::reject();
}

} // namespace quendal
