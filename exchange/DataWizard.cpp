/*
 * Drives a wizard whose steps are stacked frames, while derived classes supply the checks between
 * steps and the final action. A button click goes through cmdNav_Click, which either moves itself
 * or hands over to nextFrom or finish; moves end in ShowStep, which swaps the frames and refreshes
 * caption and buttons. The current step, the can-finish flag and the finish lock together decide
 * which buttons work. Ticks on the candidate list are guarded by CheckSameCandidate, and
 * takeTickedIds turns them into PersonCollection.
 */
#include "exchange/DataWizard.h"

#include "core/common/ListView.h"
#include "core/common/ModTreeViewOrListView.h"
#include "core/common/Twips.h"
#include "core/common/cError.h"
#include "core/shell/AppState.h"
#include "platform/FailureBox.h"
#include "platform/MessageBox.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

namespace quendal {

using platform::Buttons;
using platform::Icon;
using platform::msgBox;
using platform::showFailure;

namespace {

struct Triple {
    QString name, sex, birth;
    bool operator==(const Triple &) const = default;
};

// Reads the cells by position, so the first three columns set by InitCandidateColumns must stay
// name, sex and birth date. Trimming makes cells that differ only in surrounding blanks compare
// equal.
Triple personOf(const ListView *lv, int row)
{
    return {lv->text(row, 0).trimmed(), lv->text(row, 1).trimmed(), lv->text(row, 2).trimmed()};
}

} // namespace

// Leaves every frame disabled and shows no step itself: a frame becomes usable only once ShowStep
// is called for it.
DataWizard::DataWizard(AppState &state, const Texts &texts, QWidget *parent)
    : QWidget(parent), m_state(state), m_texts(texts)
{
    setWindowTitle(texts.designCaption);

    m_stack = new QStackedWidget(this);
    for (int step = 0; step < StepCount; ++step) {
        auto *frame = new QGroupBox(texts.stepCaptions[step]);
        frame->setObjectName(QStringLiteral("fraStep_%1").arg(step));
        // Installs itself as the frame's layout; stepLayout's static_cast relies on it being a
        // QVBoxLayout.
        new QVBoxLayout(frame);
        frame->setEnabled(false);
        m_frames[step] = frame;
        m_stack->addWidget(frame);
    }

    // Indexed by the Nav values, which start at 1, so the first entry is only a filler.
    const QString captions[] = {QString(), QStringLiteral("放弃"), QStringLiteral("上一步"), QStringLiteral("下一步"),
                                QStringLiteral("完成")};
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (int index = NavCancel; index <= NavFinish; ++index) {
        auto *button = new QPushButton(captions[index], this);
        button->setObjectName(QStringLiteral("cmdNav_%1").arg(index));
        connect(button, &QPushButton::clicked, this, [this, index] { cmdNav_Click(index); });
        buttons->addWidget(button);
        m_nav[index] = button;
    }

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_stack, 1);
    layout->addLayout(buttons);

    // The shared candidate list, with the wizards' own loaders and columns: no
    // unit drop-down, and never two ticked candidates alike.
    PersonSelectionList::Options options;
    options.unitDropDown = false;
    options.followActivation = false;
    options.countText = [](int count) { return QString::number(count) + QStringLiteral("个人被选中"); };
    // Reads lvPerson when it is called, not when it is created; the member is null until the
    // assignment below, so no tick may be checked before that.
    options.mayTick = [this](int row, bool byUser) { return CheckSameCandidate(lvPerson->key(row), byUser); };
    m_list = new PersonSelectionList(state, this, std::move(options));
    lvPerson = m_list->listView();
    chkAllPerson = m_list->checkAllBox();
    lblSta = m_list->countLabel();

    resize(twipsToPixels(9000), twipsToPixels(6000));
}

QVBoxLayout *DataWizard::stepLayout(int step) const { return static_cast<QVBoxLayout *>(m_frames[step]->layout()); }

void DataWizard::placeCandidateStep(int step)
{
    QVBoxLayout *box = stepLayout(step);
    box->addWidget(chkAllPerson);
    box->addWidget(lvPerson, 1);
    box->addWidget(lblSta);
}

void DataWizard::addStepText(int step, const QString &text, const QString &objectName)
{
    auto *row = new QHBoxLayout;
    auto *picture = new QLabel;
    picture->setPixmap(style()->standardIcon(QStyle::SP_FileDialogInfoView).pixmap(48, 48));
    picture->setAlignment(Qt::AlignTop);
    auto *label = new QLabel(text);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    row->addWidget(picture);
    row->addWidget(label, 1);
    stepLayout(step)->addLayout(row);
}

