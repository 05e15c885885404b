#pragma once
// Gives every candidate its selection code for the year the user types,
// numbering the candidates in their order. The dialog stays open afterwards.

#include "core/shell/FeatureWindow.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace quendal {

struct AppState;

class frmCreateCode : public QDialog, public FeatureWindow {
    Q_OBJECT
public:
    explicit frmCreateCode(AppState &state, QWidget *parent = nullptr);

    void LoadForm() override;

public slots:
    void cmdOK_Click();
    void cmdExit_Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *Label1 = nullptr;
    QLineEdit *txtQXYear = nullptr;
    QLabel *Label2 = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdExit = nullptr;

    AppState &m_state;
};

} // namespace quendal
