#pragma once
// The browse options: which candidates a unit's list shows (ListType) and in
// which order (OrderType). OK applies them to the running program at once and
// writes them to "PersonList.Ini" for the next start.

#include "core/shell/FeatureWindow.h"

#include <QDialog>

class QButtonGroup;
class QGroupBox;
class QPushButton;

namespace quendal {

struct AppState;

class dlgBrowseOption : public QDialog, public FeatureWindow {
    Q_OBJECT
public:
    explicit dlgBrowseOption(AppState &state, QWidget *parent = nullptr);

    // The options are selected when the dialog is made; loading cannot fail.
    void LoadForm() override { IsLoadError = false; }

public slots:
    void cmdOK_Click();
    void cmdCancel_Click();

private:
    // Writes the options file; false with the reason in *why when it cannot be written.
    bool saveOptions(QString *why);

    QGroupBox *Frame1 = nullptr;
    QGroupBox *Frame2 = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;

    AppState &m_state;
    QButtonGroup *m_browseType = nullptr;
    QButtonGroup *m_orderType = nullptr;
};

// Shows the browse options modally (the main window's item and the candidate
// browser's tool bar). Failures while showing are thrown to the opener.
void ShowBrowseOptions(AppState &state, QWidget *owner);

} // namespace quendal
