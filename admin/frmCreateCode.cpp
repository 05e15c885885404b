/*
 * Turns a typed year into a run of generateSelectionCodes on the application's database
 * connection. The year field is guarded in steps: eventFilter judges key presses, the validator
 * judges text that arrives another way, and cmdOK_Click checks the length before the codes are
 * made. A year that is too short and a failed run both return to the open dialog, so the user can
 * correct the field or press the button again.
 */
#include "admin/frmCreateCode.h"

#include "admin/SelectionCodes.h"
#include "core/common/PublicFunction.h"
#include "core/common/PublicProcess.h"
#include "core/shell/AppState.h"
#include "platform/FailureBox.h"
#include "platform/MessageBox.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace quendal {

using platform::Buttons;
using platform::Icon;
using platform::msgBox;
using platform::showFailure;

namespace {

const QString kCaption = QStringLiteral("生成入选代码");
const QString kNoticeTitle = QStringLiteral("注意");

// What the year field holds, also when text is pasted or dropped into it.
const QRegularExpression kYearText(QStringLiteral("[0-9.]*"));

} // namespace

frmCreateCode::frmCreateCode(AppState &state, QWidget *parent) : QDialog(parent), m_state(state)
{
    setObjectName(QStringLiteral("frmCreateCode"));
    setWindowTitle(kCaption);

    Label1 = new QLabel(QStringLiteral("Oskel年份"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    txtQXYear = new QLineEdit(this);
    txtQXYear->setObjectName(QStringLiteral("txtQXYear"));
    txtQXYear->setMaxLength(4);
    // Text composed by an input method would reach the field without the key presses that
    // eventFilter judges.
    txtQXYear->setAttribute(Qt::WA_InputMethodEnabled, false);
    txtQXYear->setValidator(new QRegularExpressionValidator(kYearText, txtQXYear));
    txtQXYear->installEventFilter(this);
    Label1->setBuddy(txtQXYear);
    Label2 = new QLabel(QStringLiteral("生成规则：QX　＋　Oskel年份后两位　＋　３位自编号"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    cmdOK = new QPushButton(QStringLiteral("确定"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdExit = new QPushButton(QStringLiteral("取消"), this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    // Enter in the year field moves on; it does not press a default button.
    cmdOK->setAutoDefault(false);
    cmdExit->setAutoDefault(false);

    auto *year = new QHBoxLayout;
    year->addWidget(Label1);
    year->addWidget(txtQXYear, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdExit);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(year);
    layout->addWidget(Label2);
    layout->addSpacing(12);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(txtQXYear, cmdOK);
    setTabOrder(cmdOK, cmdExit);

    connect(cmdOK, &QPushButton::clicked, this, &frmCreateCode::cmdOK_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmCreateCode::cmdExit_Click);
}

// A failure does not leave this method: it is shown and remains in IsLoadError, which is cleared
// first so that an earlier failure does not linger.
void frmCreateCode::LoadForm()
{
    IsLoadError = false;
    try {
        adjustSize();
        CenterForm(this, true);
    } catch (const std::exception &e) {
        IsLoadError = true;
        showFailure(e, kCaption);
    }
}

bool frmCreateCode::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != txtQXYear || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    // True means the helper has dealt with the key, so the event ends here and neither the field
    // nor the dialog acts on Enter.
    if (EnterToTab(key))
        return true;
    // Keys that type no character (arrows, Delete, Tab) pass; a typed
    // character the year cannot hold sounds the alert and goes nowhere.
    const QString text = key->text();
    if (text.isEmpty() || key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab || key->key() == Qt::Key_Delete ||
        key->key() == Qt::Key_Backspace)
        return false;
    const QChar c = text.front();
    // Control characters pass because they are not printable. Ctrl+V, for instance, carries one as
    // its text, so pasting still reaches the field, where the validator judges the pasted text. A
    // letter such as x is printable and not in the list, so it falls through to the alert.
    if ((c >= u'0' && c <= u'9') || c == u'.' || c == u'\b' || !c.isPrint())
        return false;
    platform::beep();
    return true;
}

void frmCreateCode::cmdOK_Click()
{
    const QString year = trimSpaces(txtQXYear->text());
    // With the field's maximum of four characters this lets exactly four through: 2024 goes on, 24
    // and an empty field are refused.
    if (year.size() < 4) {
        msgBox(QStringLiteral("请输入正确的年份信息！"), Buttons::Ok, Icon::Exclamation, kNoticeTitle);
        txtQXYear->setFocus();
        txtQXYear->selectAll();
        return;
    }
    try {
        generateSelectionCodes(m_state.DbConn(), year);
    } catch (const std::exception &e) {
        // Nothing was written: the codes are made in one transaction.
        platform::showFailureAfter(QStringLiteral("入选代码生成错误！请重新生成。\n"), e, QStringLiteral("错误"),
                                   Icon::Critical);
        return;
    }
    msgBox(QStringLiteral("入选代码生成完毕！"), Buttons::Ok, Icon::Exclamation, kNoticeTitle);
}

// The dialog ends with the rejected result even after a successful run, since cmdOK_Click never
// accepts it. The result therefore does not tell whether codes were made.
void frmCreateCode::cmdExit_Click() { reject(); }

} // namespace quendal
