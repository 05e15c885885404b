/*
 * Counts candidates into three tabs of labels and leads on from them: a double click lists the
 * people behind one count, and a print puts the label texts on one sheet. LoadForm fixes the year
 * and forgets the unit; 统计 then turns the drop-down's text into m_statUnitLevCod and counts.
 * Counting and drill-down both go through engine(), built from that stored year and unit, so a
 * drill-down follows the last unit taken by 统计 and not a later change in the drop-down. The
 * drill-down's query reaches the list window through AppState. Printing waits with events running,
 * so closing is put off until the outermost print has returned.
 */
#include "lists/frmDataTongji.h"

#include "core/common/ModComboBox.h"
#include "core/common/PublicFunction.h"
#include "core/common/PublicProcess.h"
#include "core/common/cError.h"
#include "core/shell/AppState.h"
#include "formats/report/ReportInstance.h"
#include "lists/CountLabel.h"
#include "lists/ReportPagePrinter.h"
#include "lists/RptDataTongji.h"
#include "lists/frmPersonReQuery.h"
#include "platform/CleanText.h"
#include "platform/Clock.h"
#include "platform/Db.h"
#include "platform/Events.h"
#include "platform/FailureBox.h"
#include "platform/MessageBox.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QVBoxLayout>

using platform::Buttons;
using platform::Icon;
using platform::msgBox;
using platform::showFailure;

namespace quendal {

namespace {

const QString kCaption = QStringLiteral("统计报表");
const QString kDrillTitle = QStringLiteral("数据反查");
// PrintStatReport waits this long, 20 seconds, after handing the sheet to the printer.
constexpr int kSheetWaitMs = 20000;

// A heading's position is its cell index. buildTab names and connects the labels by it and
// showCounts writes the engine's number of the same index there, so the order has to follow the
// engine's: the count at index 5 stands under "<40". buildTab reads as many entries as the engine
// has cells for the tab.
const char *const kOverviewHeadings[] = {"总数",   "Oskel人数", "特贴人数", "人才工程人数", "优青人数", "<40",
                                         "40--50", "50--60",    ">60",      "中共党员人数", "男",       "女",
                                         "中专及以下", "大专",  "大学",     "研究生"};
// The total is the last cell here, index 14, while the other two tabs hold it at index 0.
const char *const kSectorHeadings[] = {"人文社会科学", "教育",         "文化艺术",     "新闻出版",
                                       "管理工程",     "信息与电子工程", "土木、建筑工程", "农业、水利与环境工程",
                                       "医药、卫生",   "机械、运载",   "化工、冶金与材料", "工程技术综合",
                                       "自然科学研究", "其他",         "总数"};
// The total is cell 0, although the tab shows it in the bottom row; the row lists in buildUi
// decide the place, not this order.
const char *const kSubjectHeadings[] = {"总数", "工科", "农科",   "林科",   "医药",   "师范",     "文科",
                                        "理科", "财经类", "政法类", "体育类", "艺术类", "党政管理", "其他"};

} // namespace

// Builds the widgets only. The drop-down's entries and the year come with LoadForm, which has to
// run before the first count.
frmDataTongji::frmDataTongji(AppState &state, QWidget *parent) : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("frmDataTongji"));
    setWindowTitle(kCaption);
    buildUi();
}

frmDataTongji::~frmDataTongji() = default;

