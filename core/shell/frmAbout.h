#pragma once
// The about box: the application's title and version, and a button that
// starts the system-information program.

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

namespace quendal {

struct AppState;

class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(const AppState &state, QWidget *parent = nullptr);

public slots:
    void cmdOK_Click();
    void cmdSysInfo_Click();

public:
    // Starts the system-information program or says that it is unavailable.
    void StartSysInfo();

private:
    QLabel *Image2 = nullptr;
    QLabel *lblTitle = nullptr;
    QLabel *lblVersion = nullptr;
    QFrame *Line1 = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdSysInfo = nullptr;

    const AppState &m_state;
};

} // namespace quendal
