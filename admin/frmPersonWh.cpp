/*
 * Lists candidates beside a tree of their units and lets the user add, modify and delete them.
 * Choosing a unit in the tree or the drop-down leads to openNode, which stores the unit's codes
 * and has FillPersonList query the candidates; the first rows come at once, the rest while the
 * program is idle. Choosing a row stores its id and kind in m_PersonID and m_PersonType, on which
 * the actions work. An add, modify or delete first lets the list finish its rows, then does its
 * work, and at the end refills the list and sets m_OpType back to none.
 */
#include "admin/frmPersonWh.h"

#include "admin/ListExportHook.h"
#include "admin/PersonEditor.h"
#include "admin/dlgBrowseOption.h"
#include "core/common/ElidedTextToolTip.h"
#include "core/common/ListView.h"
#include "core/common/ModComboBox.h"
#include "core/common/ModTreeViewOrListView.h"
#include "core/common/PublicFunction.h"
#include "core/common/PublicProcess.h"
#include "core/common/Twips.h"
#include "core/common/cError.h"
#include "core/shell/AppState.h"
#include "core/shell/EndProgram.h"
#include "core/shell/FrmMain.h"
#include "editor/Dossora.h"
#include "platform/CleanText.h"
#include "platform/Db.h"
#include "platform/Events.h"
#include "platform/FailureBox.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"

#include "platform/CandidateId.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSplitter>
#include <QStringListModel>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace quendal {

using platform::Answer;
using platform::Buttons;
using platform::Icon;
using platform::msgBox;
using platform::showFailure;
namespace db = platform::db;

namespace {

const QString kCaption = QStringLiteral("人员维护");
const QString kUnitRootTag = QStringLiteral("推选单位列表");
// A tree item keeps its unit's key under KeyRole, from which openNode derives the level and unit
// codes, and under TagRole the text that openNode puts in the status bar.
constexpr int KeyRole = Qt::UserRole;
constexpr int TagRole = Qt::UserRole + 1;
// The op types of the actions, the editor's for add and modify: while none runs
// the browser is at "none".
constexpr int OpAdd = dossora::OperationAdd;
constexpr int OpModify = dossora::OperationModify;
constexpr int OpNone = 5;
// The list's hidden column of the candidate kind.
constexpr int KindColumn = 14;
// The rows listed at once, a screenful and more; a longer list takes the rest
// while the program is idle.
constexpr int FirstRows = 256;

// Qt reports the main Enter key and the one on the keypad as two different keys.
bool isEnter(const QKeyEvent *key) { return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter; }

QAction *toolButton(QToolBar *bar, const char *key, const QString &caption, const QString &tip)
{
    QAction *action = bar->addAction(caption);
    action->setObjectName(QLatin1String(key));
    // Given as icon text, a caption's access key stays on the button: Alt+E presses 修 改.
    action->setIconText(caption);
    // Without a tip of its own the action shows Qt's default one, made from its caption.
    if (!tip.isEmpty())
        action->setToolTip(tip);
    return action;
}

// An editable drop-down whose typed text is a search: nothing completes it to an
// entry's text or adds it as an entry before Enter searches with it.
QComboBox *searchBox(QWidget *parent, const char *name)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setCompleter(nullptr);
    platform::installTextCleaner(combo);
    return combo;
}

} // namespace