// Makes one tab page: a unit row, the note, and a grid of headings over counts. The rows argument
// holds cell indexes in display order, each below count, so the layout can differ from the cell
// order. The page has no parent yet; addTab takes it over.
QWidget *frmDataTongji::buildTab(int index, const char *const headings[], int count, const char *prefix,
                                 QVector<CountLabel *> &cells, const QList<QList<int>> &rows)
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *unitRow = new QHBoxLayout;
    // placeUnitChoice finds the row again by this name.
    unitRow->setObjectName(QStringLiteral("unitRow%1").arg(index));
    m_ui.Label46[index] = new QLabel(QStringLiteral("推荐单位："), page);
    m_ui.Label46[index]->setObjectName(QStringLiteral("Label46_%1").arg(index));
    unitRow->addWidget(m_ui.Label46[index]);
    unitRow->addStretch(1);
    layout->addLayout(unitRow);
    auto *note = new QLabel(QStringLiteral("注：如果不选择推荐单位，系统统计本单位及其下属单位的所有人员。"), page);
    layout->addWidget(note);

    cells.resize(count);
    for (int i = 0; i < count; ++i) {
        const QString heading = QString::fromUtf8(headings[i]);
        cells[i] = new CountLabel(QStringLiteral("%1_%2").arg(QLatin1String(prefix)).arg(i), heading, page);
        // The page index and the tab value have to agree: 0 overview, 1 sector, 2 subject. Tab and
        // cell number are captured by value, so each label reports its own pair.
        const Tab tab = index == 0 ? Tab::Overview : index == 1 ? Tab::Sector : Tab::Subject;
        connect(cells[i], &CountLabel::doubleClicked, this, [this, tab, i] { cellDoubleClicked(tab, i); });
    }
    auto *grid = new QGridLayout;
    int gridRow = 0;
    for (const QList<int> &row : rows) {
        for (int col = 0; col < row.size(); ++col) {
            auto *head = new QLabel(QString::fromUtf8(headings[row[col]]), page);
            head->setAlignment(Qt::AlignCenter);
            head->setWordWrap(true);
            grid->addWidget(head, gridRow, col);
            grid->addWidget(cells[row[col]], gridRow + 1, col);
        }
        // A list of cells takes two grid rows, headings and then counts: the second list has its
        // headings in grid row 2 and its counts in row 3.
        gridRow += 2;
    }
    layout->addLayout(grid);
    layout->addStretch(1);
    return page;
}

void frmDataTongji::buildUi()
{
    m_ui.CboUnit = new QComboBox(this);
    m_ui.CboUnit->setObjectName(QStringLiteral("CboUnit"));
    // Editable, so that a code or a name can be typed; NoInsert keeps typed text from becoming an
    // entry of the list.
    m_ui.CboUnit->setEditable(true);
    m_ui.CboUnit->setInsertPolicy(QComboBox::NoInsert);
    platform::installTextCleaner(m_ui.CboUnit);
    m_ui.CboUnit->setMinimumWidth(320);

    m_ui.tabs = new QTabWidget(this);
    m_ui.tabs->setObjectName(QStringLiteral("SSTab1"));
    m_ui.tabs->addTab(buildTab(0, kOverviewHeadings, StatisticsEngine::kOverviewCells, "lbltjzl", m_ui.lbltjzl,
                               {{0, 1, 2, 3, 4, 5, 6, 7, 8}, {9, 10, 11, 12, 13, 14, 15}}),
                      QStringLiteral("总览表"));
    m_ui.tabs->addTab(buildTab(1, kSectorHeadings, StatisticsEngine::kSectorCells, "lbltjhy", m_ui.lbltjhy,
                               {{0, 1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12, 13}, {14}}),
                      QStringLiteral("按行业"));
    m_ui.tabs->addTab(buildTab(2, kSubjectHeadings, StatisticsEngine::kSubjectCells, "lbltjxk", m_ui.lbltjxk,
                               {{1, 2, 3, 4, 5, 6, 7}, {8, 9, 10, 11, 12, 13}, {0}}),
                      QStringLiteral("按学科"));
    // One drop-down, shown on whichever tab is open.
    connect(m_ui.tabs, &QTabWidget::currentChanged, this, &frmDataTongji::placeUnitChoice);
    // The window opens on the sector tab. The drop-down was made as a child of the window and
    // belongs to no page until it is placed.
    m_ui.tabs->setCurrentIndex(1);
    placeUnitChoice(1);

    m_ui.cmdTongji = new QPushButton(QStringLiteral("统计(&T)"), this);
    m_ui.cmdTongji->setObjectName(QStringLiteral("cmdTongji"));
    m_ui.cmdPrint = new QPushButton(QStringLiteral("打印(&P)"), this);
    m_ui.cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    m_ui.cmdExit = new QPushButton(QStringLiteral("返回(&X)"), this);
    m_ui.cmdExit->setObjectName(QStringLiteral("cmdExit"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ui.cmdTongji);
    buttons->addWidget(m_ui.cmdPrint);
    buttons->addWidget(m_ui.cmdExit);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_ui.tabs, 1);
    layout->addLayout(buttons);

    connect(m_ui.cmdTongji, &QPushButton::clicked, this, &frmDataTongji::cmdTongji_Click);
    connect(m_ui.cmdPrint, &QPushButton::clicked, this, &frmDataTongji::cmdPrint_Click);
    connect(m_ui.cmdExit, &QPushButton::clicked, this, &frmDataTongji::cmdExit_Click);
}

