/*
 * Shows the candidates found by the query left in AppState and lets the user print or export the
 * ticked ones. Each showing runs LoadForm, which refills the list, and then the modal loop. The
 * overview list and the workbook export are reached through the functions installed with
 * setOutputs, shared by the windows of this class. OutputFrame steers a print run; while one is
 * active, the close event and Escape both ask it first whether closing has to wait.
 */
#include "lists/frmPersonReQuery.h"

#include "core/common/ListView.h"
#include "core/common/ModCollection.h"
#include "core/common/cError.h"
#include "core/common/clsFillDataToListView.h"
#include "core/output/OutputFrame.h"
#include "core/output/OutputObject.h"
#include "core/output/PersonSelectionList.h"
#include "core/shell/AppState.h"
#include "platform/Db.h"
#include "platform/FailureBox.h"
#include "platform/ModalDialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using platform::showFailure;

namespace quendal {

namespace {

const QString kCaption = QStringLiteral("人员一览表");
const QString kOutputName = QStringLiteral("一览表输出");
const QString kExportTitle = QStringLiteral("输出到文件");

// The static is made at the first call and starts with empty functions; until setOutputs has run,
// printing ticked rows and exporting them end in ErrObjectNotSet.
frmPersonReQuery::Outputs &outputs()
{
    static frmPersonReQuery::Outputs installed;
    return installed;
}

} // namespace

// Replaces the whole set: a function left empty in the argument is empty afterwards, even if one
// was installed before.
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

    m_ui.ChkPrintView = OutputFrame::previewBox(*this);
    m_ui.cmdPrint = OutputFrame::printButton(*this);
    m_ui.cmdExportToFile = OutputFrame::exportButton(*this);
    m_ui.cmdExit = OutputFrame::exitButton(*this);
    // Push buttons in a QDialog are auto-default, so Enter could press one of them; this turns
    // that off.
    for (QPushButton *b : {m_ui.cmdPrint, m_ui.cmdExportToFile, m_ui.cmdExit})
        b->setAutoDefault(false);
    m_list->setButtons(m_ui.cmdPrint, m_ui.cmdExit);
    // The frame closes the window through done(), which does not pass through the overridden
    // reject() and its question about a running output.
    m_frame = std::make_unique<OutputFrame>(*this, *m_list, m_ui.cmdPrint, [this] { done(QDialog::Rejected); });

    auto *top = new QHBoxLayout;
    top->addStretch(1);
    top->addWidget(m_ui.ChkPrintView);
    top->addWidget(m_list->checkAllBox());
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_list->countLabel(), 1);
    bottom->addWidget(m_ui.cmdPrint);
    bottom->addWidget(m_ui.cmdExportToFile);
    bottom->addWidget(m_ui.cmdExit);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_list->listView(), 1);
    layout->addLayout(bottom);
    resize(800, 500);

    connect(m_ui.cmdPrint, &QPushButton::clicked, this, &frmPersonReQuery::cmdPrint_Click);
    connect(m_ui.cmdExportToFile, &QPushButton::clicked, this, &frmPersonReQuery::cmdExportToFile_Click);
    connect(m_ui.cmdExit, &QPushButton::clicked, this, &frmPersonReQuery::cmdExit_Click);
}

frmPersonReQuery::~frmPersonReQuery() = default;

// The window is used again for later drill-downs, so a preview tick from the last showing is taken
// back.
void frmPersonReQuery::LoadForm()
{
    m_ui.ChkPrintView->setChecked(false);
    setWindowTitle(kCaption);
    FillReQueryList();
}

// A failing query shows its message before the window appears; the window then still opens, with
// an empty list.
int frmPersonReQuery::showModalList()
{
    LoadForm();
    return platform::showModal(*this);
}

bool frmPersonReQuery::FillReQueryList()
{
    ListView *lv = m_list->listView();
    try {
        // Emptied before the query runs, so rows of the previous drill-down cannot mix with the
        // new ones.
        lv->clearRows();
        platform::db::Cursor rows(m_state.DbConn(), m_state.ReQuerySql, m_state.ReQueryValues);
        clsFillDataToListView::FillLstvData(rows, lv, m_list->columns(), QStringLiteral("A00"));
        // The rows start ticked: printing straight away takes the whole list.
        m_list->tickAll();
        m_ui.cmdPrint->setEnabled(lv->rowCount() > 0);
        return true;
    } catch (const std::exception &e) {
        // The query may fail after some rows have been filled in; they are removed, so that a part
        // of the result does not pass for the whole.
        lv->clearRows();
        m_list->tickAll();
        m_ui.cmdPrint->setEnabled(false);
        showFailure(e, kCaption);
        return false;
    }
}

void frmPersonReQuery::cmdPrint_Click()
{
    // A close during the run rejects the dialog once the output has returned.
    m_frame->print([this] { printTicked(); }, kOutputName, kCaption);
}

void frmPersonReQuery::printTicked()
{
    // Without ids the run ends here, before an output object is made.
    const QStringList ids = m_frame->startRun(kOutputName);
    if (ids.isEmpty())
        return;

    // A factory that is not installed and one that returns null are treated alike: the error is
    // thrown before any setting is made.
    std::unique_ptr<OutputObject> output =
        outputs().makeListOut ? outputs().makeListOut(m_ui.ChkPrintView->isChecked()) : nullptr;
    if (!output)
        throw RunError(ErrObjectNotSet);
    output->setClsName(kOutputName);
    // The drill-down's page header names no unit.
    output->setUnitNme(QString());
    output->setA00Lst(GetSqlInList(ids));
    output->setDbsConnection(m_state.DbConn());

    // The output belongs to this method and is destroyed when it returns, so runOutput may come
    // back only after the last page.
    m_frame->runOutput([&] { output->PrinterOut(); },
                       [&] {
                           // Optional, unlike the factory: without it a close during the run sends
                           // no stop request to the output.
                           if (outputs().requestStop)
                               outputs().requestStop(*output);
                       });
}

void frmPersonReQuery::cmdExportToFile_Click()
{
    // A missing export function is an error here and is thrown inside exportTicked; the true
    // limits the copy to the ticked rows.
    m_frame->exportTicked(kExportTitle, [this] {
        if (!outputs().exportList)
            throw RunError(ErrObjectNotSet);
        outputs().exportList(m_list->listView(), true, kCaption);
    });
}

void frmPersonReQuery::cmdExit_Click() { close(); }

void frmPersonReQuery::closeEvent(QCloseEvent *event)
{
    // The output's loop is still on the stack: it stops after its current page, and
    // cmdPrint_Click closes the window once it has returned.
    if (!m_frame->closeWaitsForOutput(event))
        QDialog::closeEvent(event);
}

// Escape calls reject() without a close event, so the check in closeEvent alone would miss it. A
// permitted close passes both, since QDialog::closeEvent calls reject() on a visible dialog.
void frmPersonReQuery::reject()
{
    // Escape and the close box: the same as 返回 while an output runs.
    if (!m_frame->closeWaitsForOutput())
        QDialog::reject();
}

} // namespace quendal