// Builds and connects the widgets without reading the database. LoadForm defines the columns and
// reads the units, and the first list comes with Form_Activate.
frmPersonWh::frmPersonWh(AppState &state, QWidget *parent) : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("frmPersonWh"));
    setWindowTitle(kCaption);

    // The four bands of the bar above the lists, each a tool bar of its own so
    // that the unit band can be hidden alone.
    P1 = new QToolBar(this);
    P1->setObjectName(QStringLiteral("P1"));
    lblUnit = new QLabel(QStringLiteral("单位"), P1);
    lblUnit->setObjectName(QStringLiteral("lblUnit"));
    cmbUnit = searchBox(P1, "cmbUnit");
    cmbUnit->setMinimumWidth(twipsToPixels(1995));
    cmbUnit->setFixedWidth(twipsToPixels(2505));
    P1->addWidget(lblUnit);
    P1->addWidget(cmbUnit);

    P2 = new QToolBar(this);
    P2->setObjectName(QStringLiteral("P2"));
    auto *lblPerson = new QLabel(QStringLiteral("人员"), P2);
    lblPerson->setObjectName(QStringLiteral("lblPerson"));
    cmbPerson = searchBox(P2, "cmbPerson");
    // The names of a long list: plain texts, set in one step, lighter than an item each.
    cmbPerson->setModel(new QStringListModel(cmbPerson));
    cmbPerson->setFixedWidth(twipsToPixels(1995));
    P2->addWidget(lblPerson);
    P2->addWidget(cmbPerson);

    tbRecordSelect = new QToolBar(this);
    tbRecordSelect->setObjectName(QStringLiteral("tbRecordSelect"));
    tbRecordSelect->setToolButtonStyle(Qt::ToolButtonTextOnly);
    AddNew = toolButton(tbRecordSelect, "AddNew", QStringLiteral("增 加(&A)"), QStringLiteral("增加人员信息"));
    ModEdit = toolButton(tbRecordSelect, "ModEdit", QStringLiteral("修 改(&E)"), QStringLiteral("修改当前人员信息"));
    Delete = toolButton(tbRecordSelect, "Delete", QStringLiteral("删 除(&D)"), QStringLiteral("删除当前人员"));

    tbList = new QToolBar(this);
    tbList->setObjectName(QStringLiteral("tbList"));
    tbList->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ListType = toolButton(tbList, "ListType", QStringLiteral("查询模式"), QString());
    ExportToExcel = toolButton(tbList, "ExportToExcel", QStringLiteral("输出到 Excel"), QString());
    // The list export is the lists subsystem's; the program hands it in.
    ExportToExcel->setEnabled(bool(listExportHook()));
    Close = toolButton(tbList, "Close", QStringLiteral("返回"), QString());

    auto *bands = new QHBoxLayout;
    bands->setContentsMargins(0, 0, 0, 0);
    bands->setSpacing(0);
    for (QToolBar *bar : {P1, P2, tbRecordSelect, tbList})
        bands->addWidget(bar);
    bands->addStretch(1);

    TreeViewGkUnit = new QTreeWidget(this);
    TreeViewGkUnit->setObjectName(QStringLiteral("TreeViewGkUnit"));
    TreeViewGkUnit->setHeaderHidden(true);
    TreeViewGkUnit->setColumnCount(1);
    // The tree never gets narrower than it is designed.
    TreeViewGkUnit->setMinimumWidth(twipsToPixels(2685));
    // A unit name wider than the tree shows whole in a tooltip; the splitter widens the tree.
    ElidedTextToolTip::install(TreeViewGkUnit);

    lstvPerson = new ListView(this);
    lstvPerson->setObjectName(QStringLiteral("lstvPerson"));
    lstvPerson->setRootIsDecorated(false);
    lstvPerson->setSelectionMode(QAbstractItemView::SingleSelection);
    lstvPerson->setAllColumnsShowFocus(true);

    fmList = new QSplitter(Qt::Horizontal, this);
    fmList->setObjectName(QStringLiteral("fmList"));
    // Together with the tree's minimum width this keeps a drag of the splitter from making a pane
    // vanish.
    fmList->setChildrenCollapsible(false);
    fmList->addWidget(TreeViewGkUnit);
    fmList->addWidget(lstvPerson);
    // When the window is widened, the added width goes to the list and the tree keeps its own.
    fmList->setStretchFactor(0, 0);
    fmList->setStretchFactor(1, 1);
    fmList->setSizes({twipsToPixels(2685), twipsToPixels(9000)});

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(bands);
    layout->addWidget(fmList, 1);
    resize(twipsToPixels(12000), twipsToPixels(7000));

    connect(AddNew, &QAction::triggered, this, &frmPersonWh::AddNew_Click);
    connect(ModEdit, &QAction::triggered, this, &frmPersonWh::ModEdit_Click);
    connect(Delete, &QAction::triggered, this, &frmPersonWh::Delete_Click);
    connect(ListType, &QAction::triggered, this, &frmPersonWh::ListType_Click);
    connect(ExportToExcel, &QAction::triggered, this, &frmPersonWh::ExportToExcel_Click);
    connect(Close, &QAction::triggered, this, &QWidget::close);
    connect(TreeViewGkUnit, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
        try {
            openNode(item);
        } catch (const std::exception &) {
            // A click that fails just ends.
        }
    });
    // A double click follows a single click on the same node, whose code openNode has usually
    // stored by then, so this mostly ends at the equality test there without a second query.
    connect(TreeViewGkUnit, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        try {
            openNode(item);
        } catch (const std::exception &e) {
            showFailure(e, windowTitle(), Icon::Information);
        }
    });
    connect(lstvPerson, &ListView::rowClicked, this, [this](int row) {
        try {
            itemClick(row);
        } catch (const std::exception &e) {
            showFailure(e, windowTitle());
        }
    });
    connect(lstvPerson, &ListView::rowDoubleClicked, this, &frmPersonWh::lstvPerson_DblClick);
    // The count grows with a list filled while the program is idle.
    connect(lstvPerson->model(), &QAbstractItemModel::rowsInserted, this, &frmPersonWh::showPersonCount);
    connect(lstvPerson, &ListView::rowsComplete, this, &frmPersonWh::personListComplete);
    // The activated signal comes from the user's choice alone. Setting an index or a text from
    // code, as LoadUnitTree, openNode and personListComplete do, therefore opens no unit and
    // chooses no candidate.
    connect(cmbUnit, &QComboBox::activated, this, &frmPersonWh::chooseUnit);
    connect(cmbPerson, &QComboBox::activated, this, [this](int index) {
        try {
            choosePerson(index);
        } catch (const std::exception &e) {
            showFailure(e, QStringLiteral("人员选择"));
        }
    });
    TreeViewGkUnit->installEventFilter(this);
    // The keyboard's focus is the drop-down itself, which hands keys to its line
    // edit directly: Enter is caught at the drop-down, before the line edit acts on it.
    cmbUnit->installEventFilter(this);
    cmbPerson->installEventFilter(this);
}

