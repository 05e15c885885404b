/*
 * Shows the candidates of one unit or one review group as a ticked list and sends the ticked rows
 * to the matching workbook. LoadForm fills the selector first and then the list, because the
 * list's query is made from the selector's current text. Later choices run the same path:
 * reviewFilter turns the text into a condition, reviewListSql builds the query around it, and
 * FillReviewList binds the values, fills the rows and ticks them. Column names, query fields and
 * workbook columns depend on one another and change together.
 */
#include "lists/ReviewTableWindow.h"

#include "core/common/ListView.h"
#include "core/common/ModComboBox.h"
#include "core/common/PublicFunction.h"
#include "core/common/PublicProcess.h"
#include "core/common/Twips.h"
#include "core/output/OutputFrame.h"
#include "core/output/PersonSelectionList.h"
#include "core/shell/AppState.h"
#include "lists/ReviewTableExport.h"

#include "platform/Clock.h"
#include "platform/Db.h"
#include "platform/FailureBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quendal {

using platform::showFailure;

namespace {

const QString kGroupComboSql = QStringLiteral("select DmCod,DmCpt from KDTB34 order by DmCod");

// Twips run 1440 to the inch, so the window opens at 8.75 by about 5.2 inches.
constexpr int kWidthTwips = 12600;
constexpr int kHeightTwips = 7425;

// Before any sort the first column counts as sorted ascending, so that the first click
// on it sorts descending; the rows stay in the query's order until a header is clicked.
// From the first click on, the list sorts as every selection list does.
void sortFromFirstClick(ListView *lv)
{
    QHeaderView *header = lv->header();
    header->setSortIndicator(0, Qt::AscendingOrder);
    header->setSortIndicatorShown(true);
    header->setSectionsClickable(true);
    // The click has turned the indicator already; the list sorts from now on by it. A
    // refill moves the indicator by code, which must not start the sorting.
    QObject::connect(header, &QHeaderView::sectionClicked, lv, [lv] {
        if (!lv->isSortingEnabled())
            lv->setSortingEnabled(true);
    });
}

} // namespace

// Queries nothing itself: the selector stays empty until LoadForm. The list is made before the
// frame, which takes a reference to it, and the widgets before buildLayout, which places them.
ReviewTableWindow::ReviewTableWindow(AppState &state, Mode mode, QWidget *parent)
    : QWidget(parent), m_state(state), m_mode(mode)
{
    const bool group = m_mode == Mode::Group;
    setObjectName(group ? QStringLiteral("frmFenZuPS") : QStringLiteral("frmPingShen"));
    setWindowTitle(group ? QStringLiteral("分组评审表输出") : QStringLiteral("综合评审表输出"));

    // The selector is the window's own: the shared list's unit drop-down filters by unit only.
    PersonSelectionList::Options options;
    options.unitDropDown = false;
    options.sorting = false;
    m_list = new PersonSelectionList(state, this, options);
    m_list->setColumns(InitReviewListCols(m_mode));
    sortFromFirstClick(m_list->listView());

    m_ui.lblDataDesc = new QLabel(group ? QStringLiteral("分组：") : QStringLiteral("报送单位："), this);
    m_ui.lblDataDesc->setObjectName(QStringLiteral("lblDataDesc"));
    m_ui.selector = new QComboBox(this);
    m_ui.selector->setObjectName(group ? QStringLiteral("cmbFenZu") : QStringLiteral("cmbUnitGK"));
    m_ui.selector->installEventFilter(this);
    m_ui.lblDataDesc->setBuddy(m_ui.selector);
    m_ui.cmdExportToFile = OutputFrame::exportButton(*this);
    m_ui.cmdExit = OutputFrame::exitButton(*this);
    // The export button stays enabled: with nothing ticked it says so.
    m_list->setButtons(nullptr, m_ui.cmdExit);
    m_frame = std::make_unique<OutputFrame>(*this, *m_list);
    buildLayout();

    // Only the user's choice reloads; the selection that filling makes is no click.
    connect(m_ui.selector, &QComboBox::activated, this, &ReviewTableWindow::selector_Click);
    connect(m_ui.cmdExportToFile, &QPushButton::clicked, this, &ReviewTableWindow::cmdExportToFile_Click);
    connect(m_ui.cmdExit, &QPushButton::clicked, this, &ReviewTableWindow::cmdExit_Click);
}

// Defined here because the header only forward-declares OutputFrame and unique_ptr needs the whole
// type to delete it. The frame goes before the child widgets, which QWidget's destructor deletes,
// so the list it was given still exists then.
ReviewTableWindow::~ReviewTableWindow() = default;

