#pragma once
// The candidate browser: the tree of units, the candidates of the opened unit,
// a name search, and adding, modifying (in the dossier editor) and deleting
// candidates. It opens inside the main window beside the other windows.

#include "admin/PersonBrowserData.h"
#include "core/common/clsFillDataToListView.h"
#include "core/shell/FeatureWindow.h"

#include <QWidget>

class QAction;
class QComboBox;
class QLabel;
class QMdiSubWindow;
class QSplitter;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace quendal {

struct AppState;

class frmPersonWh : public QWidget, public FeatureWindow {
    Q_OBJECT
public:
    explicit frmPersonWh(AppState &state, QWidget *parent = nullptr);
    ~frmPersonWh() override;

    void LoadForm() override;

    // The current candidate and the opened unit (tests read them).
    QString personID() const { return m_PersonID; }
    int personType() const { return m_PersonType; }
    int opType() const { return m_OpType; }
    QString openedUnitCode() const { return m_DmCod; }

public slots:
    // The step run each time the window becomes the main window's active child.
    void Form_Activate();
    void AddNew_Click();
    void ModEdit_Click();
    void Delete_Click();
    void ListType_Click();
    // Copies every row of the list into a new workbook named after the window.
    void ExportToExcel_Click();
    void lstvPerson_DblClick();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void InitPersonListCols();
    void LoadUnitTree();
    // The node's tree item by its number from 1 in the order of adding.
    QTreeWidgetItem *node(int index) const;
    void openNode(QTreeWidgetItem *item);
    void FillPersonList(const SqlCondition &filter);
    void FillPersonList();
    // Whether the list is ordered by unit first.
    bool personsByUnit() const;
    void showPersonCount();
    void personListComplete();
    void choosePerson(int index);
    void itemClick(int row);
    void chooseUnit(int index);
    void unitEnter();
    void personEnter();
    void ShowBrowseOptions();
    void subWindowActivated(QMdiSubWindow *sub);
    void setStatusPanel(int panel, const QString &text);

    // Maintenance.
    QString NewPersonId();
    bool PersonExists(const QString &id);
    bool ShowPersonEditor();
    void closingSteps(const QString &rememberedId);
    void finishAction(const QString &rememberedId);

    QToolBar *P1 = nullptr; // the unit drop-down's bar
    QToolBar *P2 = nullptr; // the name drop-down's bar
    QLabel *lblUnit = nullptr;
    QComboBox *cmbUnit = nullptr;
    QComboBox *cmbPerson = nullptr;
    QToolBar *tbRecordSelect = nullptr;
    QToolBar *tbList = nullptr;
    QAction *AddNew = nullptr;
    QAction *ModEdit = nullptr;
    QAction *Delete = nullptr;
    QAction *ListType = nullptr;
    QAction *ExportToExcel = nullptr;
    QAction *Close = nullptr;
    QSplitter *fmList = nullptr;
    QTreeWidget *TreeViewGkUnit = nullptr;
    ListView *lstvPerson = nullptr;

    AppState &m_state;
    QString m_PersonID;
    int m_PersonType = 0;
    int m_OpType = 5;
    QString m_LevCod;
    QString m_DmCod;
    QString m_UnitName;
    ListColumns m_Columns;
    QList<QTreeWidgetItem *> m_nodes; // in the order of adding; the root first
    QMdiSubWindow *m_lastActive = nullptr;
};

} // namespace quendal