frmPersonWh::~frmPersonWh() = default;

// Panel 1 takes the tag of the open unit and panel 2 the number of candidates. Without a main
// window the text is dropped.
void frmPersonWh::setStatusPanel(int panel, const QString &text)
{
    if (m_state.MainForm)
        m_state.MainForm->setStatusPanelText(panel, text);
}

void frmPersonWh::LoadForm()
{
    IsLoadError = false;
    try {
        cmbUnit->clear();
        cmbPerson->clear();
        // The headers below are made from m_Columns, so the columns have to be defined first.
        InitPersonListCols();
        clsFillDataToListView::SetLstColumnHeaders(lstvPerson, m_Columns);
        if (m_state.ShowUnitTree)
            LoadUnitTree();
        // LoadUnitTree returns normally after it has called EndProgram, so the end of the program
        // must be asked for here. It counts as a failed load.
        if (ProgramEnded()) {
            IsLoadError = true;
            return;
        }
        // LoadUnitTree enters the root before it reads anything, so a list without nodes means no
        // tree was loaded. Form_Activate and openNode both test whether the tree is hidden.
        if (m_nodes.isEmpty()) {
            TreeViewGkUnit->hide();
        }
        if (m_state.UnitKind == UnitKind::SectorGroup)
            lblUnit->setText(QStringLiteral("界别"));
        // Connected as the last step, when columns and nodes exist. A load that failed earlier
        // gets no activation from the workspace, and thus no list filled without its columns.
        if (m_state.MainForm)
            connect(m_state.MainForm->mdiArea(), &QMdiArea::subWindowActivated, this, &frmPersonWh::subWindowActivated);
    } catch (const std::exception &e) {
        showFailure(e, kCaption);
        IsLoadError = true;
    }
}

// A message box or the modal editor takes the activation away from the main
// window and gives it back; only a change between child windows counts.
void frmPersonWh::subWindowActivated(QMdiSubWindow *sub)
{
    // A null window leaves m_lastActive as it is. When the activation then returns to this window,
    // before equals sub and the user's current row stays; coming from another child window, the
    // two differ and Form_Activate runs.
    if (!sub)
        return;
    QMdiSubWindow *before = m_lastActive;
    m_lastActive = sub;
    if (sub->widget() == this && before != sub)
        Form_Activate();
}

void frmPersonWh::Form_Activate()
{
    try {
        if (!m_nodes.isEmpty() && !TreeViewGkUnit->isHidden() && m_state.ShowUnitTree) {
            // Node 1 is the root and node 2 the first unit. With the root alone, node(1) is taken.
            QTreeWidgetItem *first = node(m_nodes.size() >= 2 ? 2 : 1);
            TreeViewGkUnit->setCurrentItem(first);
            // Making an item current from code sends no click, so the node is opened explicitly.
            // If its code is still the one in m_DmCod, openNode leaves the list as it stands.
            openNode(first);
        } else {
            // Without a tree there is no unit to choose, so the unit band goes and the list is
            // filled straight away, with the unit codes as they are.
            P1->hide();
            FillPersonList();
        }
    } catch (const std::exception &e) {
        showFailure(e, windowTitle());
    }
}