void ReviewTableWindow::buildLayout()
{
    const auto tw = [](int twips) { return twipsToPixels(twips); };

    auto *top = new QHBoxLayout;
    top->addWidget(m_ui.lblDataDesc);
    m_ui.selector->setMinimumWidth(tw(4500));
    top->addWidget(m_ui.selector, 1);
    top->addStretch(1);
    top->addWidget(m_list->checkAllBox());

    auto *bottom = new QHBoxLayout;
    m_list->countLabel()->setMinimumWidth(tw(2205));
    bottom->addWidget(m_list->countLabel());
    bottom->addStretch(1);
    m_ui.cmdExportToFile->setMinimumSize(tw(1485), tw(360));
    bottom->addWidget(m_ui.cmdExportToFile);
    m_ui.cmdExit->setMinimumSize(tw(1185), tw(360));
    bottom->addWidget(m_ui.cmdExit);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    // A third of 6525 twips is only the lower limit, so the window can be made smaller; the
    // stretch of 1 gives the list the spare height.
    m_list->listView()->setMinimumHeight(tw(6525) / 3);
    layout->addWidget(m_list->listView(), 1);
    layout->addLayout(bottom);

    resize(tw(kWidthTwips), tw(kHeightTwips));
}

// The second text of a column names a field of reviewListSql, so a rename must be made in both.
// The order matters beyond the screen: the export writes list column k into workbook column k and
// treats the second as the name, so moving a column here moves it in the workbook too.
ListColumns ReviewTableWindow::InitReviewListCols(Mode mode)
{
    ListColumns columns = {
        {QStringLiteral("入选代码"), QStringLiteral("A0137"), 0, 1.5},
        {QStringLiteral("姓名"), QStringLiteral("A0101"), 0, 1.5},
        {QStringLiteral("工作单位"), QStringLiteral("A0115"), 0, 5},
        {QStringLiteral("年龄"), QStringLiteral("A0104"), 0, 2},
        {QStringLiteral("政治面目"), QStringLiteral("A0105"), 0, 2},
        {QStringLiteral("技术职务"), QStringLiteral("A0112"), 0, 2},
        {QStringLiteral("专利"), QStringLiteral("ZhuanLi"), 0, 2},
        {QStringLiteral("专业获奖"), QStringLiteral("HuoJiangShu"), 0, 2},
        {QStringLiteral("专业成果"), QStringLiteral("ChengGuoShu"), 0, 2},
        {QStringLiteral("论著"), QStringLiteral("LunZhuShu"), 0, 2},
        {QStringLiteral("培养人才"), QStringLiteral("PeiYangRenCai"), 0, 2},
        {QStringLiteral("Tervane事迹"), QStringLiteral("ShiJi"), 0, 2},
    };
    // Appended last, as column 13, so the twelve before it keep the same workbook columns in both
    // modes; the query delivers FenZu in either mode.
    if (mode == Mode::Comprehensive)
        columns.append({QStringLiteral("分组"), QStringLiteral("FenZu"), 0, 2});
    return columns;
}

// Turns a selector text into the condition and, for a group, the caption written on its table. An
// empty group text gives an empty condition, for which reviewListSql adds no WHERE and lists
// everyone.
ReviewTableWindow::Filter ReviewTableWindow::reviewFilter(const AppState &state, Mode mode, const QString &selectorText)
{
    if (mode == Mode::Comprehensive)
        return {PersonSelectionList::unitFilter(state, selectorText), QString()};
    const QString text = trimSpaces(selectorText);
    if (text.isEmpty())
        return {};
    Filter filter;
    // For "03|机械" lastIndexOf gives 2 and the caption is "机械"; without a bar it gives -1, and the
    // text is taken whole from position 0.
    filter.groupCaption = text.mid(text.lastIndexOf(u'|') + 1);
    // The code exactly as the code table holds it: a blank after it would match no group.
    filter.condition = {QStringLiteral("A01.A0122 = ?"), {unitEntryCode(text)}};
    return filter;
}

// The four counts are subqueries because joining their tables would repeat the person for each row
// found; a person without any gets 0. The LEFT JOINs keep people whose code, A13 or B01 row is
// absent, with those fields empty. The "?" of the age stands ahead of those of the filter, which
// is why the year is bound first: in 2024 a birth date "1980.12" gives 44 all year.
QString ReviewTableWindow::reviewListSql(const AppState &state, const SqlCondition &filter)
{
    // The age counts years only; a birth date without a readable year gives none.
    QString sql = QStringLiteral("SELECT A01.A0199, A01.A00, A01.A0137, A01.A0101, A01.A0115,"
                                 " CASE WHEN substr(A01.A0104, 1, 4) GLOB '[0-9][0-9][0-9][0-9]'"
                                 " THEN ? - CAST(substr(A01.A0104, 1, 4) AS INTEGER) END AS A0104,"
                                 " GB4762_A0105.DmCpt AS A0105, GB8561_A0112.DmCpt AS A0112,"
                                 " (SELECT COUNT(A21.A2101) FROM A21 WHERE A21.A00 = A01.A00) AS ZhuanLi,"
                                 " (SELECT COUNT(A09.A0901) FROM A09 WHERE A09.A00 = A01.A00) AS HuoJiangShu,"
                                 " (SELECT COUNT(A08.A0801) FROM A08 WHERE A08.A00 = A01.A00) AS ChengGuoShu,"
                                 " (SELECT COUNT(A10.A1001) FROM A10 WHERE A10.A00 = A01.A00) AS LunZhuShu,"
                                 // One empty number of the four leaves the sum empty.
                                 " (A13.A1301 + A13.A1302 + A13.A1303 + A13.A1304) AS PeiYangRenCai,"
                                 " B01.B0102 AS ShiJi, KDTB34_A0122.DmCpt AS FenZu"
                                 " FROM A01"
                                 " LEFT JOIN GB4762 AS GB4762_A0105 ON A01.A0105 = GB4762_A0105.DmCod"
                                 " LEFT JOIN GB8561 AS GB8561_A0112 ON A01.A0112 = GB8561_A0112.DmCod"
                                 " LEFT JOIN A13 ON A13.A00 = A01.A00"
                                 " LEFT JOIN B01 ON B01.A00 = A01.A00"
                                 " LEFT JOIN KDTB34 AS KDTB34_A0122 ON A01.A0122 = KDTB34_A0122.DmCod");
    if (!filter.sql.isEmpty())
        sql += QStringLiteral(" WHERE ") + filter.sql;
    // Ordering by A0137 needs both settings; A0199 then only orders people with the same A0137.
    if (state.OrderType == BrowseOrderType::ByUnit && state.RunMode == RunMode::NominatingUnit)
        sql += QStringLiteral(" ORDER BY A01.A0137, A01.A0199");
    else
        sql += QStringLiteral(" ORDER BY A01.A0199");
    return sql;
}

