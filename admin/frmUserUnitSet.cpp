#include "admin/frmUserUnitSet.h"

#include "core/common/PublicFunction.h"
#include "core/common/PublicProcess.h"
#include "core/shell/AppState.h"
#include "core/shell/EndProgram.h"
#include "core/shell/UserUnit.h"
#include "platform/CleanText.h"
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

#include <algorithm>

namespace quendal {

using platform::Answer;
using platform::Buttons;
using platform::Icon;
using platform::msgBox;
using platform::showFailure;

namespace {

const QString kCaption = QStringLiteral("本级单位设置");

bool isEnter(const QKeyEvent *key) { return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter; }

// What the fixed-alphabet fields hold, also when text is pasted or dropped.
const QRegularExpression kPostalCodeText(QStringLiteral("[0-9]{0,6}"));
const QRegularExpression kPhoneText(QStringLiteral("[0-9 .\\-]*"));

bool allDigits(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// A stored Null postal code or telephone shows as an empty field, so that the
// whole code can be typed; other fields show it as one blank.
QString fixedAlphabetText(const QVariant &value)
{
    return value.isValid() ? GetFieldStr(value, FieldStrMode::Trimmed) : QString();
}

// A field's text as it is checked and stored. The unit's row goes into every data
// package, so the write cleans it itself rather than trust the fields' filters alone.
QString typedText(const QLineEdit *field) { return trimSpaces(platform::cleanText(field->text())); }

} // namespace

frmUserUnitSet::frmUserUnitSet(AppState &state, QWidget *parent) : QDialog(parent), m_state(state)
{
    setObjectName(QStringLiteral("frmUserUnitSet"));
    setWindowTitle(kCaption);

    auto *grid = new QGridLayout;
    auto field = [&](int row, const char *labelName, const QString &caption, const char *name, int maxLength,
                     QLabel *&label, QLineEdit *&edit) {
        label = new QLabel(caption, this);
        label->setObjectName(QLatin1String(labelName));
        edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(name));
        edit->setMaxLength(maxLength);
        platform::installTextCleaner(edit);
        edit->installEventFilter(this);
        label->setBuddy(edit);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
    };
    field(0, "lblUnitName", QStringLiteral("单位名称："), "txtUnitName", 50, lblUnitName, txtUnitName);
    field(1, "lblAddress", QStringLiteral("单位地址："), "txtAddress", 50, lblAddress, txtAddress);
    field(2, "lblPostalCode", QStringLiteral("邮政编码："), "txtPostalCode", 6, lblPostalCode, txtPostalCode);
    field(3, "lblPhoneCode", QStringLiteral("联系电话："), "txtPhoneCode", 50, lblPhoneCode, txtPhoneCode);
    field(4, "lblPersonName", QStringLiteral("联 系 人："), "txtPersonName", 10, lblPersonName, txtPersonName);
    // The fixed-alphabet fields take no composed input either.
    txtPostalCode->setAttribute(Qt::WA_InputMethodEnabled, false);
    txtPhoneCode->setAttribute(Qt::WA_InputMethodEnabled, false);
    txtPostalCode->setValidator(new QRegularExpressionValidator(kPostalCodeText, txtPostalCode));
    txtPhoneCode->setValidator(new QRegularExpressionValidator(kPhoneText, txtPhoneCode));
    txtUnitName->setMinimumWidth(320);