// The order of these entries fixes the column numbers used elsewhere, counted from 0: column 1 is
// the name that fills cmbPerson, and A0136, the fifteenth entry, is KindColumn 14. An entry
// inserted or moved here means adapting those numbers.
void frmPersonWh::InitPersonListCols()
{
    m_Columns = {
        {QStringLiteral("序号"), QStringLiteral("A00"), 0, 0.8},
        {QStringLiteral("姓名"), QStringLiteral("A0101"), 0, 1.5},
        {QStringLiteral("工作单位"), QStringLiteral("A0115"), 0, 5},
        {QStringLiteral("性别"), QStringLiteral("A0102"), 0, 0.8},
        {QStringLiteral("出生日期"), QStringLiteral("A0104"), 2, 2},
        {QStringLiteral("党派"), QStringLiteral("A0105"), 0, 2},
        {QStringLiteral("行政职务"), QStringLiteral("A0113"), 0, 2},
        {QStringLiteral("专业技术职务"), QStringLiteral("A0112"), 0, 2},
        {QStringLiteral("文化程度"), QStringLiteral("A0106"), 0, 2},
        {QStringLiteral("学位"), QStringLiteral("A0107"), 0, 2},
        {QStringLiteral("毕业时间"), QStringLiteral("A0108"), 0, 2},
        {QStringLiteral("参加工作时间"), QStringLiteral("A0116"), 0, 2},
        {QStringLiteral("从事专业"), QStringLiteral("A0110"), 0, 2},
        {QStringLiteral("人员序号"), QStringLiteral("A0199"), 1, 0},
        {QStringLiteral("推荐方式"), QStringLiteral("A0136"), 1, 0},
    };
}

// Fills the tree, m_nodes and cmbUnit in the same order, except that the root is missing from
// cmbUnit. Entry i of the drop-down is therefore node i + 2, which chooseUnit and unitEnter rely
// on; sorting one of the two sequences alone would open wrong units.
void frmPersonWh::LoadUnitTree()
{
    cmbUnit->clear();
    TreeViewGkUnit->clear();
    // Clearing the tree has deleted its items, so the pointers to them must go as well.
    m_nodes.clear();
    auto *root = new QTreeWidgetItem(TreeViewGkUnit);
    root->setText(0, m_state.UnitKind == UnitKind::SectorGroup ? QStringLiteral("推选界别列表") : kUnitRootTag);
    root->setData(0, KeyRole, kRootKey);
    root->setData(0, TagRole, kUnitRootTag);
    // One icon for every node, made once.
    const QIcon folderIcon = style()->standardIcon(QStyle::SP_DirClosedIcon);
    root->setIcon(0, folderIcon);
    // Entered before the reading starts: if that fails, the window still has a root to open, and
    // LoadForm does not hide the tree.
    m_nodes << root;
    try {
        QVector<CodeLevel> levels;
        try {
            levels = readCodeLevels(m_state.DbConn(), QStringLiteral("KDTB76"));
        } catch (const db::DbError &e) {
            showFailure(e, windowTitle());
            throw;
        }
        if (levels.isEmpty()) {
            // Without its level rows the unit table cannot be read at all.
            msgBox(QStringLiteral("读取表 s_CodeLevelDefine 时出错，数据库中不存在代码类 KDTB76"), Buttons::Ok,
                   Icon::Critical, kCaption);
            // Ending the program does not leave this method by itself; the return does, and
            // LoadForm then finds the program ended.
            EndProgram();
            return;
        }
        // Keys are compared in upper case, so a parent key that differs from its unit's key only
        // in case still finds it.
        QHash<QString, QTreeWidgetItem *> byKey{{kRootKey.toUpper(), root}};
        for (const UnitNode &unit : readUnitNodes(m_state.DbConn(), levels)) {
            // A parent has to come before its children in the rows read. For a key not seen yet
            // value() gives null, and an item made with a null parent belongs to no tree.
            auto *item = new QTreeWidgetItem(byKey.value(unit.parentKey.toUpper()));
            item->setText(0, unit.text);
            item->setData(0, KeyRole, unit.key);
            item->setData(0, TagRole, unit.tag);
            item->setIcon(0, folderIcon);
            byKey.insert(unit.key.toUpper(), item);
            m_nodes << item;
            cmbUnit->addItem(unit.text);
        }
        // The first entry added to an empty drop-down becomes the current one by itself; no unit
        // counts as chosen until openNode runs.
        cmbUnit->setCurrentIndex(-1);
        root->setExpanded(true);
    } catch (const std::exception &e) {
        showFailure(e, QStringLiteral("初始化单位树"));
    }
}