// Moves the single drop-down into the unit row of the given tab. QTabWidget reports -1 when no tab
// is current; an index outside 0 to 2 changes nothing.
void frmDataTongji::placeUnitChoice(int tab)
{
    if (tab < 0 || tab > 2)
        return;
    auto *row = m_ui.tabs->widget(tab)->findChild<QHBoxLayout *>(QStringLiteral("unitRow%1").arg(tab));
    if (!row)
        return;
    m_ui.CboUnit->setParent(m_ui.tabs->widget(tab));
    // Position 1 lies between the label at 0 and the stretch that fills the rest of the row.
    row->insertWidget(1, m_ui.CboUnit);
    m_ui.Label46[tab]->setBuddy(m_ui.CboUnit);
    // setParent hides a widget, so it has to be shown again after each move.
    m_ui.CboUnit->show();
}

const QVector<CountLabel *> &frmDataTongji::cells(Tab tab) const
{
    switch (tab) {
    case Tab::Overview: return m_ui.lbltjzl;
    case Tab::Sector: return m_ui.lbltjhy;
    case Tab::Subject: break;
    }
    return m_ui.lbltjxk;
}

void frmDataTongji::LoadForm()
{
    IsLoadError = false;
    FillUnitCombo(m_state.DbConn(), m_ui.CboUnit);
    if (m_ui.CboUnit->count() == 0)
        m_ui.CboUnit->setEditText(QString());
    else
        m_ui.CboUnit->setCurrentIndex(0);
    // Taken once per load: counts and later drill-downs reckon with the same year even if the
    // window stays open past New Year.
    m_statYear = platform::Clock::today().year();
    m_statUnitLevCod.clear();
    if (!ClearCounts())
        msgBox(QStringLiteral("初始化表格时出错"), Buttons::Ok, Icon::None);
    CenterForm(this, true);
    // The label exists once per tab, so the other wording is set on the three of them.
    if (m_state.UnitKind == UnitKind::SectorGroup)
        for (QLabel *label : m_ui.Label46)
            label->setText(QStringLiteral("界 别："));
}

// An emptied label reads as zero in cellDoubleClicked, so no list opens before the first count.
bool frmDataTongji::ClearCounts()
{
    for (Tab tab : {Tab::Overview, Tab::Sector, Tab::Subject})
        for (CountLabel *cell : cells(tab))
            cell->clear();
    return true;
}

// Tries the forms of the text in order: empty, this unit's own name, a drop-down entry with a bar,
// and last a typed code or name. On false levelCode is left untouched. An empty code with true is
// a valid answer and means that no unit was chosen.
bool frmDataTongji::readUnitChoice(QString &levelCode)
{
    const QString text = trimSpaces(m_ui.CboUnit->currentText());
    if (text.isEmpty()) {
        levelCode.clear();
        return true;
    }
    // This installation's name alone stands for its unit.
    if (text == m_state.UserUnitName && m_state.RunMode == RunMode::NominatingUnit) {
        levelCode = QStringLiteral("001");
        return true;
    }
    // A bar marks a drop-down entry; its code is cut out of the text without a look into KDTB76
    // here.
    if (text.contains(u'|')) {
        levelCode = unitEntryCode(text);
        return true;
    }
    // A typed code or name: the unit it names, if any.
    const platform::db::RowSet rs =
        platform::db::query(m_state.DbConn(),
                            QStringLiteral("SELECT DmLevCod FROM KDTB76 WHERE DmLevCod = ? OR DmCpt = ? "
                                           "ORDER BY length(DmLevCod), DmCod LIMIT 1"),
                            {text, text});
    // At most one row comes back, the shortest level code first and then the lowest DmCod: a name
    // held by both 001 and 001003 gives 001.
    if (rs.recordCount() == 0) {
        msgBox(QStringLiteral("没有代码或名称为“%1”的单位，未统计。").arg(text), Buttons::Ok, Icon::Information,
               kCaption);
        return false;
    }
    levelCode = trimSpaces(rs.text(QStringLiteral("DmLevCod")));
    return true;
}

// Made anew for each use from the stored unit and year, so a change of either takes effect at the
// next call.
StatisticsEngine frmDataTongji::engine() const
{
    return StatisticsEngine(m_state.DbConn(), StatisticsEngine::unitScope(m_statUnitLevCod, m_state.ListType),
                            m_statYear);
}