    cmdOK = new QPushButton(this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdExit = new QPushButton(this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    connect(cmdOK, &QPushButton::clicked, this, &frmUserUnitSet::cmdOK_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmUserUnitSet::cmdExit_Click);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdExit);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(12);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(txtUnitName, txtAddress);
    setTabOrder(txtAddress, txtPostalCode);
    setTabOrder(txtPostalCode, txtPhoneCode);
    setTabOrder(txtPhoneCode, txtPersonName);
    setTabOrder(txtPersonName, cmdOK);
    setTabOrder(cmdOK, cmdExit);

    setEditMode(false);
}

void frmUserUnitSet::LoadForm()
{
    IsLoadError = false;
    try {
        loadStoredRow();
        adjustSize();
        CenterForm(this, true);
        if (m_state.UnitKind == UnitKind::SectorGroup) {
            lblUnitName->setText(QStringLiteral("界别组名称"));
            lblAddress->setText(QStringLiteral("地    址："));
        }
    } catch (const std::exception &e) {
        showFailure(e, kCaption);
        IsLoadError = true;
    }
}

void frmUserUnitSet::loadStoredRow()
{
    try {
        const UserUnit unit = readUserUnit(m_state.DbConn());
        if (!unit.exists) {
            for (QLineEdit *f : {txtUnitName, txtAddress, txtPostalCode, txtPhoneCode, txtPersonName})
                f->clear();
            return;
        }
        txtUnitName->setText(GetFieldStr(unit.name, FieldStrMode::Trimmed));
        txtAddress->setText(GetFieldStr(unit.address, FieldStrMode::Trimmed));
        txtPostalCode->setText(fixedAlphabetText(unit.postalCode));
        txtPhoneCode->setText(fixedAlphabetText(unit.phone));
        txtPersonName->setText(GetFieldStr(unit.person, FieldStrMode::Trimmed));
        m_state.UserUnitName = typedText(txtUnitName);
    } catch (const std::exception &e) {
        showFailure(e, kCaption);
    }
}

void frmUserUnitSet::setEditMode(bool editing)
{
    m_editing = editing;
    for (QLineEdit *f : {txtUnitName, txtAddress, txtPostalCode, txtPhoneCode, txtPersonName})
        f->setEnabled(editing);
    cmdOK->setText(editing ? QStringLiteral("保存(&S)") : QStringLiteral("编辑(&E)"));
    cmdExit->setText(editing ? QStringLiteral("放弃(&C)") : QStringLiteral("返回(&X)"));
}

void frmUserUnitSet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    // A unit with a name opens for viewing, one without for entry.
    if (!m_state.UserUnitName.isEmpty()) {
        setEditMode(false);
        cmdExit->setFocus();
    } else {
        cmdOK_Click();
    }
}

void frmUserUnitSet::keyPressEvent(QKeyEvent *event)
{
    // Escape does not close the window: it is left by its buttons or its close box.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool frmUserUnitSet::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress)
        if (auto *field = qobject_cast<QLineEdit *>(watched))
            return filterKey(field, static_cast<QKeyEvent *>(event));
    return QDialog::eventFilter(watched, event);
}

bool frmUserUnitSet::filterKey(QLineEdit *field, const QKeyEvent *key)
{
    if (isEnter(key)) {
        if (field == txtPersonName)
            cmdOK->setFocus();
        else
            EnterToTab(key);
        return true;
    }
    if (field != txtPostalCode && field != txtPhoneCode)
        return false;
    // Keys that type no character (arrows, Delete, Tab moving on) pass; some
    // desktops give Delete the text DEL all the same.
    const QString text = key->text();
    if (text.isEmpty() || key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab || key->key() == Qt::Key_Delete)
        return false;
    const QChar c = text.front();
    const bool digit = c >= u'0' && c <= u'9';
    const bool backspace = c == u'\b';
    const bool taken = field == txtPostalCode ? digit || backspace
                                              : digit || backspace || c == u' ' || c == u'-' || c == u'.' || c == u'\t';
    if (taken)
        return false;
    platform::beep();
    return true;
}

bool frmUserUnitSet::checkFields()
{
    struct Check {
        QLineEdit *field;
        bool failed;
        const char *message;
    };
    const QString postal = typedText(txtPostalCode);
    const Check checks[] = {
        {txtUnitName, typedText(txtUnitName).isEmpty(), "单位名称不能为空！"},
        {txtAddress, typedText(txtAddress).isEmpty(), "单位地址不能为空！"},
        {txtPostalCode, postal.isEmpty(), "邮政编码不能为空！"},
        {txtPostalCode, postal.size() < 6 || !allDigits(postal), "邮政编码必须为六位数字编码！"},
        {txtPhoneCode, typedText(txtPhoneCode).isEmpty(), "联系电话不能为空！"},
        {txtPersonName, typedText(txtPersonName).isEmpty(), "联系人不能为空！"},
    };
    for (const Check &c : checks) {
        if (!c.failed)
            continue;
        msgBox(QString::fromUtf8(c.message), Buttons::Ok, Icon::Information, QStringLiteral("系统初始化"));
        c.field->setFocus();
        return false;
    }
    return true;
}

void frmUserUnitSet::cmdOK_Click()
{
    try {
        if (!m_editing) {
            setEditMode(true);
            txtUnitName->setFocus();
            return;
        }
        if (!checkFields())
            return;
        UserUnit unit;
        unit.exists = true;
        unit.code = kUserUnitCode;
        unit.name = typedText(txtUnitName);
        unit.address = typedText(txtAddress);
        unit.postalCode = typedText(txtPostalCode);
        unit.phone = typedText(txtPhoneCode);
        unit.person = typedText(txtPersonName);
        // The row is replaced as a whole: a failed save keeps the stored one.
        writeUserUnit(m_state.DbConn(), unit);
        m_state.UserUnitCode = unit.code;
        m_state.UserUnitName = unit.name;
        setEditMode(false);
        emit m_state.Notifier.userUnitChanged(unit);
        accept();
    } catch (const std::exception &e) {
        platform::showWriteFailure({QStringLiteral("本单位信息没有保存"), true}, e, kCaption);
    }
}

void frmUserUnitSet::cmdExit_Click()
{
    try {
        if (!m_editing) {
            reject();
            return;
        }
        loadStoredRow();
        if (m_state.UserUnitName.isEmpty() && m_state.RunMode == RunMode::NominatingUnit) {
            if (msgBox(QStringLiteral("单位推选版必须设置本单位信息！否则，不能进入该系统。放弃进入吗？"),
                       Buttons::YesNo, Icon::Information, QStringLiteral("单位信息设置")) == Answer::Yes) {
                EndProgram();
                reject();
            }
            return;
        }
        setEditMode(false);
    } catch (const std::exception &e) {
        showFailure(e, kCaption);
    }
}

} // namespace quendal