// Counts from 1, so node(2) is m_nodes[1]. An index outside the list gives null, which openNode
// ignores.
QTreeWidgetItem *frmPersonWh::node(int index) const { return m_nodes.value(index - 1); }

void frmPersonWh::openNode(QTreeWidgetItem *item)
{
    // Nothing opens while the tree has no room to show its nodes.
    if (!item || TreeViewGkUnit->isHidden() || TreeViewGkUnit->viewport()->height() <= 0)
        return;
    // The first character of the key is not part of the level: a key of five characters leaves its
    // last four.
    const QString level = item->data(0, KeyRole).toString().trimmed().mid(1);
    m_LevCod = level;
    const QString code = unitCodeOf(level);
    // Opening the same unit again costs no query and keeps the current row. What needs fresh rows
    // for an unchanged unit calls FillPersonList itself.
    if (code == m_DmCod)
        return;
    // Stored before the refill, because FillPersonList builds its condition from m_DmCod and
    // m_LevCod rather than from the node.
    m_DmCod = code;
    m_UnitName = item->text(0);
    cmbUnit->setEditText(m_UnitName);
    setStatusPanel(1, item->data(0, TagRole).toString());
    FillPersonList();
}

void frmPersonWh::FillPersonList()
{
    FillPersonList(personUnitCondition(m_state.ListType, m_DmCod, m_LevCod, !personsByUnit()));
}

// Both the condition and the SELECT depend on this answer, so they must ask it here and not decide
// separately. Ordering by unit takes effect in the nominating unit's run mode alone.
bool frmPersonWh::personsByUnit() const
{
    return m_state.OrderType == BrowseOrderType::ByUnit && m_state.RunMode == RunMode::NominatingUnit;
}

void frmPersonWh::FillPersonList(const SqlCondition &filter)
{
    // The names stay empty until personListComplete sets them from the finished list. A name left
    // over from the former list would lead choosePerson to the row of someone else.
    cmbPerson->clear();
    // The cursor is handed over to the filling, since rows may still be read from it after this
    // method has returned.
    auto rows = std::make_unique<db::Cursor>(m_state.DbConn(), personListSql(filter, personsByUnit()), filter.values);
    clsFillDataToListView::FillLstvData1Idle(std::move(rows), lstvPerson, personListColumns(m_state.DbConn(), m_Columns),
                                             QStringLiteral("A00"), FirstRows);
    // This may count the first rows alone. That is enough to tell whether there is a candidate,
    // but it is not the total: with 300 matches about 256 are listed here, and the status bar
    // reaches 300 as the rest arrive.
    const int count = lstvPerson->rowCount();
    showPersonCount();
    if (count > 0)
        choosePerson(0);
    // An empty list calls no choosePerson, so m_PersonID keeps its former value. Modify and delete
    // are switched off then, as they would work on a candidate who is not listed.
    SetCtlsEnabled({{AddNew, true}, {ModEdit, count > 0}, {Delete, count > 0}});
    if (!fmList->isHidden() && lstvPerson->isVisible())
        lstvPerson->setFocus();
    else if (cmbPerson->isVisible() && cmbPerson->isEnabled())
        cmbPerson->setFocus();
    // A list that came whole in the first step has no rows to wait for, so its names are set now.
    // Otherwise the list's rowsComplete signal leads to the same method.
    if (!lstvPerson->rowsPending())
        personListComplete();
}

void frmPersonWh::showPersonCount()
{
    setStatusPanel(2, QStringLiteral("人数:") + QString::number(lstvPerson->rowCount()));
}

