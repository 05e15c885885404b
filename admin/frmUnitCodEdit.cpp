/*
 * Moves a unit under another superior unit. LoadForm fills two drop-downs, one for the unit to
 * move and one for its new superior, and cmdOK_Click asks for confirmation, takes the codes out of
 * the chosen entries' text and passes them to moveUnit. After a successful move both lists are
 * filled again. showEvent ties Form_Activate to the main window's activation signal, so the focus
 * is placed each time this window becomes the active one.
 */
#include "admin/frmUnitCodEdit.h"

#include "admin/UnitMove.h"
#include "core/common/ModComboBox.h"
#include "core/common/PublicProcess.h"
#include "core/common/UnitCodes.h"
#include "core/shell/AppState.h"
#include "platform/FailureBox.h"
#include "platform/MessageBox.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace quendal {

using platform::Answer;
using platform::Buttons;
using platform::Icon;
using platform::msgBox;
using platform::showFailure;

namespace {

const QString kCaption = QStringLiteral("归口单位关系调整");

// The chosen entry's code; empty when nothing is chosen.
QString chosenCode(const QComboBox *combo)
{
    // The code is taken from the entry's visible text, so it depends on the format the lists were
    // filled with.
    return combo->currentIndex() < 0 ? QString() : unitEntryCode(combo->currentText());
}

} // namespace

frmUnitCodEdit::frmUnitCodEdit(AppState &state, QWidget *parent) : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("frmUnitCodEdit"));
    setWindowTitle(kCaption);

    lblUnitName = new QLabel(QStringLiteral("被调整的归口单位："), this);
    lblUnitName->setObjectName(QStringLiteral("lblUnitName"));
    lblSuperiorUnit = new QLabel(QStringLiteral("该归口的上级单位："), this);
    lblSuperiorUnit->setObjectName(QStringLiteral("lblSuperiorUnit"));
    cmbUnitName = new QComboBox(this);
    cmbUnitName->setObjectName(QStringLiteral("cmbUnitName"));
    cmbSuperiorUnit = new QComboBox(this);
    cmbSuperiorUnit->setObjectName(QStringLiteral("cmbSuperiorUnit"));
    for (QComboBox *combo : {cmbUnitName, cmbSuperiorUnit}) {
        combo->setMinimumWidth(360);
        combo->setMaxVisibleItems(20);
    }
    lblUnitName->setBuddy(cmbUnitName);
    lblSuperiorUnit->setBuddy(cmbSuperiorUnit);

    cmdOK = new QPushButton(QStringLiteral("确定"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdExit = new QPushButton(QStringLiteral("返回"), this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    connect(cmdOK, &QPushButton::clicked, this, &frmUnitCodEdit::cmdOK_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmUnitCodEdit::cmdExit_Click);

    auto *grid = new QGridLayout;
    grid->addWidget(lblUnitName, 0, 0);
    grid->addWidget(cmbUnitName, 0, 1);
    grid->addWidget(lblSuperiorUnit, 1, 0);
    grid->addWidget(cmbSuperiorUnit, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdExit);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(12);
    layout->addLayout(buttons);

    setTabOrder(cmbUnitName, cmbSuperiorUnit);
    setTabOrder(cmbSuperiorUnit, cmdOK);
    setTabOrder(cmdOK, cmdExit);
}

void frmUnitCodEdit::LoadForm()
{
    IsLoadError = false;
    try {
        fillLists();
        // Resized before centring, so that the window is centred at its final size.
        adjustSize();
        CenterForm(this, true);
    } catch (const std::exception &e) {
        showFailure(e, kCaption);
        IsLoadError = true;
    }
}

void frmUnitCodEdit::fillLists()
{
    // FillCombo reports its own failures; the window works with what was filled.
    FillCombo(m_state.DbConn(), unitComboSqlWhere(QStringLiteral("DmLevCod <> '001'")), cmbUnitName,
              {QStringLiteral("DmLevCod"), QStringLiteral("DmCpt")});
    FillUnitCombo(m_state.DbConn(), cmbSuperiorUnit);
}

void frmUnitCodEdit::cmdOK_Click()
{
    // Asked before the choices are looked at, so a missing choice is reported only after the user
    // has answered Yes.
    if (msgBox(QStringLiteral("该操作将改变所选单位的上级单位属性，请慎重操作！\r\n继续吗？"), Buttons::YesNo,
               Icon::Information, kCaption) != Answer::Yes)
        return;
    try {
        // No entry chosen counts as no code; the move refuses both in order.
        const UnitMovePlan plan = moveUnit(m_state.DbConn(), chosenCode(cmbUnitName), chosenCode(cmbSuperiorUnit));
        // A refusal comes back as text in the plan, while a failure arrives as an exception. Both
        // return before the lists are refilled, so the user's choices stay for another try.
        if (plan.refused()) {
            msgBox(plan.refusal, Buttons::Ok, Icon::Information, kCaption);
            return;
        }
    } catch (const std::exception &e) {
        platform::showWriteFailure({QStringLiteral("单位没有调整"), true}, e, kCaption);
        return;
    }
    // The next move reads its codes from the entries' text, so the lists must be loaded anew after
    // the units have changed. This also clears the way for the success message to appear over
    // current lists.
    fillLists();
    msgBox(QStringLiteral("保存成功！"), Buttons::Ok, Icon::Information, kCaption);
}

void frmUnitCodEdit::cmdExit_Click() { close(); }

// With no unit to move, the focus goes to the button that closes the window.
void frmUnitCodEdit::Form_Activate()
{
    if (cmbUnitName->count() == 0)
        cmdExit->setFocus();
    else
        cmbUnitName->setFocus();
}

void frmUnitCodEdit::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimized main
    // window is restored, and must not move the focus.
    if (event->spontaneous())
        return;
    // Inside the main window the step runs whenever this window becomes the
    // active one, not when the program regains the focus from a message box.
    if (!m_activationHooked)
        if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget()))
            if (QMdiArea *area = frame->mdiArea()) {
                connect(area, &QMdiArea::subWindowActivated, this, [this, frame](QMdiSubWindow *active) {
                    // The signal is sent for the other windows too, and with null when none is
                    // active, hence the comparison with this window's own frame.
                    if (active == frame)
                        Form_Activate();
                });
                m_activationHooked = true;
            }
    // Called directly as well, so the focus is also set when the window stands outside an MDI area
    // and no signal comes.
    Form_Activate();
}

} // namespace quendal