void DataWizard::cmdNav_Click(int index)
{
    try {
        // The steps are tested here as well as in the buttons' enabled state, because this slot is
        // public and can be called without a click.
        switch (index) {
        case NavCancel: close(); break;
        case NavBack:
            if (m_currentStep > 0)
                ShowStep(m_currentStep - 1);
            break;
        case NavNext:
            // The first step has nothing to check and moves on directly. Steps 1 and 2 go to
            // nextFrom, which may stay where it is; on step 3 nothing happens.
            if (m_currentStep == 0)
                ShowStep(1);
            else if (m_currentStep < StepCount - 1)
                nextFrom(m_currentStep);
            break;
        case NavFinish:
            if (m_currentStep == StepCount - 1 && m_canFinish && !m_finishLocked)
                finish();
            break;
        default: break;
        }
    } catch (const std::exception &e) {
        // Errors thrown by nextFrom or finish end here, since Qt does not support exceptions
        // leaving a slot through its signal delivery.
        showFailure(e, windowTitle());
    }
}

void DataWizard::ShowStep(int step)
{
    // Steps 0 and 1 leave the flag as it was. It has to be settled before SetNavButtons reads it
    // below.
    if (step == 2)
        m_canFinish = false;
    else if (step == 3)
        m_canFinish = true;
    // Disabling comes first: when the step shown is already the current one, as with step 0 at the
    // start, the reverse order would leave its frame disabled.
    m_frames[m_currentStep]->setEnabled(false);
    m_frames[step]->setEnabled(true);
    m_stack->setCurrentWidget(m_frames[step]);
    SetWizardCaption(step);
    SetNavButtons(step);
}

void DataWizard::SetWizardCaption(int step)
{
    setWindowTitle(m_texts.wizardName + QStringLiteral(" - ") + m_texts.stepCaptions[step]);
}

// The place where m_currentStep changes, so ShowStep must be done with the old frame before
// calling it. Step 0 gives no way back, step 3 no way on.
void DataWizard::SetNavButtons(int step)
{
    m_currentStep = step;
    m_nav[NavBack]->setEnabled(step > 0);
    m_nav[NavNext]->setEnabled(step < StepCount - 1);
    m_nav[NavFinish]->setEnabled(m_canFinish && !m_finishLocked);
}

void DataWizard::lockFinish()
{
    m_finishLocked = true;
    // Same step again, just to apply the lock to the button at once.
    SetNavButtons(m_currentStep);
}

void DataWizard::returnToStep(int step)
{
    // ShowStep clears the flag only for step 2. A jump from step 3 straight to step 1 would
    // otherwise keep the finish button enabled, which walking back through step 2 does not.
    if (step < StepCount - 1)
        m_canFinish = false;
    ShowStep(step);
}

void DataWizard::InitCandidateColumns()
{
    m_columns = {
        {QStringLiteral("姓名"), QStringLiteral("A0101"), 0, 1.5},
        {QStringLiteral("性别"), QStringLiteral("A0102"), 0, 0.8},
        {QStringLiteral("出生日期"), QStringLiteral("A0104"), 2, 2},
        {QStringLiteral("工作单位"), QStringLiteral("A0115"), 0, 5},
        {QStringLiteral("人员所在归口单位"), QStringLiteral("A0115A"), 0, 3},
        {QStringLiteral("归口编码"), QStringLiteral("dmCod"), 0, 0},
    };
    m_list->setColumns(m_columns);
}

// Finds the row by its key, then compares its name, sex and birth date with those of each other
// ticked row, stopping at the first match. Unticked twins don't count, so of two equal rows the
// first can be ticked and the second is then refused.
bool DataWizard::CheckSameCandidate(const QString &key, bool showMessage)
{
    int self = -1;
    for (int i = 0; i < lvPerson->rowCount() && self < 0; ++i)
        if (lvPerson->key(i) == key)
            self = i;
    // A key that is not in the list has nothing to clash with.
    if (self < 0)
        return true;
    const Triple person = personOf(lvPerson, self);
    for (int other = 0; other < lvPerson->rowCount(); ++other) {
        // Keys differing only in case count as the same candidate, so such a row is no duplicate.
        if (other == self || !lvPerson->isChecked(other) || lvPerson->key(other).compare(key, Qt::CaseInsensitive) == 0)
            continue;
        if (personOf(lvPerson, other) != person)
            continue;
        if (showMessage)
            msgBox(QStringLiteral("当前人员与编号为 ") + lvPerson->key(other) +
                       QStringLiteral(" 的人同名同性同出生日期，并且该人员已经被选中！") + QStringLiteral("\n\r") +
                       QStringLiteral("所以当前人员不能被") + m_texts.exportOrImport + QStringLiteral("！"),
                   Buttons::Ok, Icon::Exclamation, QStringLiteral("人员选择"));
        return false;
    }
    return true;
}

void DataWizard::lvPerson_ItemCheck(int row) { m_list->lvPerson_ItemCheck(row); }

void DataWizard::chkAllPerson_Click() { m_list->chkAllPerson_Click(); }

// A false result means the keys could not be collected without a clash and the user has been told;
// the caller should not go on with PersonCollection then.
bool DataWizard::takeTickedIds()
{
    PersonCollection = QStringList();
    if (GetCheckedKeys(lvPerson, PersonCollection))
        return true;
    showFailure(RunError(ErrKeyNotUnique), windowTitle());
    return false;
}

} // namespace quendal