// An error while filling the selector lands in the catch and sets IsLoadError. FillReviewList
// shows its own error and returns false, which here only skips the centring.
void ReviewTableWindow::LoadForm()
{
    IsLoadError = false;
    try {
        fillSelector();
        if (FillReviewList())
            CenterForm(this, true);
    } catch (const std::exception &e) {
        IsLoadError = true;
        showFailure(e, windowTitle());
    }
}

// An empty table leaves the selector without an entry, and its empty text then goes to
// reviewFilter.
void ReviewTableWindow::fillSelector()
{
    if (m_mode == Mode::Comprehensive)
        FillUnitCombo(m_state.DbConn(), m_ui.selector);
    else
        FillCombo(m_state.DbConn(), kGroupComboSql, m_ui.selector, {QStringLiteral("DmCod"), QStringLiteral("DmCpt")});
    // The first entry: for units the shortest level code, normally this installation's own.
    if (m_ui.selector->count() > 0)
        m_ui.selector->setCurrentIndex(0);
}

bool ReviewTableWindow::FillReviewList()
{
    try {
        // Caption and condition come from one reading of the selector, so the caption exported
        // belongs to the group queried.
        const Filter filter = reviewFilter(m_state, m_mode, m_ui.selector->currentText());
        m_groupCaption = filter.groupCaption;
        QVariantList values{platform::Clock::today().year()};
        values += filter.condition.values;
        platform::db::Cursor rows(m_state.DbConn(), reviewListSql(m_state, filter.condition), values);
        clsFillDataToListView::FillLstvData(rows, m_list->listView(), m_list->columns(), QStringLiteral("A00"));
        // Ticks are set after the fill, when the rows exist; a reload thus drops the choice made
        // by hand before.
        m_list->tickAll();
        return true;
    } catch (const std::exception &e) {
        showFailure(e, windowTitle());
        return false;
    }
}

void ReviewTableWindow::selector_Click()
{
    // The choices the load makes come before the first activation.
    if (!m_list->isReady())
        return;
    try {
        FillReviewList();
    } catch (const std::exception &e) {
        showFailure(e, selectorErrorTitle());
    }
}

void ReviewTableWindow::cmdExportToFile_Click()
{
    m_frame->exportTicked(exportTitle(), [this] { exportList(); });
}

// A set exporter replaces both workbooks. Otherwise the ticked rows are read from the list at this
// moment, so a sorting by the user carries over into the table.
void ReviewTableWindow::exportList()
{
    const ListView *lv = m_list->listView();
    if (m_exporter)
        m_exporter(*this);
    else if (m_mode == Mode::Comprehensive)
        SyndicColligateToExcel(m_state, lv);
    else
        SyndicGroupToExcel(m_state, m_groupCaption, lv);
}

void ReviewTableWindow::cmdExit_Click() { close(); }

QString ReviewTableWindow::exportTitle() const
{
    return m_mode == Mode::Comprehensive ? QStringLiteral("输出到Excel文件")
                                         : QStringLiteral("分组评审输出到Excel文件");
}

QString ReviewTableWindow::selectorErrorTitle() const
{
    return m_mode == Mode::Comprehensive ? QStringLiteral("接口单位选择") : QStringLiteral("分组选择");
}

// Returning true swallows a key press, so that typing or a plain arrow cannot change the entry and
// start a reload. Other events of the selector, the mouse's among them, go on to the base class.
bool ReviewTableWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Keys choose nothing in the selector; Tab still moves on and F4 or Alt+Down opens it.
    if (watched == m_ui.selector && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<const QKeyEvent *>(event);
        const int k = key->key();
        const bool altArrow = (key->modifiers() & Qt::AltModifier) && (k == Qt::Key_Down || k == Qt::Key_Up);
        const bool opens = k == Qt::Key_F4 || altArrow;
        if (k != Qt::Key_Tab && k != Qt::Key_Backtab && !opens)
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace quendal