// The names' drop-down follows the whole list, its current name the list's current row.
void frmPersonWh::personListComplete()
{
    const int count = lstvPerson->rowCount();
    showPersonCount();
    QStringList names;
    names.reserve(count);
    for (int i = 0; i < count; ++i)
        names << lstvPerson->text(i, 1);
    // The cast holds because the constructor gave the drop-down this model; changing the model
    // there means changing this line.
    static_cast<QStringListModel *>(cmbPerson->model())->setStringList(names);
    const QSignalBlocker block(cmbPerson);
    // The user may have moved to another row while the list was still filling, so the current row
    // is taken and not simply the first. Without a current row, -1 is raised to 0; an empty list
    // keeps -1.
    cmbPerson->setCurrentIndex(count > 0 ? std::max(lstvPerson->currentRow(), 0) : -1);
}

// Serves the name drop-down and the choice of the first row after a refill. The index is valid for
// both widgets because personListComplete takes the names in row order. An index outside the list
// changes nothing.
void frmPersonWh::choosePerson(int index)
{
    if (index < 0 || index >= lstvPerson->rowCount())
        return;
    lstvPerson->clearSelection();
    lstvPerson->selectRow(index);
    m_PersonID = lstvPerson->key(index).trimmed();
    // The kind is read back from the text of the hidden column; a blank or non-numeric text gives
    // 0.
    m_PersonType = lstvPerson->text(index, KindColumn).trimmed().toInt();
}

