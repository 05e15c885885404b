#pragma once
// The main window: an MDI window whose menus open every feature, whose status
// bar shows the unit and the candidate count, and inside which most feature
// windows open.

#include "core/shell/MenuTable.h"
#include "core/shell/UserUnit.h"
#include "core/shell/WindowFactories.h"

#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QPointer>

class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QStatusBar;
class QTimer;

namespace quendal {

struct AppState;

class FrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit FrmMain(AppState &state, QWidget *parent = nullptr);
    ~FrmMain() override;

    // Loads the window before it is shown. False when the program is to end
    // (the user gave up entering this unit at first start).
    bool LoadForm();
    // Closes and deletes the window without the questions of a normal close.
    void discard();

    QMdiArea *mdiArea() const { return m_mdi; }

    // A menu item or top menu by its name (the action's object name).
    QAction *menuItem(const QString &name) const;

    // Status bar panels, numbered 1 to 4: 1 the unit, 2 the candidate count,
    // 3 the date, 4 the time.
    QString statusPanelText(int panel) const;
    void setStatusPanelText(int panel, const QString &text);
    bool isStatusPanelVisible(int panel) const;
    void setStatusPanelVisible(int panel, bool visible);

    // Opens the candidate browser beside whatever is open (its item's protocol).
    void PersonDataEdit();

    // Opens the feature window of a menu item by its protocol (the action of
    // a menu item calls this).
    void openFeatureWindow(const QString &menuItem);

    // Replaces the factory of a menu item's window (tests, and windows wired
    // in at run time); an empty factory disables the item. An unknown item
    // is reported as a fault of the program.
    void setWindowFactory(const QString &menuItem, WindowFactory factory);

    // The feature windows open now: children and separate windows.
    QList<QWidget *> openFeatureWindows() const;

public slots:
    void MnuUserUnitSet_Click();
    void MnuBrowseOption_Click();
    void MnuSystemExit_Click();
    void MnuHelp_Click();
    void MnuAbout_Click();
    void refreshClock();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void paintWorkspace();
    void buildMenus();
    void connectCommand(const QString &name, QAction *action);
    void buildStatusBar();
    void applyEditionSwitches();
    // Hides every item whose edition rule holds.
    void hideItems(bool EditionRules::*rule);
    void LoadUserUnit();
    void showUserUnit(const UserUnit &unit);
    // A menu action by name; an unknown name is reported as a fault of the program.
    QAction &item(const QString &name) const;
    void reportFailure(const MenuRow &row, const std::exception &e);
    void openModal(const MenuRow &row);
    void openBrowser(const MenuRow &row);
    void openWindow(const MenuRow &row);
    void closeOtherWindows(bool yieldAgain);
    void showAsChild(QWidget *window);
    // Grows the window, within the screen's free area, until the frame of the
    // active child window lies whole inside the workspace.
    void growToHoldActiveChild();
    // Creates and loads a window; nullptr when it refused to open.
    QWidget *createLoaded(const MenuRow &row);
    void updateItemAvailability(const QString &menuItem);

    AppState &m_state;
    QMdiArea *m_mdi = nullptr;
    QStatusBar *sbStatusBar = nullptr;
    QLabel *m_panels[4] = {};
    QTimer *m_clock = nullptr;
    QHash<QString, QAction *> m_items;
    QAction *m_missingItem = nullptr; // stands in for an unknown name after the fault is reported
    WindowFactories m_windows;
    QList<QPointer<QWidget>> m_topLevel; // separate feature windows, closed with this window
    bool m_growOnFirstShow = false;      // no placement stored: hold the first child whole
};

} // namespace quendal
