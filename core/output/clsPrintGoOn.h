#pragma once
// The question between two documents or pages of an output: a small modal
// dialog, "确定(&Y)" on Enter to go on, "放弃(&N)" on Escape or the close box
// to stop.

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

namespace quendal {

class dlgPrintGoOn : public QDialog {
    Q_OBJECT
public:
    explicit dlgPrintGoOn(QWidget *parent = nullptr);

    // The question the dialog asks.
    void setQuestion(const QString &question);

    // False until 确定 is pressed.
    bool Answer = false;

public slots:
    void cmdOk_Click();
    void cmdCancel_Click();

private:
    QLabel *lblTitle = nullptr;
    QPushButton *cmdOk = nullptr;
    QPushButton *cmdCancel = nullptr;
};

class clsPrintGoOn {
public:
    void setClsTitle(const QString &title) { m_title = title; }
    QString ClsTitle() const { return m_title; }
    // Asks the question in a dialog of its own; true only for 确定.
    bool blnGoOn() const;

private:
    QString m_title;
};

} // namespace quendal
