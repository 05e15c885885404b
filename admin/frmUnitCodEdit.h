#pragma once
// Moving a unit, with every unit beneath it, under another superior unit. The
// window asks, checks the choice and has UnitMove re-code the subtree and its
// candidates; it stays open with both lists refilled for the next move.

#include "core/shell/FeatureWindow.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;

namespace quendal {

struct AppState;

class frmUnitCodEdit : public QWidget, public FeatureWindow {
    Q_OBJECT
public:
    explicit frmUnitCodEdit(AppState &state, QWidget *parent = nullptr);

    void LoadForm() override;

public slots:
    void cmdOK_Click();
    void cmdExit_Click();
    // Puts the focus where the next step starts: on the unit to move, or on
    // "返回" when there is none to move.
    void Form_Activate();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fillLists();

    QLabel *lblUnitName = nullptr;
    QLabel *lblSuperiorUnit = nullptr;
    QComboBox *cmbUnitName = nullptr;
    QComboBox *cmbSuperiorUnit = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdExit = nullptr;

    AppState &m_state;
    bool m_activationHooked = false;
};

} // namespace quendal