void frmDataTongji::cmdTongji_Click()
{
    try {
        QString levelCode;
        if (!readUnitChoice(levelCode))
            return;
        // Stored before counting because engine() reads it. A refused choice has returned above
        // and leaves the previous unit in force for drill-downs.
        m_statUnitLevCod = levelCode;
        const StatisticsEngine::Counts counts = engine().count();
        // An error reported with the counts does not end the click: after the message the numbers
        // that came with it are still shown.
        if (!counts.error.isEmpty())
            msgBox(counts.error, Buttons::Ok, Icon::None);
        showCounts(counts);
    } catch (const std::exception &e) {
        showFailure(e, QString(), Icon::None);
    }
}

// Walks the labels and reads the number of the same index, so each tab's numbers must be at least
// as many as its labels.
void frmDataTongji::showCounts(const StatisticsEngine::Counts &counts)
{
    for (Tab tab : {Tab::Overview, Tab::Sector, Tab::Subject}) {
        const QVector<int> &numbers = counts.tab(tab);
        const QVector<CountLabel *> &labels = cells(tab);
        for (int i = 0; i < labels.size(); ++i)
            labels[i]->setText(QString::number(numbers[i]));
    }
}

void frmDataTongji::cellDoubleClicked(Tab tab, int cell)
{
    try {
        const QVector<CountLabel *> &labels = cells(tab);
        if (cell < 0 || cell >= labels.size())
            return;
        // An empty or zero count lists nobody.
        if (labels[cell]->text().trimmed().toLongLong() == 0)
            return;
        // The engine gives no query for a count that cannot be listed; the user is told so, and
        // the query in AppState stays as it was.
        const std::optional<ReQuery> query = engine().drillDown(tab, cell);
        if (!query) {
            msgBox(QStringLiteral("该项不支持反查！"), Buttons::Ok, Icon::Information, kDrillTitle);
            return;
        }
        // SQL and bound values belong together and must both be in place before showModalList,
        // which runs them while loading.
        m_state.ReQuerySql = query->sql;
        m_state.ReQueryValues = query->values;
        // One list window is made as a child of this one and used again; it refills itself at each
        // showing.
        if (!m_reQuery)
            m_reQuery = new frmPersonReQuery(m_state, this);
        m_reQuery->setWindowFlag(Qt::Dialog);
        m_reQuery->showModalList();
    } catch (const std::exception &e) {
        showFailure(e, kDrillTitle);
    }
}

// Prints the texts on the labels without counting again, so the sheet carries the numbers on
// screen, or blanks before the first count.
bool frmDataTongji::PrintStatReport()
{
    // A counter and not a flag, because the wait below lets a second press run inside the first:
    // it goes 1, 2, 1, 0, and only the return to 0 may close the window.
    ++m_printing;
    // Runs on success and failure alike, after the message box of the catch block.
    const auto done = qScopeGuard([this] {
        --m_printing;
        if (m_printing == 0 && m_closeAfterPrint) {
            // Cleared before close(), which comes back through closeEvent; with m_printing at 0
            // the event is now accepted there.
            m_closeAfterPrint = false;
            close();
        }
    });
    try {
        report::ReportInstance page(RptDataTongji());
        StatSheetCaptions captions;
        captions.unitText = m_ui.CboUnit->currentText();
        for (CountLabel *c : m_ui.lbltjzl)
            captions.overview << c->text();
        for (CountLabel *c : m_ui.lbltjhy)
            captions.sector << c->text();
        for (CountLabel *c : m_ui.lbltjxk)
            captions.subject << c->text();
        fillRptDataTongji(page, captions);
        printReportPage(page);
        // Events are handled during the wait, so presses and a close can arrive while this call is
        // still running.
        platform::waitProcessingEvents(kSheetWaitMs);
        return true;
    } catch (const std::exception &e) {
        platform::showFailureAfter(QStringLiteral("创建报表对象时出错！"), e, QStringLiteral("打印报表出错"),
                                   Icon::Information);
        return false;
    }
}

void frmDataTongji::cmdPrint_Click() { PrintStatReport(); }

void frmDataTongji::cmdExit_Click() { close(); }

void frmDataTongji::closeEvent(QCloseEvent *event)
{
    // The sheet's wait is still on the stack: the window goes once it has returned.
    if (m_printing > 0) {
        // Remembers the wish to close; the guard in PrintStatReport calls close() again when the
        // outermost print ends.
        m_closeAfterPrint = true;
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

} // namespace quendal
