#pragma once
// This installation's own unit record: name, address, postal code, telephone
// and contact person of the unit whose level code is "001". A view mode shows
// the stored values; the edit mode checks and saves them.

#include "core/shell/FeatureWindow.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace quendal {

struct AppState;

class frmUserUnitSet : public QDialog, public FeatureWindow {
    Q_OBJECT
public:
    explicit frmUserUnitSet(AppState &state, QWidget *parent = nullptr);

    void LoadForm() override;
    bool isEditing() const { return m_editing; }

public slots:
    void cmdOK_Click();
    void cmdExit_Click();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void loadStoredRow();
    void setEditMode(bool editing);
    bool checkFields();
    // Key filters of the entry fields; true when the key was dealt with here.
    bool filterKey(QLineEdit *field, const QKeyEvent *key);

    QLabel *lblUnitName = nullptr;
    QLabel *lblAddress = nullptr;
    QLabel *lblPostalCode = nullptr;
    QLabel *lblPhoneCode = nullptr;
    QLabel *lblPersonName = nullptr;
    QLineEdit *txtUnitName = nullptr;
    QLineEdit *txtAddress = nullptr;
    QLineEdit *txtPostalCode = nullptr;
    QLineEdit *txtPhoneCode = nullptr;
    QLineEdit *txtPersonName = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdExit = nullptr;

    AppState &m_state;
    bool m_editing = false;
};

} // namespace quendal