// Follows a choice made in the list, where choosePerson follows one made in the drop-down. Callers
// pass a row that was clicked or is already current, so the row is marked and its id and kind are
// stored, but the current row is not moved.
void frmPersonWh::itemClick(int row)
{
    if (row < 0 || row >= lstvPerson->rowCount())
        return;
    lstvPerson->selectionModel()->select(lstvPerson->model()->index(row, 0),
                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
    m_PersonID = lstvPerson->key(row).trimmed();
    m_PersonType = lstvPerson->text(row, KindColumn).trimmed().toInt();
    // Changes the text shown in the drop-down but not its current index, and sends no activated
    // signal back to choosePerson.
    cmbPerson->setEditText(lstvPerson->text(row, 1));
}

void frmPersonWh::chooseUnit(int index)
{
    try {
        // Entry 0 is the first unit, which is node 2 behind the root.
        openNode(node(index + 2));
    } catch (const std::exception &e) {
        showFailure(e, QStringLiteral("接口单位选择"));
    }
}

void frmPersonWh::unitEnter()
{
    try {
        const QString typed = cmbUnit->currentText().trimmed();
        if (typed.isEmpty())
            return;
        const int index = GetComboIndex(cmbUnit, typed, false);
        // Without this test an index of -1 would lead to node 1 and open the root.
        if (index >= 0)
            openNode(node(index + 2));
    } catch (const std::exception &e) {
        showFailure(e, QStringLiteral("接口单位查找"));
    }
}

void frmPersonWh::personEnter()
{
    try {
        // The condition is built from the typed text without the stored unit codes. Those stay as
        // they are, so the next refill without a condition, for example after a modify, returns to
        // the unit's list.
        FillPersonList(personNameCondition(cmbPerson->currentText()));
    } catch (const std::exception &e) {
        showFailure(e, QStringLiteral("人员选择"));
    }
}

bool frmPersonWh::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (watched == cmbUnit && isEnter(key)) {
            unitEnter();
            return true;
        }
        if (watched == cmbPerson && isEnter(key)) {
            personEnter();
            return true;
        }
    } else if (event->type() == QEvent::KeyRelease && watched == TreeViewGkUnit) {
        // The arrow keys open the node they moved to.
        const auto *key = static_cast<QKeyEvent *>(event);
        // The tree has moved its current item on the key press. On release currentItem() is thus
        // the node moved to, while at the press it would still be the one before.
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
            try {
                openNode(TreeViewGkUnit->currentItem());
            } catch (const std::exception &) {
                // Moving by key that fails just ends.
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void frmPersonWh::ShowBrowseOptions()
{
    try {
        dlgBrowseOption dialog(m_state, this);
        dialog.LoadForm();
        platform::showModal(dialog);
    } catch (const std::exception &) {
        msgBox(QStringLiteral("查看选项设置出错！"), Buttons::Ok, Icon::Information, windowTitle());
    }
}

void frmPersonWh::ListType_Click()
{
    // What needs the list or changes the database waits for the rows still to come.
    lstvPerson->finishRows();
    ShowBrowseOptions();
    try {
        // Refills however the dialog ended, since ShowBrowseOptions handles its own failure and
        // returns nothing. The list and order types are read from m_state again, while the unit
        // stays the same.
        FillPersonList();
    } catch (const std::exception &e) {
        showFailure(e, windowTitle());
    }
}

void frmPersonWh::ExportToExcel_Click()
{
    // Exporting while the list is still filling would pass on just the rows that have arrived so
    // far.
    lstvPerson->finishRows();
    // The list's own "序号" column numbers the rows, so every row goes as it is.
    if (const ListExportHook &exportList = listExportHook())
        exportList(lstvPerson, false, windowTitle());
}

void frmPersonWh::closeEvent(QCloseEvent *event)
{
    // Takes back one override cursor if one is set; otherwise it has no effect.
    QApplication::restoreOverrideCursor();
    QWidget::closeEvent(event);
}

// Maintenance -----------------------------------------------------------------

QString frmPersonWh::NewPersonId()
{
    try {
        return platform::drawCandidateId(m_state.DbConn());
    } catch (const std::exception &e) {
        platform::showWriteFailure({QStringLiteral("没有取得新的人员 ID"), true}, e, QStringLiteral("人员 ID 管理"));
        // The empty id is the sign of failure that AddNew_Click tests for; the exception goes no
        // further.
        return QString();
    }
}

bool frmPersonWh::PersonExists(const QString &id)
{
    try {
        return db::query(m_state.DbConn(), QStringLiteral("select A00 from A01 where A00 = ?"), {id.trimmed()})
                   .recordCount() > 0;
    } catch (const std::exception &e) {
        showFailure(e, windowTitle());
        // False stands for a missing candidate as well as for a failed query. The box above is
        // what tells the user of the second case; the first is silent here.
        return false;
    }
}

// Runs the editor on m_PersonID and reports by its result, not by an exception, whether the action
// succeeded. A failure of the update after the editor also gives false.
bool frmPersonWh::ShowPersonEditor()
{
    try {
        std::unique_ptr<PersonEditor> editor = createPersonEditor();
        // A missing editor is turned into an exception so that it takes the same way out as other
        // failures: a message and false.
        if (!editor)
            throw RunError(ErrObjectNotSet);
        // The editor gets its settings before it is shown. For an add, m_PersonID is the newly
        // drawn id and not the candidate chosen in the list.
        editor->setOperationType(m_OpType);
        editor->setPersonID(m_PersonID);
        editor->setPersonType(m_PersonType);
        editor->setPhotoPath(m_state.PhotoPath);
        editor->setConnection(m_state.DbConn());
        editor->ShowPersonWh();
        if (m_state.RunMode == RunMode::NominatingUnit)
            // Whatever the editor saved without a unit belongs to this installation's unit.
            db::exec(m_state.DbConn(),
                     QStringLiteral("update A01 set A0115A = ? where A0115A is null or trim(A0115A) = ''"),
                     {m_state.UserUnitCode});
        platform::processEvents();
        return true;
    } catch (const std::exception &e) {
        showFailure(e, windowTitle());
        return false;
    }
}

// The closing steps of an add or a modify, also after a failed editor call;
// their own failure is shown and ends the action.
void frmPersonWh::finishAction(const QString &rememberedId)
{
    try {
        closingSteps(rememberedId);
    } catch (const std::exception &e) {
        // closingSteps resets the operation in its last line, which an exception skips.
        m_OpType = OpNone;
        showFailure(e, windowTitle());
    }
}

void frmPersonWh::closingSteps(const QString &rememberedId)
{
    // The refill chooses the first row and so overwrites m_PersonID. That is why the candidate to
    // return to comes in as an argument.
    FillPersonList();
    // An add passes the candidate chosen before it, so the list returns to that one and not to the
    // new one. If the id is not found, the first row stays chosen.
    if ((m_OpType == OpAdd || m_OpType == OpModify) && !rememberedId.isEmpty()) {
        if (clsFillDataToListView::SetSelectRowInlv(lstvPerson, rememberedId) > 0)
            itemClick(lstvPerson->currentRow());
    }
    // Reached with no operation set, as after a delete. When the list is empty the refill stores
    // no id, and that of the removed candidate would otherwise remain.
    if (m_OpType == OpNone && lstvPerson->rowCount() == 0)
        m_PersonID.clear();
    m_OpType = OpNone;
}

void frmPersonWh::AddNew_Click()
{
    lstvPerson->finishRows();
    // The editor takes its candidate from m_PersonID and m_PersonType, so both are lent to the new
    // candidate and the former choice is kept here.
    const QString rememberedId = m_PersonID;
    const int rememberedType = m_PersonType;
    try {
        m_OpType = OpAdd;
        m_PersonID = NewPersonId();
        // The number of the run mode serves as the kind of a new candidate, so the two sets of
        // values have to agree.
        m_PersonType = int(m_state.RunMode);
        if (m_PersonID.isEmpty()) {
            msgBox(QStringLiteral("没有获取合适的人员 ID 号!"), Buttons::Ok, Icon::Exclamation,
                   QStringLiteral("人员 ID 管理"));
            // Nothing has been added, so the former choice is restored and the list is left
            // without a refill.
            m_PersonID = rememberedId;
            m_PersonType = rememberedType;
            m_OpType = OpNone;
            return;
        }
        if (!ShowPersonEditor())
            msgBox(QStringLiteral("增加人员不成功！"), Buttons::Ok, Icon::Exclamation, QStringLiteral("增加人员"));
        // Restored before the closing refill, which sets no id when the list is empty.
        m_PersonID = rememberedId;
        m_PersonType = rememberedType;
    } catch (const std::exception &e) {
        showFailure(e, windowTitle());
    }
    finishAction(rememberedId);
}

void frmPersonWh::ModEdit_Click()
{
    lstvPerson->finishRows();
    const QString rememberedId = m_PersonID;
    try {
        if (m_PersonID.isEmpty()) {
            msgBox(QStringLiteral("请选择要维护的人员！"), Buttons::Ok, Icon::Information,
                   QStringLiteral("人员信息维护"));
            return;
        }
        // The row may be older than the database. A candidate who no longer exists ends the action
        // without opening the editor.
        if (!PersonExists(m_PersonID))
            return;
        // Set after the checks, so their early returns leave no operation behind; from here on
        // finishAction resets it.
        m_OpType = OpModify;
        if (!ShowPersonEditor())
            msgBox(QStringLiteral("人员信息维护不成功！"), Buttons::Ok, Icon::Exclamation,
                   QStringLiteral("人员信息维护"));
    } catch (const std::exception &e) {
        showFailure(e, windowTitle());
    }
    finishAction(rememberedId);
}

void frmPersonWh::Delete_Click()
{
    lstvPerson->finishRows();
    try {
        // With no operation set, closingSteps looks for no candidate to return to and clears the
        // id if the list has become empty.
        m_OpType = OpNone;
        if (m_PersonID.isEmpty()) {
            msgBox(QStringLiteral("请选择要删除的人员！"), Buttons::Ok, Icon::Information, QStringLiteral("删除人员"));
            return;
        }
        // The answer No also goes on to closingSteps, so the list is refilled and its first row
        // chosen in either case.
        if (msgBox(QStringLiteral("删除当前人员吗？"), Buttons::YesNo, Icon::Question, QStringLiteral("删除人员")) ==
            Answer::Yes)
            // The set rows go with the candidate's row by the database's cascade.
            db::exec(m_state.DbConn(), QStringLiteral("delete from A01 where A00 = ?"), {m_PersonID});
    } catch (const std::exception &e) {
        platform::showWriteFailure({QStringLiteral("当前人员没有删除"), true}, e, windowTitle());
    }
    try {
        closingSteps(QString());
    } catch (const std::exception &e) {
        m_OpType = OpNone;
        showFailure(e, windowTitle());
    }
}

void frmPersonWh::lstvPerson_DblClick()
{
    lstvPerson->finishRows();
    try {
        // Works on the id stored by the click that comes before the double click. Unlike
        // ModEdit_Click it says nothing when no candidate is chosen.
        if (m_PersonID.isEmpty() || !PersonExists(m_PersonID)) {
            m_OpType = OpNone;
            return;
        }
        const QString rememberedId = m_PersonID;
        m_OpType = OpModify;
        if (!ShowPersonEditor())
            msgBox(QStringLiteral("人员信息维护不成功！"), Buttons::Ok, Icon::Exclamation,
                   QStringLiteral("人员信息维护"));
        // Also runs when the editor reported a failure by returning false, as part of its changes
        // may be stored. The refill chooses the first row, so the remembered candidate is looked
        // up again.
        FillPersonList();
        if (clsFillDataToListView::SetSelectRowInlv(lstvPerson, rememberedId) > 0)
            itemClick(lstvPerson->currentRow());
    } catch (const std::exception &e) {
        showFailure(e, windowTitle());
    }
    // Reached after success and after an exception alike; the early return above has reset the
    // operation itself.
    m_OpType = OpNone;
}

} // namespace quendal
