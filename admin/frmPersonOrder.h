#pragma once
// The candidates in order of their numbers: the user moves one candidate at a
// time up or down and saves. Saving only exchanges the numbers the candidates
// already have, and writes the candidates whose number changed.

#include "core/shell/FeatureWindow.h"

#include <QWidget>

class QPushButton;

namespace quendal {

struct AppState;
class TextGrid;

class frmPersonOrder : public QWidget, public FeatureWindow {
    Q_OBJECT
public:
    // Grid columns beyond the shown ones.
    static constexpr int kIdColumn = 5;
    static constexpr int kOldNumberColumn = 6;
    // Keeps its values in row order while rows move: row p carries the number
    // of the p-th position.
    static constexpr int kPositionNumberColumn = 7;

    explicit frmPersonOrder(AppState &state, QWidget *parent = nullptr);

    void LoadForm() override;
    // The window's own current data row (0: none chosen), which decides the buttons.
    int currentRow() const { return m_currentRow; }

public slots:
    // Runs each time the window becomes the active window of the workspace.
    void Form_Activate();
    void FlexGrdPerson_Click();
    void cmdUp_Click();
    void cmdDown_Click();
    void CmdSave_Click();
    void cmdExit_Click();

protected:
private:
    void loadPersons();
    void updateButtons();

    TextGrid *FlexGrdPerson = nullptr;
    QPushButton *cmdUp = nullptr;
    QPushButton *cmdDown = nullptr;
    QPushButton *CmdSave = nullptr;
    QPushButton *cmdExit = nullptr;

    AppState &m_state;
    int m_currentRow = 0;
};

} // namespace quendal
