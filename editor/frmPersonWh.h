#pragma once
// The editor window: the dossier of one candidate, set by set. The set menu
// lists the candidate's information sets, the panel frame shows the panel of
// the chosen set, and the toolbar adds, deletes, saves and cancels a record of
// it. The window decides which set and record are open, whether the candidate
// is stored yet, how many records a set may hold, and asks before edits go.
//
// Loading throws on failure (its caller reports it); every action started from
// the window itself catches what fails and shows the text, leaving the panel
// and the window's state as they were.

#include "editor/Dossora.h"
#include "editor/DossoraExport.h"
#include "editor/EditorHost.h"
#include "editor/SaveEngine.h"
#include "editor/cFieldItems.h"
#include "editor/cWhInfo.h"

#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class QKeyEvent;
class QFrame;
class QLabel;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace dossora {

class InfoSetPanel;

// A new candidate id drawn through S_GUID on the window's connection. Throws
// DbError when a statement fails or the table gives no id.
DOSSORA_EXPORT QString GetNewGuid(const QSqlDatabase &WhConn);

class DOSSORA_EXPORT frmPersonWh : public QDialog, public EditorHost {
    Q_OBJECT
public:
    explicit frmPersonWh(QWidget *parent = nullptr);
    ~frmPersonWh() override;

    // Handed over by the opener before every load: the connection every query
    // of the window and its panels runs on, and the candidate to open.
    QSqlDatabase WhConn;
    QString personID;
    qint16 OperationType = OperationAdd;
    qint16 PersonType = 0;
    bool IsSaved = false;
    QString PhotoPath;

    // Builds the set menu and the state from the values handed over and opens
    // the basic record. Throws std::runtime_error (a database error, a field
    // model error, or a candidate to maintain that is not stored exactly once,
    // after its message was shown) and leaves the window unshown.
    void load();

    // 0: the candidate has no stored basic record yet; 3: it has one.
    int DealType() const { return m_dealType; }
    int InfoSetCount() const { return m_infoSetCount; }
    int CurMenuItem() const { return m_curMenuItem; }
    int PrevMenuItem() const { return m_prevMenuItem; }

    // Runs a toolbar button's action by key ("Add", "Delete", "Save", "Cancel",
    // "Exit"), whatever the button's state; failures are shown, not thrown.
    void TbMain_ButtonClick(const QString &key);
    // Chooses item `item` (1-based) of the set menu, as a click on it does.
    void VMenu1_ItemClick(int group, int item);

    // Replaces the current panel by the named one ("ctrlUser" + table) in the
    // panel frame; nullptr when the set has no panel (the current one stays).
    InfoSetPanel *LoadUCtrl(const QString &uctrlName);
    // Prepares a loaded panel for its set: WhInfo, the fields, the order field,
    // the grid of a set with several records.
    void IniUCtrl(InfoSetPanel &ctrl, const QString &TabId, int DealType);
    // The save engine on the panel; true when the record was written.
    bool Save(InfoSetPanel &ctrl);
    void SetState(int DealType, const QString &OptType);
    // The panel in the frame, or nullptr.
    InfoSetPanel *GetUserCtrl() const;
    // The set's record limit when the candidate has reached it, else 0.
    qint16 IsMaxNumber(const cWhInfo &WhInfo) const;
    // The same, but 0 whenever the candidate is stored.
    qint16 IsMaxNumber_Save(const cWhInfo &WhInfo) const;
    // The panel's operation label: "Add" or "Mod".
    void SetLabOpt(InfoSetPanel &ctrl, const QString &alert);

    // EditorHost
    bool isButtonEnabled(const QString &key) const override;
    void setButtonEnabled(const QString &key, bool enabled) override;
    void pressButton(const QString &key) override;
    bool savePanel(InfoSetPanel &panel) override;
    QString photoPath() const override;
    QString currentSetKey() const override;
    QSqlDatabase connection() const override;

    // The writer of a panel's record: the save engine unless another one is
    // installed (tests of the window's own steps install theirs). An empty
    // function restores the save engine; returns the one installed before.
    using SaveFunction = std::function<bool(frmPersonWh &window, InfoSetPanel &panel)>;
    static SaveFunction setSaveFunction(SaveFunction save);
    // What the save engine does for Save: validate and write the record, then
    // show the candidate's name or put the focus on the first refused field.
    bool saveWithEngine(InfoSetPanel &ctrl);

    // The notice shown in the panel frame when a set has no panel.
    static QString noPanelNotice();

protected:
    // Esc leaves as 退出 does, asking about unsaved edits; the window's close box
    // still closes it without asking.
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct Ui;
    void buildUi();

    // The steps behind the entry points; they throw, the entry points catch.
    void chooseSet(int item);
    InfoSetPanel &installPanel(std::unique_ptr<InfoSetPanel> created, const QString &uctrlName);
    void runButton(const QString &key);
    void runAdd(InfoSetPanel &panel);
    void AddNewPerson(InfoSetPanel &panel);
    void runDelete(InfoSetPanel &panel);
    void runSave(InfoSetPanel &panel);
    void runCancel(InfoSetPanel &panel);
    void runExit(InfoSetPanel *panel);
    // Asks to save unsaved edits; false when the action must stop (the save failed).
    bool offerSave(InfoSetPanel &panel, const QString &title);
    // Runs `step`, showing what fails under the window's caption.
    void guarded(const std::function<void()> &step);

    void writeRecommendationItem();
    // Widens the set menu until its longest set name shows whole.
    void fitMenuWidth();
    QTreeWidgetItem *menuItem(int item) const;
    QString menuKey(int item) const;
    void selectMenuItem(int item);
    void showNotice(const QString &text);
    bool isUCtrlChanged() const;

    Ui *ui = nullptr;
    int m_dealType = DealNew;
    int m_infoSetCount = 0;
    int m_curMenuItem = 1;
    int m_prevMenuItem = 1;
    // The menu item whose panel is shown: the set the toolbar's actions show again.
    int m_openItem = 1;
};

} // namespace dossora
