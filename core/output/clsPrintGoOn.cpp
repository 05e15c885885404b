/*
 * Asks a yes-or-no question in a modal dialog and returns the answer as a bool. Each blnGoOn call
 * builds a new dialog, so no earlier answer carries over. The buttons write Answer before closing
 * the dialog, and blnGoOn reads it after showModal returns.
 */
#include "core/output/clsPrintGoOn.h"

#include "platform/ModalDialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quendal {

dlgPrintGoOn::dlgPrintGoOn(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgPrintGoOn"));
    setWindowTitle(QString());
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    lblTitle = new QLabel(this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setWordWrap(true);
    cmdOk = new QPushButton(QStringLiteral("确定(&Y)"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdOk->setDefault(true);
    cmdOk->setAutoDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("放弃(&N)"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // Push buttons in a dialog are auto-default unless told otherwise and take Enter while
    // focused; with this off, Enter stays with cmdOk.
    cmdCancel->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblTitle);
    layout->addLayout(buttons);
    setMinimumWidth(280);

    connect(cmdOk, &QPushButton::clicked, this, &dlgPrintGoOn::cmdOk_Click);
    // Escape and the close box reject the dialog: the answer stays false.
    connect(cmdCancel, &QPushButton::clicked, this, &dlgPrintGoOn::cmdCancel_Click);
}

void dlgPrintGoOn::setQuestion(const QString &question) { lblTitle->setText(question); }

void dlgPrintGoOn::cmdOk_Click()
{
    Answer = true;
    accept();
}

void dlgPrintGoOn::cmdCancel_Click()
{
    Answer = false;
    reject();
}

bool clsPrintGoOn::blnGoOn() const
{
    // activeWindow may be null, for example when another program has the focus; the dialog then
    // has no parent.
    dlgPrintGoOn dialog(QApplication::activeWindow());
    dialog.setQuestion(m_title);
    platform::showModal(dialog);
    return dialog.Answer;
}

} // namespace quendal
