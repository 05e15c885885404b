/*
 * Lets the user pick the list type and the order of the candidate list, both held in the shared
 * AppState. The constructor builds two radio groups whose button ids equal the stored values 1 and
 * 2, then selects the current ones. OK copies the selection into the state first and saves the
 * file from that state, so the choice holds for the running program even if the file cannot be
 * written. Cancel changes neither.
 */
#include "admin/dlgBrowseOption.h"

#include "core/shell/AppState.h"
#include "core/shell/ProgramFiles.h"
#include "platform/FailureBox.h"
#include "platform/FileWrites.h"
#include "platform/ModalDialog.h"

#include <QButtonGroup>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QVBoxLayout>

namespace quendal {

namespace {

const QString kCaption = QStringLiteral("人员查询模式设置");

// Builds the two radio buttons of one frame. The frame owns the group, the layout and the buttons,
// so the caller deletes nothing.
QButtonGroup *optionGroup(QGroupBox *frame, const char *name, const QString &first, const QString &second)
{
    auto *group = new QButtonGroup(frame);
    group->setObjectName(QLatin1String(name));
    auto *layout = new QVBoxLayout(frame);
    int index = 1;
    for (const QString &caption : {first, second}) {
        auto *option = new QRadioButton(caption, frame);
        option->setObjectName(QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(index));
        // Ids run from 1, so checked buttons and stored option values need no conversion. The
        // object names carry the same number, as in "optBrowseType_1".
        group->addButton(option, index++);
        layout->addWidget(option);
    }
    return group;
}

void select(QButtonGroup *group, int value)
{
    // A value without a button, such as 0, leaves the group with no selection.
    if (QAbstractButton *option = group->button(value))
        option->setChecked(true);
}

// The value of the first selected option; the value as it was when none is.
int selected(const QButtonGroup *group, int current)
{
    // Relies on ids 1 and 2 both existing, as optionGroup creates them. If neither is checked, the
    // current value is handed back, so OK does not replace an odd stored value by accident.
    for (int index = 1; index <= 2; ++index)
        if (group->button(index)->isChecked())
            return index;
    return current;
}

// Anything other than 1 or 2 is written as an empty entry, for example "ListType=".
QString optionText(int value) { return value == 1 || value == 2 ? QString::number(value) : QString(); }

// The failure of a save as the clerk reads it: the file by its name, why it was not
// written; the library's words and the file's place in the details.
void showNotSaved(const QString &path, const QString &why)
{
    const platform::WriteFailure write{
        QStringLiteral("查看选项没有保存到文件“%1”").arg(QFileInfo(path).fileName()), false};
    // With no reason at hand the message names the file and says it cannot be written; otherwise
    // the reason itself is shown.
    const QString text = why.isEmpty() ? write.notDone + QStringLiteral("：文件不能写入。")
                                       : QStringLiteral("文件不能写入：") + why;
    platform::showWriteFailure(write, text, kCaption, platform::Icon::Information, QDir::toNativeSeparators(path));
}

} // namespace

dlgBrowseOption::dlgBrowseOption(AppState &state, QWidget *parent) : QDialog(parent), m_state(state)
{
    setObjectName(QStringLiteral("dlgBrowseOption"));
    setWindowTitle(kCaption);

    Frame1 = new QGroupBox(QStringLiteral("显示模式"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    m_browseType = optionGroup(Frame1, "optBrowseType", QStringLiteral("仅显示当前单位推选的人员"),
                               QStringLiteral("显示当前及其下属单位推选的所有人员"));
    Frame2 = new QGroupBox(QStringLiteral("排序模式"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    m_orderType =
        optionGroup(Frame2, "optOrderType", QStringLiteral("按归口单位排序"), QStringLiteral("按录入或排定的顺序排序"));

    cmdOK = new QPushButton(QStringLiteral("确定"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    // Makes Enter act as OK.
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("取消"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(cmdOK, &QPushButton::clicked, this, &dlgBrowseOption::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &dlgBrowseOption::cmdCancel_Click);

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    buttons->addStretch();
    auto *frames = new QVBoxLayout;
    frames->addWidget(Frame1);
    frames->addWidget(Frame2);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(frames, 1);
    layout->addLayout(buttons);
    // The dialog keeps the size its contents need and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Comes last because the groups must already hold their buttons.
    select(m_browseType, m_state.ListType);
    select(m_orderType, m_state.OrderType);
}

void dlgBrowseOption::cmdOK_Click()
{
    // The state is updated before saveOptions, which reads its values from there and not from the
    // buttons.
    m_state.ListType = selected(m_browseType, m_state.ListType);
    m_state.OrderType = selected(m_orderType, m_state.OrderType);
    QString why;
    if (!saveOptions(&why))
        showNotSaved(m_state.programFile(files::BrowseOptions), why);
    // Closes the dialog even after a failed save: the user has been told, and the options already
    // apply.
    accept();
}

void dlgBrowseOption::cmdCancel_Click() { reject(); }

bool dlgBrowseOption::saveOptions(QString *why)
{
    // The file holds the two options and nothing else. It is written whole beside the
    // old one and put in its place only then, so a full disk keeps the options saved before.
    const QString section = QStringLiteral("[Person]\nListType=%1\nOrderType=%2\n")
                                .arg(optionText(m_state.ListType), optionText(m_state.OrderType));
    // QSaveFile writes to a temporary file and replaces the real one only in commit, so each early
    // return below leaves the old options in place.
    QSaveFile out(m_state.programFile(files::BrowseOptions));
    if (!out.open(QIODevice::WriteOnly)) {
        *why = out.errorString();
        return false;
    }
    // `section` is encoded as UTF-8, and both the write and the flush must succeed before the file
    // may be swapped in.
    if (!platform::writeAll(out, section.toUtf8()) || !platform::flushAll(out)) {
        *why = out.errorString();
        // The reason is taken before cancelling, while it still describes the failed write.
        out.cancelWriting();
        return false;
    }
    // The replacement itself can fail too, so success is reported only after it.
    if (!out.commit()) {
        *why = out.errorString();
        return false;
    }
    return true;
}

void ShowBrowseOptions(AppState &state, QWidget *owner)
{
    // The dialog lives on the stack and keeps a reference to `state`, which therefore has to
    // outlive this call.
    dlgBrowseOption dialog(state, owner);
    platform::showModal(dialog);
}

} // namespace quendal
