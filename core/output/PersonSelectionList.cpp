/*
 * Lists candidates from A01 with a tick per row and keeps the ticks, the check-all box and the
 * count label in agreement. A load fills the drop-down, then FillPersonList turns its text into a
 * condition (unitFilter) and a query (personListSql), fills the rows and ticks them through
 * tickAll. After that a row tick enters by lvPerson_ItemCheck and the box by chkAllPerson_Click;
 * both recount from the list into m_selected and end in showCount. Choosing a unit reloads only
 * after Form_Activate has set m_ready.
 */
#include "core/output/PersonSelectionList.h"

#include "core/common/ModComboBox.h"
#include "core/common/ModTreeViewOrListView.h"
#include "core/common/PublicFunction.h"
#include "core/common/PublicProcess.h"
#include "core/common/SubWindowActivation.h"
#include "core/shell/AppState.h"
#include "platform/CleanText.h"
#include "platform/Db.h"
#include "platform/FailureBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QSignalBlocker>

namespace quendal {

namespace {

const QString kCountLabel = QStringLiteral("被选中的人数：");

// The coded columns of A01 shown by their captions, each joined to its code table.
struct CodeJoin {
    const char *table;
    const char *column;
};
// Every column named in kCaptionOrder needs an entry here: joinAlias finds the table in this
// array, and without one the query would select from an empty alias.
constexpr CodeJoin kJoins[] = {
    {"GB2261", "A0102"}, {"GB4762", "A0105"}, {"GB12403", "A0113"}, {"KDL22", "A0110"},
    {"GB8561", "A0112"}, {"GB4658", "A0106"}, {"KDTB56", "A0107"},  {"KDTB76", "A0115A"},
};
// The captions in the order the query returns them.
constexpr const char *kCaptionOrder[] = {"A0110", "A0102", "A0105", "A0113", "A0112", "A0106", "A0107", "A0115A"};

// Table and column together make the alias, such as GB2261_A0102. The select list and the joins
// both take it from here, so they cannot drift apart.
QString joinAlias(const char *column)
{
    for (const CodeJoin &j : kJoins)
        if (qstrcmp(j.column, column) == 0)
            return QLatin1String(j.table) + u'_' + QLatin1String(j.column);
    return {};
}

} // namespace

PersonSelectionList::PersonSelectionList(const AppState &state, QWidget *window)
    : PersonSelectionList(state, window, Options())
{}

// The window is the QObject parent and deletes this object. The state is held by reference, so it
// must outlive the list, and later changes to its browse options take effect at the next fill.
PersonSelectionList::PersonSelectionList(const AppState &state, QWidget *window, Options options)
    : QObject(window), m_state(state), m_window(window), m_options(std::move(options))
{
    // Children of the window until the window's layout places them.
    if (m_options.unitDropDown) {
        m_ui.lblDataDesc = new QLabel(QStringLiteral("报送单位："), window);
        m_ui.lblDataDesc->setObjectName(QStringLiteral("lblDataDesc"));
        m_ui.cmbUnitGK = new QComboBox(window);
        m_ui.cmbUnitGK->setObjectName(QStringLiteral("cmbUnitGK"));
        m_ui.cmbUnitGK->setEditable(true);
        // Typing, Enter included, chooses nothing: only a chosen entry reloads.
        m_ui.cmbUnitGK->setInsertPolicy(QComboBox::NoInsert);
        platform::installTextCleaner(m_ui.cmbUnitGK);
        m_ui.lblDataDesc->setBuddy(m_ui.cmbUnitGK);
        // Qt emits activated for a user's choice, also when the same entry is picked again, but
        // not for setCurrentIndex.
        connect(m_ui.cmbUnitGK, &QComboBox::activated, this, [this] { cmbUnitGK_Click(); });
    }
    m_ui.chkAllPerson = new QCheckBox(QStringLiteral("全部人员"), window);
    m_ui.chkAllPerson->setObjectName(QStringLiteral("chkAllPerson"));
    // Ticked before the toggled signal is connected, so chkAllPerson_Click does not run while the
    // list is still being built.
    m_ui.chkAllPerson->setChecked(true);
    m_ui.lvPerson = new ListView(window);
    m_ui.lvPerson->setObjectName(QStringLiteral("lvPerson"));
    m_ui.lvPerson->setAllColumnsShowFocus(true);
    setListCheckBoxes(m_ui.lvPerson, true);
    if (m_options.sorting)
        setListColumnSorting(m_ui.lvPerson);
    m_ui.lblSta = new QLabel(window);
    m_ui.lblSta->setObjectName(QStringLiteral("lblSta"));

    connect(m_ui.chkAllPerson, &QCheckBox::toggled, this, [this] { chkAllPerson_Click(); });
    connect(m_ui.lvPerson, &ListView::checkedByUser, this, &PersonSelectionList::lvPerson_ItemCheck);

    setColumns(InitPersonListCols());
    if (m_options.followActivation) {
        m_window->installEventFilter(this);
        new SubWindowActivation(m_window, [this] { Form_Activate(); });
    }
}

PersonSelectionList::~PersonSelectionList() = default;

void PersonSelectionList::setButtons(QWidget *print, QWidget *exit)
{
    // Both are held as QPointer, so a button destroyed earlier reads as null. Nothing is enabled
    // here; that waits for the next updatePrintButton.
    m_print = print;
    m_exit = exit;
}

ListColumns PersonSelectionList::InitPersonListCols()
{
    // The second text of each entry is a column name that personListSql returns, so a new column
    // needs a result of the same name there. For coded columns that result is the caption, not the
    // code.
    return {
        {QStringLiteral("姓名"), QStringLiteral("A0101"), 0, 1.5},
        {QStringLiteral("工作单位"), QStringLiteral("A0115"), 0, 5},
        {QStringLiteral("性别"), QStringLiteral("A0102"), 0, 0.8},
        {QStringLiteral("出生日期"), QStringLiteral("A0104"), 2, 2},
        {QStringLiteral("政治面目"), QStringLiteral("A0105"), 0, 2},
        {QStringLiteral("行政职务"), QStringLiteral("A0113"), 0, 2},
        {QStringLiteral("技术职称"), QStringLiteral("A0112"), 0, 2},
        {QStringLiteral("文化程度"), QStringLiteral("A0106"), 0, 2},
        {QStringLiteral("学位"), QStringLiteral("A0107"), 0, 2},
        {QStringLiteral("毕业时间"), QStringLiteral("A0108"), 0, 2},
        {QStringLiteral("参加工作时间"), QStringLiteral("A0116"), 0, 2},
        {QStringLiteral("从事专业"), QStringLiteral("A0110"), 0, 2},
        {QStringLiteral("报送单位"), QStringLiteral("A0115A"), 0, 3},
    };
}

void PersonSelectionList::setColumns(const ListColumns &columns)
{
    // Kept because FillPersonList passes the same table to the filler; header and rows must be
    // built from one set of columns.
    m_columns = columns;
    clsFillDataToListView::SetLstColumnHeaders(m_ui.lvPerson, m_columns);
}

bool PersonSelectionList::load()
{
    if (QComboBox *combo = m_ui.cmbUnitGK) {
        FillUnitCombo(m_state.DbConn(), combo);
        // FillPersonList reads the combo's text, not its index. With no units the text is cleared,
        // so unitFilter returns no condition and all candidates are listed.
        if (combo->count() == 0) {
            combo->setEditText(QString());
        } else {
            combo->setEditText(m_state.UserUnitName);
            combo->setCurrentIndex(0);
            combo->setEditText(combo->itemText(0));
        }
    }
    if (!FillPersonList())
        return false;
    CenterForm(m_window, true);
    if (m_state.UnitKind == UnitKind::SectorGroup && m_ui.lblDataDesc)
        m_ui.lblDataDesc->setText(QStringLiteral("界 别:"));
    return true;
}

namespace {

// The nominating edition may list by unit first.
bool inUnitOrder(const AppState &state)
{
    // Both conditions must hold; in another edition a stored ByUnit setting falls back to
    // order-number order.
    return state.OrderType == BrowseOrderType::ByUnit && state.RunMode == RunMode::NominatingUnit;
}

} // namespace

// Reads the unit's code out of the entry text and builds the condition for the current ListType.
// UnitOnly fills the code up with zeros to the full unit-code length, to match one unit;
// WithSubordinates passes the shorter level code on as it is, since that stands for the whole
// branch. An empty text or another ListType gives an empty condition, which personListSql turns
// into a query without WHERE.
SqlCondition PersonSelectionList::unitFilter(const AppState &state, const QString &comboText)
{
    QString text = trimSpaces(comboText);
    // This installation's name alone stands for its unit.
    if (!text.isEmpty() && text == state.UserUnitName && state.RunMode == RunMode::NominatingUnit)
        text = QStringLiteral("001|") + state.UserUnitName;
    if (text.isEmpty())
        return {};
    const QString column = QStringLiteral("A01.A0115A");
    const QString levelCode = unitEntryCode(text).toUpper();
    switch (state.ListType) {
    case BrowseListType::UnitOnly:
        return unitMemberCondition(PadStr(levelCode, kUnitCodeLength, QStringLiteral("0"), false), column);
    // Listed in order numbers, the unary "+" keeps SQLite off the unit index: it walks the
    // order-number index instead of reading the unit's range and sorting it afterwards.
    case BrowseListType::WithSubordinates:
        return unitTreeCondition(levelCode, inUnitOrder(state) ? column : QStringLiteral("+") + column);
    default: return {};
    }
}

// For A0102 the loops produce "GB2261_A0102.DmCpt AS A0102" and "LEFT JOIN GB2261 AS GB2261_A0102
// ON A01.A0102 = GB2261_A0102.DmCod". The left join keeps a candidate whose code is empty or not
// in the table; only the caption is then null. An inner join would drop the whole row.
QString PersonSelectionList::personListSql(const AppState &state, const SqlCondition &filter)
{
    QString sql = QStringLiteral("SELECT A01.A0199, A01.A00, A01.A0101, A01.A0115, A01.A0104, A01.A0108, A01.A0116");
    for (const char *column : kCaptionOrder)
        sql += QStringLiteral(", %1.DmCpt AS %2").arg(joinAlias(column), QLatin1String(column));
    sql += QStringLiteral(" FROM A01");
    for (const CodeJoin &j : kJoins) {
        const QString alias = joinAlias(j.column);
        // %2 stands twice in the text, and arg puts the alias in both places.
        sql += QStringLiteral(" LEFT JOIN %1 AS %2 ON A01.%3 = %2.DmCod")
                   .arg(QLatin1String(j.table), alias, QLatin1String(j.column));
    }
    if (!filter.sql.isEmpty())
        sql += QStringLiteral(" WHERE ") + filter.sql;
    // Within one unit the order number decides, so the candidates of a unit keep their usual
    // sequence.
    if (inUnitOrder(state))
        sql += QStringLiteral(" ORDER BY A01.A0115A, A01.A0199");
    else
        sql += QStringLiteral(" ORDER BY A01.A0199");
    return sql;
}

bool PersonSelectionList::FillPersonList()
{
    try {
        const SqlCondition filter = unitFilter(m_state, m_ui.cmbUnitGK ? m_ui.cmbUnitGK->currentText() : QString());
        // The SQL text and the bound values must come from the same filter, because the
        // placeholders are matched to the values.
        platform::db::Cursor rows(m_state.DbConn(), personListSql(m_state, filter), filter.values);
        clsFillDataToListView::FillLstvData(rows, m_ui.lvPerson, m_columns, QStringLiteral("A00"));
        // Comes after the fill because the ticks and the count belong to the new rows.
        tickAll();
        updatePrintButton();
        return true;
    } catch (const std::exception &e) {
        platform::showFailure(e, m_window->windowTitle());
        return false;
    }
}

void PersonSelectionList::tickAll()
{
    {
        // Unblocked, setChecked would run the reaction only if the box had been off. Blocking the
        // signal and calling the reaction below gives exactly one run in either case.
        const QSignalBlocker blocker(m_ui.chkAllPerson);
        m_ui.chkAllPerson->setChecked(true);
    }
    chkAllPerson_Click();
}

void PersonSelectionList::chkAllPerson_Click()
{
    // Set while lvPerson_ItemCheck unticks the box to match the rows; going on would clear every
    // remaining tick.
    if (m_checkAllGuard)
        return;
    const bool all = m_ui.chkAllPerson->isChecked();
    ListModel *rows = m_ui.lvPerson->listModel();
    // Unticking needs no permission, so mayTick is asked row by row only when ticking.
    if (!all || !m_options.mayTick) {
        rows->setAllChecked(all);
    } else {
        for (int i = 0; i < rows->rows(); ++i) {
            try {
                rows->setChecked(i, m_options.mayTick(i, false));
            } catch (const std::exception &) {
                // A row that cannot be handled keeps its tick; the others are done.
            }
        }
    }
    // Counted from the rows, since mayTick may have refused some: with 5 rows and 2 refusals the
    // count is 3, although the box stays ticked.
    m_selected = rows->checkedCount();
    showCount();
}

// Example with 5 ticked rows: unticking one gives a count of 4, so the box goes off under the
// guard and the other four stay. Ticking it again gives 5, so the box goes on and its reaction
// runs over all rows, asking mayTick once more with byUser false.
void PersonSelectionList::lvPerson_ItemCheck(int row)
{
    try {
        ListView *lv = m_ui.lvPerson;
        // Only a new tick is put to mayTick. A refused one is taken back before the count below,
        // so it is never included.
        if (row >= 0 && row < lv->rowCount() && lv->isChecked(row) && m_options.mayTick &&
            !m_options.mayTick(row, true))
            lv->setChecked(row, false);
        const int count = lv->listModel()->checkedCount();
        const int rows = lv->rowCount();
        // Stored before the box is touched: the box's reaction writes its own count, possibly
        // lower after refusals, and a later assignment would overwrite that.
        m_selected = count;
        if (count == rows) {
            // Ticking the box runs its reaction, which ticks and counts again.
            if (!m_ui.chkAllPerson->isChecked())
                m_ui.chkAllPerson->setChecked(true);
        } else if (m_ui.chkAllPerson->isChecked()) {
            // The box follows the rows; its reaction must not untick the others.
            m_checkAllGuard = true;
            m_ui.chkAllPerson->setChecked(false);
            m_checkAllGuard = false;
        }
        showCount();
    } catch (const std::exception &e) {
        // An exception between setting and clearing the guard would otherwise leave the check-all
        // box without effect from then on.
        m_checkAllGuard = false;
        platform::showFailure(e, m_window->windowTitle());
    }
}

void PersonSelectionList::cmbUnitGK_Click()
{
    // The selections the load makes itself come before the first activation.
    if (!m_ready)
        return;
    try {
        FillPersonList();
    } catch (const std::exception &e) {
        platform::showFailure(e, m_options.unitErrorTitle);
    }
}

void PersonSelectionList::Form_Activate()
{
    try {
        updatePrintButton();
        if (m_ui.lvPerson->rowCount() > 0)
            m_ui.lvPerson->setFocus();
        else if (m_exit)
            m_exit->setFocus();
        // Set last, so an error in the steps above leaves the gate closed until a later activation
        // succeeds.
        m_ready = true;
    } catch (const std::exception &e) {
        platform::showFailure(e, m_window->windowTitle());
    }
}

void PersonSelectionList::setOutputRunning(bool running)
{
    // Ending a run only clears the flag; the button comes back with the next updatePrintButton, on
    // a reload or an activation.
    m_outputRunning = running;
    if (running && m_print)
        m_print->setEnabled(false);
}

void PersonSelectionList::showCount()
{
    m_ui.lblSta->setText(m_options.countText ? m_options.countText(m_selected)
                                             : kCountLabel + QString::number(m_selected));
}

void PersonSelectionList::updatePrintButton()
{
    if (m_print)
        m_print->setEnabled(m_ui.lvPerson->rowCount() > 0 && !m_outputRunning);
}

bool PersonSelectionList::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        // A separate window: its own activation. Inside the workspace only the
        // workspace's activation counts, not the main window's.
        if (event->type() == QEvent::WindowActivate && m_window->isWindow())
            Form_Activate();
    }
    // The event is only observed; passing it to the base class lets the window still handle it.
    return QObject::eventFilter(watched, event);
}

} // namespace quendal
