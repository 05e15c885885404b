#pragma once
// The checkable candidate list of the output windows and the exchange wizards:
// a unit drop-down above a report list with a check box per row, a check-all
// box and a count of the ticked rows. The host window places the widgets in its
// own layout and hands over its output and close buttons; the list fills itself
// for the chosen unit, keeps the ticks, the check-all box and the count in step,
// and enables and focuses the buttons when the window is activated.
//
// Hosts with a list of their own choose options: no drop-down (they fill the
// list themselves and call tickAll), no sorting, another count text, a check
// that may refuse a tick.

#include "core/common/UnitCodes.h"
#include "core/common/clsFillDataToListView.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QWidget;

namespace quendal {

struct AppState;
class ListView;

class PersonSelectionList : public QObject {
    Q_OBJECT
public:
    struct Options {
        // cmbUnitGK and lblDataDesc, filled with the units; choosing a unit reloads the list.
        bool unitDropDown = true;
        // A click on a column header sorts by it; a further click reverses the order.
        bool sorting = true;
        // The window's activation enables and focuses the buttons and opens the drop-down's gate.
        bool followActivation = true;
        // Title of an error while reloading for a chosen unit.
        QString unitErrorTitle = QStringLiteral("报送单位选择");
        // The count label's text; empty: "被选中的人数：" and the count.
        std::function<QString(int count)> countText;
        // Asked before a row gets its tick: by the user (byUser true: it may say
        // why not) or by the check-all box. A refused row stays unticked.
        std::function<bool(int row, bool byUser)> mayTick;
    };

    // The widgets are made as children of the window, which lays them out (in
    // frames of its own if it likes). The window's caption titles the errors.
    PersonSelectionList(const AppState &state, QWidget *window, Options options);
    PersonSelectionList(const AppState &state, QWidget *window);
    ~PersonSelectionList() override;

    // The widgets, for the host to lay out: cmbUnitGK and lblDataDesc (null
    // without the drop-down), lvPerson, chkAllPerson and lblSta.
    QComboBox *unitDropDown() const { return m_ui.cmbUnitGK; }
    QLabel *unitLabel() const { return m_ui.lblDataDesc; }
    ListView *listView() const { return m_ui.lvPerson; }
    QCheckBox *checkAllBox() const { return m_ui.chkAllPerson; }
    QLabel *countLabel() const { return m_ui.lblSta; }

    // The window's output button, which needs rows, and its close button, which
    // takes the focus when there are none. Either may be null.
    void setButtons(QWidget *print, QWidget *exit);

    // The candidate columns of the output windows, numbered from 1 as the filler counts them.
    static ListColumns InitPersonListCols();
    const ListColumns &columns() const { return m_columns; }
    // Another column table, built into the list's header at once.
    void setColumns(const ListColumns &columns);

    // The list's share of the window's load: the units into the drop-down,
    // this unit chosen, the first reload; after a good reload the window is
    // centred and, in the sector-group edition, the label relabelled. False
    // when the reload failed (its error has been shown).
    bool load();

    // Reloads the list for the unit in the drop-down: every row ticked, the
    // count shown, the output button enabled when there are rows. The sort
    // settings stay. False after an error, shown under the window's caption.
    bool FillPersonList();

    // For hosts that fill the list themselves: ticks the check-all box and runs its reaction.
    void tickAll();

    // The window was activated: buttons and focus by the rows, then the
    // drop-down's gate opens.
    void Form_Activate();
    // Whether a chosen unit reloads the list (set by the first activation).
    bool isReady() const { return m_ready; }

    // While an output runs the output button stays disabled whatever the list does.
    void setOutputRunning(bool running);

    int selectedCount() const { return m_selected; }

    // The condition on A01.A0115A for a drop-down text, with its value bound;
    // an empty condition for no filter (all candidates). RunError for a level
    // code longer than a unit code.
    static SqlCondition unitFilter(const AppState &state, const QString &comboText);
    // The list's query for a filter.
    static QString personListSql(const AppState &state, const SqlCondition &filter);

public slots:
    // The check-all box was clicked (or set by code): every row takes its state.
    void chkAllPerson_Click();
    // The user ticked or unticked a row (its shown position).
    void lvPerson_ItemCheck(int row);
    // An entry of the drop-down was chosen.
    void cmbUnitGK_Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showCount();
    void updatePrintButton();

    const AppState &m_state;
    QWidget *m_window;
    Options m_options;

    struct Ui {
        QComboBox *cmbUnitGK = nullptr; // null without the drop-down
        QLabel *lblDataDesc = nullptr;  // null without the drop-down
        ListView *lvPerson = nullptr;
        QCheckBox *chkAllPerson = nullptr;
        QLabel *lblSta = nullptr;
    };
    Ui m_ui;
    ListColumns m_columns;
    QPointer<QWidget> m_print;
    QPointer<QWidget> m_exit;
    int m_selected = 0;
    bool m_ready = false;
    bool m_outputRunning = false;
    bool m_checkAllGuard = false; // set while the row reaction unticks the check-all box
};

} // namespace quendal
