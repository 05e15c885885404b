/*
 * Runs the maintenance window for one candidate: a menu of information sets on the left, the panel
 * of the open set on the right, and a toolbar acting on that panel. The caller fills in the
 * connection, operation type, candidate kind and, for modifying, the candidate's Id before load(),
 * which builds the menu and opens item 1. Menu clicks, deleting, saving and cancelling all end in
 * chooseSet(), which counts the stored records and shows the set for editing or starts a new
 * record. The set on show is m_openItem, and its panel's WhInfo carries the record number and the
 * unsaved-edits flag.
 */
#include "editor/frmPersonWh.h"

#include "editor/FieldModel.h"
#include "editor/InfoSetPanel.h"
#include "editor/InfoTables.h"
#include "editor/PanelRegistry.h"
#include "editor/PhotoFiles.h"
#include "editor/RecordDeletion.h"
#include "editor/SaveEngine.h"
#include "editor/SqlNames.h"

#include "platform/CandidateId.h"
#include "platform/Db.h"
#include "platform/FailureBox.h"
#include "platform/MessageBox.h"

#include <QAction>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <exception>

namespace dossora {

namespace db = platform::db;

namespace {

const QString kCaption = QStringLiteral("人员维护");
const QString kBasicSet = QStringLiteral("A01");
// Prefix plus set key names a panel, for example "ctrlUserA01". createPanel() is asked for that
// name, and GetUserCtrl() recognises the open panel by it.
const QString kPanelPrefix = QStringLiteral("ctrlUser");

// Role under which each menu entry keeps its set key; the visible text is only the caption.
constexpr int kKeyRole = Qt::UserRole;

// Twips to pixels at 96 dpi.
constexpr int px(int twips) { return twips / 15; }

// Keys come from database metadata as well as from constants, so "a01" must count as the basic set
// too.
bool isBasicSet(const QString &key) { return key.compare(kBasicSet, Qt::CaseInsensitive) == 0; }

// One save function for the whole process, shared by all windows. While it is empty, Save() goes
// to the save engine.
frmPersonWh::SaveFunction &installedSave()
{
    static frmPersonWh::SaveFunction save;
    return save;
}

// The recommendation item of a candidate kind: key and caption; empty for other kinds.
std::pair<QString, QString> recommendationItem(qint16 personType)
{
    switch (personType) {
    case 1: return {QStringLiteral("B01"), QStringLiteral("单位推荐情况")};
    case 2: return {QStringLiteral("B02"), QStringLiteral("个人自荐情况")};
    case 3: return {QStringLiteral("B03"), QStringLiteral("获奖者推荐情况")};
    default: return {};
    }
}

} // namespace

// Never returns an empty Id: a failed draw becomes an exception, so no record can be started under
// an empty A00.
QString GetNewGuid(const QSqlDatabase &WhConn)
{
    const QString id = platform::drawCandidateId(WhConn);
    if (id.isEmpty())
        throw platform::db::DbError(QCoreApplication::translate("dossora", "未能从 S_GUID 取得新的人员Id号。"));
    return id;
}

// The widgets belong to their Qt parents, so deleting this struct frees only the pointers. The set
// entries are children of `group`, the one root of VMenu1, and `buttons` finds the toolbar actions
// by key.
struct frmPersonWh::Ui {
    QLabel *labPersonName = nullptr;
    QToolBar *TbMain = nullptr;
    QHash<QString, QAction *> buttons;
    QFrame *frmVMenu = nullptr;
    QTreeWidget *VMenu1 = nullptr;
    QTreeWidgetItem *group = nullptr;
    QFrame *frmCtrl = nullptr;
    QVBoxLayout *frameLayout = nullptr;
    QLabel *labNotice = nullptr;
};

frmPersonWh::frmPersonWh(QWidget *parent) : QDialog(parent), ui(new Ui)
{
    setObjectName(QStringLiteral("frmPersonWh"));
    setWindowTitle(kCaption);
    buildUi();
}

frmPersonWh::~frmPersonWh() { delete ui; }

void frmPersonWh::buildUi()
{
    auto *top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    ui->labPersonName = new QLabel(this);
    ui->labPersonName->setObjectName(QStringLiteral("labPersonName"));
    ui->labPersonName->setFixedWidth(px(1920));
    ui->labPersonName->setMinimumHeight(px(330));
    top->addWidget(ui->labPersonName);
    // The label takes 1920 / 15 = 128 pixels and the gap (2220 - 1920) / 15 = 20, so the toolbar
    // starts at pixel 148 of the row.
    top->addSpacing(px(2220 - 1920));

    ui->TbMain = new QToolBar(this);
    ui->TbMain->setObjectName(QStringLiteral("TbMain"));
    ui->TbMain->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ui->TbMain->setFocusPolicy(Qt::NoFocus);
    const QList<std::pair<QString, QString>> buttons = {
        {QStringLiteral("Add"), QStringLiteral("增加(&N)")},  {QStringLiteral("Delete"), QStringLiteral("删除(&D)")},
        {QStringLiteral("Save"), QStringLiteral("保存(&S)")}, {QStringLiteral("Cancel"), QStringLiteral("取消(&C)")},
        {QStringLiteral("Exit"), QStringLiteral("退出(&X)")},
    };
    for (const auto &[key, caption] : buttons) {
        if (key == QLatin1String("Exit"))
            ui->TbMain->addSeparator();
        QAction *action = ui->TbMain->addAction(caption);
        action->setObjectName(key);
        // Given as icon text, the caption keeps its access key on the button: Alt+S presses 保存.
        action->setIconText(caption);
        ui->buttons.insert(key, action);
        // A click must not take the focus from the field being edited.
        if (QWidget *button = ui->TbMain->widgetForAction(action))
            button->setFocusPolicy(Qt::NoFocus);
        // The key is captured by value because the loop's list is gone by the time a button is
        // pressed.
        connect(action, &QAction::triggered, this, [this, key] { TbMain_ButtonClick(key); });
    }
    top->addWidget(ui->TbMain, 1);

    ui->frmVMenu = new QFrame(this);
    ui->frmVMenu->setObjectName(QStringLiteral("frmVMenu"));
    ui->frmVMenu->setFixedWidth(px(2115));
    auto *menuLayout = new QVBoxLayout(ui->frmVMenu);
    menuLayout->setContentsMargins(0, 0, 0, 0);
    ui->VMenu1 = new QTreeWidget(ui->frmVMenu);
    ui->VMenu1->setObjectName(QStringLiteral("VMenu1"));
    ui->VMenu1->setHeaderHidden(true);
    ui->VMenu1->setRootIsDecorated(false);
    ui->VMenu1->setColumnCount(1);
    ui->group = new QTreeWidgetItem(ui->VMenu1, QStringList{QStringLiteral("信息集")});
    // Enabled but not selectable: the heading can never become the highlighted entry.
    ui->group->setFlags(Qt::ItemIsEnabled);
    ui->group->setExpanded(true);
    menuLayout->addWidget(ui->VMenu1);
    auto onItem = [this](QTreeWidgetItem *item) {
        // The heading has no parent item, so a click on it ends here.
        if (!item || item->parent() != ui->group)
            return;
        // Tree children count from 0, menu items from 1: the first set is child 0 and item 1.
        VMenu1_ItemClick(1, ui->group->indexOfChild(item) + 1);
    };
    connect(ui->VMenu1, &QTreeWidget::itemClicked, this, onItem);
    connect(ui->VMenu1, &QTreeWidget::itemActivated, this, onItem);

    ui->frmCtrl = new QFrame(this);
    ui->frmCtrl->setObjectName(QStringLiteral("frmCtrl"));
    ui->frameLayout = new QVBoxLayout(ui->frmCtrl);
    ui->frameLayout->setContentsMargins(px(300), px(300), 0, 0);
    ui->labNotice = new QLabel(ui->frmCtrl);
    ui->labNotice->setObjectName(QStringLiteral("labNotice"));
    ui->labNotice->setWordWrap(true);
    ui->labNotice->hide();
    // The notice keeps layout position 0; installPanel() relies on that when it inserts a panel at
    // position 1.
    ui->frameLayout->addWidget(ui->labNotice, 0, Qt::AlignTop);

    auto *body = new QHBoxLayout;
    body->addWidget(ui->frmVMenu);
    body->addWidget(ui->frmCtrl, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addLayout(top);
    layout->addLayout(body, 1);
    resize(px(15240), px(10605 + 510));
}

QString frmPersonWh::noPanelNotice() { return QStringLiteral("此信息集暂无维护界面。"); }

// Hands back the function replaced, so a caller can restore it later. An empty function brings
// back saving through the engine.
frmPersonWh::SaveFunction frmPersonWh::setSaveFunction(SaveFunction save)
{
    SaveFunction previous = std::move(installedSave());
    installedSave() = std::move(save);
    return previous;
}

// ---- loading -------------------------------------------------------------

void frmPersonWh::load()
{
    // Exceptions leave load() unhandled, unlike those of clicks and buttons, which guarded()
    // reports. The caller must be ready for them.
    const QSqlDatabase conn = connection();
    m_curMenuItem = 1;
    m_prevMenuItem = 1;
    m_openItem = 1;
    // Nothing of an earlier candidate stays on show.
    for (InfoSetPanel *old : ui->frmCtrl->findChildren<InfoSetPanel *>(Qt::FindDirectChildrenOnly)) {
        ui->frameLayout->removeWidget(old);
        old->hide();
        // deleteLater() leaves the old panel in the frame until the event loop runs. Without its
        // name GetUserCtrl() no longer finds it, so chooseSet() below cannot mistake it for the
        // open panel.
        old->setObjectName(QString());
        old->deleteLater();
    }
    ui->labNotice->hide();
    ui->frmCtrl->setEnabled(true);
    for (QAction *button : std::as_const(ui->buttons))
        button->setEnabled(true);

    const QList<InfoTableRow> sets = InfoTables::menuSets(conn);
    // takeChildren() detaches the entries and leaves their deletion to the caller. The
    // recommendation entry goes with them and is written again below.
    qDeleteAll(ui->group->takeChildren());
    // Also the child index of the recommendation entry: with 12 sets these are children 0 to 11,
    // and the recommendation is child 12, menu item 13.
    m_infoSetCount = int(sets.size());
    for (const InfoTableRow &set : sets) {
        auto *item = new QTreeWidgetItem(ui->group, QStringList{set.TblDesc});
        item->setData(0, kKeyRole, set.TblName);
    }
    IsSaved = false;
    writeRecommendationItem();
    fitMenuWidth();

    if (OperationType == OperationModify) {
        const db::RowSet rows = db::query(conn, QStringLiteral("select A0101 from A01 where A00 = ?"), {personID});
        // No row means an unknown Id, two or more a duplicated one. Neither can be edited, since
        // every later statement selects by A00 alone.
        if (rows.recordCount() != 1) {
            const QString text = QStringLiteral("无法维护此人信息。可能不存在此人Id号或Id号重复。");
            platform::msgBox(text, platform::Buttons::Ok, platform::Icon::None, kCaption);
            // The user has already seen the text; the exception stops loading before any set is
            // opened and tells the caller.
            throw std::runtime_error(text.toStdString());
        }
        m_dealType = DealStored;
        ui->labPersonName->setText(rows.text(QStringLiteral("A0101")));
    } else {
        m_dealType = DealNew;
        ui->labPersonName->clear();
    }
    // For a candidate without a basic record, opening the basic set finds a count of 0 and goes on
    // to runAdd(), which draws the new Id.
    chooseSet(1);
}

// May be called repeatedly: it looks for the entry just behind the sets, then creates, rewrites or
// removes it to fit the current PersonType, so there is never a second one.
void frmPersonWh::writeRecommendationItem()
{
    const auto [key, caption] = recommendationItem(PersonType);
    QTreeWidgetItem *item = ui->group->child(m_infoSetCount);
    if (key.isEmpty()) {
        // Deleting a tree item also takes it out of its parent, and deleting null does nothing, so
        // a missing entry needs no test.
        delete item;
        return;
    }
    if (!item)
        item = new QTreeWidgetItem(ui->group);
    item->setText(0, caption);
    item->setData(0, kKeyRole, key);
}

void frmPersonWh::fitMenuWidth()
{
    QTreeWidget *menu = ui->VMenu1;
    const QFontMetrics metrics(menu->font());
    // The view keeps a focus margin on both sides of an item's text.
    const int margins = 2 * (menu->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, menu) + 1);
    int widest = metrics.horizontalAdvance(ui->group->text(0));
    for (int i = 0; i < ui->group->childCount(); ++i)
        widest = qMax(widest, menu->indentation() + metrics.horizontalAdvance(ui->group->child(i)->text(0)));
    // Room for a scroll bar too, should the sets outnumber the menu's height.
    const int chrome = 2 * menu->frameWidth() + menu->verticalScrollBar()->sizeHint().width();
    const int width = qMax(px(2115), widest + margins + chrome);
    // setFixedWidth() sets the maximum too, so maximumWidth() is the width given last, even before
    // the layout has run. From 141 pixels (2115 / 15) to a needed 200, `grown` is 59 and the
    // window widens by 59; a narrower menu later gives a negative value and shrinks it again.
    const int grown = width - ui->frmVMenu->maximumWidth();
    if (grown == 0)
        return;
    ui->frmVMenu->setFixedWidth(width);
    // The panel keeps its room: the window widens with its menu.
    resize(this->width() + grown, height());
}

// Item numbers start at 1. A number outside the menu gives null, which menuKey() turns into an
// empty key and chooseSet() ignores.
QTreeWidgetItem *frmPersonWh::menuItem(int item) const { return ui->group->child(item - 1); }

QString frmPersonWh::menuKey(int item) const
{
    QTreeWidgetItem *entry = menuItem(item);
    return entry ? entry->data(0, kKeyRole).toString() : QString();
}

void frmPersonWh::selectMenuItem(int item)
{
    // Moves the highlight only. The menu's signals are held back meanwhile, and the item numbers
    // remain the caller's task.
    const QSignalBlocker block(ui->VMenu1);
    if (QTreeWidgetItem *entry = menuItem(item))
        ui->VMenu1->setCurrentItem(entry);
}

void frmPersonWh::showNotice(const QString &text)
{
    ui->labNotice->setText(text);
    ui->labNotice->setVisible(!text.isEmpty());
}

// ---- choosing a set --------------------------------------------------------

void frmPersonWh::VMenu1_ItemClick(int group, int item)
{
    // The menu has a single group, number 1; other numbers are ignored.
    if (group != 1)
        return;
    guarded([&] {
        InfoSetPanel *panel = GetUserCtrl();
        if (panel && !panel->validateFocusedField()) {
            // The click has already moved the highlight, so it is put back on the set that stays
            // open.
            selectMenuItem(m_openItem);
            return;
        }
        chooseSet(item);
    });
}

void frmPersonWh::chooseSet(int item)
{
    // Opens a set in three stages: checks that leave everything as it is, preparation of a hidden
    // panel that can be undone, then the exchange of panels. Reopening the open set is allowed and
    // is how the window refreshes itself.
    const QString key = menuKey(item);
    if (key.isEmpty())
        return;
    // A set without a panel is not opened: the open one and its edits stay.
    const PanelSpec *spec = panelSpec(key);
    if (!spec) {
        selectMenuItem(m_openItem);
        showNotice(noPanelNotice());
        return;
    }
    // Nor is a set whose panel does not agree with this database's metadata.
    if (const QString problem = specProblem(*spec, connection()); !problem.isEmpty()) {
        selectMenuItem(m_openItem);
        throw std::runtime_error(problem.toStdString());
    }

    if (InfoSetPanel *current = GetUserCtrl(); current && isUCtrlChanged()) {
        // Answering no also returns true, and the edits are then lost with the old panel. Only a
        // save that fails keeps the set open.
        if (!offerSave(*current, kCaption)) {
            selectMenuItem(m_openItem);
            return;
        }
    }

    const QSqlDatabase conn = connection();
    // Kept for restoring both numbers if the new panel cannot be made or filled.
    const int curBefore = m_curMenuItem;
    const int prevBefore = m_prevMenuItem;
    m_prevMenuItem = m_curMenuItem;
    m_curMenuItem = item;
    selectMenuItem(item);

    std::unique_ptr<InfoSetPanel> panel;
    int count = 0;
    bool mult = false;
    try {
        if (!isBasicSet(key)) {
            const int stored =
                db::scalar(conn, QStringLiteral("select count(A00) from A01 where A00 = ?"), {personID}).toInt();
            // Records of other sets hang on the candidate's A01 record through A00, so exactly one
            // must exist. A candidate not yet saved has 0 and is sent back to the basic set.
            if (stored != 1) {
                platform::msgBox(QStringLiteral("必须先维护基本信息集，然后再维护其它信息集。"), platform::Buttons::Ok,
                                 platform::Icon::None, kCaption);
                selectMenuItem(1);
                return;
            }
        }
        // Names from the metadata enter the statements only once the database knows them.
        const SqlNames names(conn, key);
        mult = InfoTables::isMult(conn, key);
        QString countSql = QStringLiteral("select count(*) from %1 where A00 = ?").arg(names.quotedTable());
        // The record number column is the set key plus "99", so key "A02" would use "A0299".
        // Records numbered 0, or without a number, do not count as entries.
        if (mult)
            countSql += QStringLiteral(" and %1 > 0").arg(names.quotedColumn(key + QStringLiteral("99")));
        count = db::scalar(conn, countSql, {personID}).toInt();

        // The new panel is prepared before it replaces the open one, so a failure leaves that one in place.
        panel = createPanel(kPanelPrefix + key, *this, ui->frmCtrl);
        if (!panel) {
            selectMenuItem(m_openItem);
            showNotice(noPanelNotice());
            m_curMenuItem = curBefore;
            m_prevMenuItem = prevBefore;
            return;
        }
        panel->hide();
        // Unnamed, the new panel stays invisible to GetUserCtrl() while the old one is still open;
        // installPanel() gives it its name.
        panel->setObjectName(QString());
        IniUCtrl(*panel, key, m_dealType);
        panel->WhInfo.setIsChange(false);
    } catch (...) {
        m_curMenuItem = curBefore;
        m_prevMenuItem = prevBefore;
        selectMenuItem(m_openItem);
        throw;
    }

    InfoSetPanel &shown = installPanel(std::move(panel), kPanelPrefix + key);
    // Changes only after the new panel is in place, so m_openItem always names the set whose
    // fields are on screen.
    m_openItem = item;
    showNotice(QString());

    // A set holding a single record per candidate has nothing to add or delete on its own; the
    // basic set is the exception, where both act on the whole candidate.
    const bool addDelete = isBasicSet(key) || mult;
    setButtonEnabled(QStringLiteral("Add"), addDelete);
    setButtonEnabled(QStringLiteral("Delete"), addDelete);
    if (count > 0) {
        ui->frmCtrl->setEnabled(true);
        SetLabOpt(shown, QStringLiteral("Mod"));
    } else {
        // With no stored record the fields stay locked until runAdd() has set up a new one. If it
        // stops early, for example at the record limit, they remain locked.
        ui->frmCtrl->setEnabled(false);
        runAdd(shown);
    }
    // The frame was disabled on the way: the entry starts in the set's first field.
    if (ui->frmCtrl->isEnabled())
        shown.SetFirstFocus();
}

// Swaps in the named panel without filling it; IniUCtrl() does that. An unknown name gives null
// and leaves the open panel alone.
InfoSetPanel *frmPersonWh::LoadUCtrl(const QString &uctrlName)
{
    std::unique_ptr<InfoSetPanel> created = createPanel(uctrlName, *this, ui->frmCtrl);
    if (!created)
        return nullptr;
    return &installPanel(std::move(created), uctrlName);
}

InfoSetPanel &frmPersonWh::installPanel(std::unique_ptr<InfoSetPanel> created, const QString &uctrlName)
{
    // The panel replaced may be the one whose handler is running: it goes later.
    for (InfoSetPanel *old : ui->frmCtrl->findChildren<InfoSetPanel *>(Qt::FindDirectChildrenOnly)) {
        // The new panel may already be a child of the frame, so it must be left out of the
        // clearing.
        if (old != created.get() && old->objectName().startsWith(kPanelPrefix, Qt::CaseInsensitive)) {
            ui->frameLayout->removeWidget(old);
            old->hide();
            old->setObjectName(QString());
            old->deleteLater();
        }
    }
    // Ownership passes from the smart pointer to the frame, which deletes the panel as its Qt
    // parent.
    InfoSetPanel *panel = created.release();
    panel->setParent(ui->frmCtrl);
    panel->setObjectName(uctrlName);
    // Position 1 is right below the notice, and the stretch of 1 gives the panel the remaining
    // height.
    ui->frameLayout->insertWidget(1, panel, 1);
    panel->show();
    return *panel;
}

void frmPersonWh::IniUCtrl(InfoSetPanel &ctrl, const QString &TabId, int dealType)
{
    const QSqlDatabase conn = connection();
    const std::optional<InfoTableRow> row = InfoTables::find(conn, TabId);
    const bool mult = row && row->isMult();

    ctrl.WhInfo.setPersonID(personID);
    ctrl.WhInfo.setTabId(TabId);
    ctrl.WhInfo.setIsMult(mult);
    // Records of a multiple set are numbered from 1; 0 stands for the one record of any other set.
    ctrl.WhInfo.setId(mult ? 1 : 0);

    // A set with several records gets its fields from the grid's first row instead.
    cFieldItems items;
    if (!mult && dealType == DealNew)
        items = GetFieldItems(conn, TabId);
    else if (!mult && dealType == DealStored)
        items = GetFieldItemsValue(conn, TabId, personID, ctrl.WhInfo.id());

    // An order field from the metadata wins; otherwise a multiple set is ordered by its record
    // number and a single one has no order.
    if (row && !row->orderfield.trimmed().isEmpty())
        ctrl.WhInfo.setFldOrder(row->orderfield);
    else
        ctrl.WhInfo.setFldOrder(mult ? TabId + QStringLiteral("99") : QString());

    if (mult) {
        // The grid loads its first row into the fields and FieldItems; those stay.
        ctrl.setDGItems();
        ctrl.WhInfo.setIsChange(false);
    } else {
        ctrl.setCtrl(items);
        ctrl.WhInfo.setIsChange(false);
        // Moved only after setCtrl() has used the items, since the move empties the local
        // variable.
        ctrl.FieldItems = std::move(items);
    }
}

// ---- toolbar ---------------------------------------------------------------

void frmPersonWh::TbMain_ButtonClick(const QString &key)
{
    guarded([&] { runButton(key); });
}

void frmPersonWh::pressButton(const QString &key) { TbMain_ButtonClick(key); }

void frmPersonWh::runButton(const QString &key)
{
    // Exit must work even with no panel open, so it is handled before the null test. Delete and
    // Cancel skip the check of the field being typed in, because they do not keep its value.
    InfoSetPanel *panel = GetUserCtrl();
    if (key == QLatin1String("Exit")) {
        runExit(panel);
        return;
    }
    if (!panel)
        return;
    // Adding, saving and leaving take the value being typed: its check runs first.
    if ((key == QLatin1String("Add") || key == QLatin1String("Save")) && !panel->validateFocusedField())
        return;
    if (key == QLatin1String("Add"))
        runAdd(*panel);
    else if (key == QLatin1String("Delete"))
        runDelete(*panel);
    else if (key == QLatin1String("Save"))
        runSave(*panel);
    else if (key == QLatin1String("Cancel"))
        runCancel(*panel);
}

// The result means "go on", not "saved": true after a successful save and also when the user
// declines. The change flag stays set in both cases, so the caller has to clear it or replace the
// panel.
bool frmPersonWh::offerSave(InfoSetPanel &panel, const QString &title)
{
    const platform::Answer answer = platform::msgBox(QStringLiteral("数据被修改且未保存，是否保存？"),
                                                     platform::Buttons::YesNo, platform::Icon::None, title);
    if (answer == platform::Answer::Yes)
        return Save(panel);
    return true;
}

void frmPersonWh::runAdd(InfoSetPanel &panel)
{
    // The limit comes before the question about unsaved edits, so nobody is asked to save for an
    // addition that cannot happen.
    if (const qint16 n = IsMaxNumber(panel.WhInfo); n > 0) {
        // The edits on screen stay marked as unsaved.
        platform::msgBox(QStringLiteral("此信息集最多只能录入%1条记录。").arg(n), platform::Buttons::Ok,
                         platform::Icon::None, kCaption);
        return;
    }
    if (panel.WhInfo.IsChange() && !offerSave(panel, QString()))
        return;

    const QString tabId = panel.WhInfo.TabId();
    if (isBasicSet(tabId)) {
        AddNewPerson(panel);
    } else {
        const QSqlDatabase conn = connection();
        qint16 id = 0;
        if (panel.WhInfo.IsMult()) {
            const SqlNames names(conn, tabId);
            const QString number = names.quotedColumn(tabId + QStringLiteral("99"));
            // One above the highest number in use: no records give 1, and numbers 1, 2 and 4 give
            // 5, so gaps are not filled. Nothing is written yet; the record exists only after a
            // save.
            id = qint16(db::scalar(conn,
                                   QStringLiteral("select coalesce(max(%1), 0) + 1 from %2 where A00 = ?")
                                       .arg(number, names.quotedTable()),
                                   {personID})
                            .toInt());
        }
        // Read before the panel is touched: if this throws, the fields and the record number on
        // screen still belong together.
        cFieldItems items = GetFieldItemsValue(conn, tabId, personID, id);
        panel.WhInfo.setIsChange(false);
        panel.WhInfo.setId(id);
        panel.setCtrl(items);
        panel.FieldItems = std::move(items);
        // Cleared again after setCtrl(), so that writing the fields does not count as an edit by
        // the user.
        panel.WhInfo.setIsChange(false);
        ui->frmCtrl->setEnabled(true);
        // Off while the new record is being entered. Saving or cancelling runs chooseSet(), which
        // sets both buttons afresh.
        setButtonEnabled(QStringLiteral("Add"), false);
        setButtonEnabled(QStringLiteral("Delete"), false);
        panel.SetFirstFocus();
    }
    SetLabOpt(panel, QStringLiteral("Add"));
}

void frmPersonWh::AddNewPerson(InfoSetPanel &panel)
{
    // What can fail comes first, so that a failure leaves the window as it was.
    const QString newId = GetNewGuid(WhConn);
    cFieldItems items = GetFieldItemsValue(connection(), kBasicSet, newId, 0);

    // PersonType may differ from what it was at load(), so the menu entry is brought into line for
    // the new candidate.
    writeRecommendationItem();
    ui->frmCtrl->setEnabled(true);
    setButtonEnabled(QStringLiteral("Add"), false);
    setButtonEnabled(QStringLiteral("Delete"), false);
    // From here on every query of the window is for the new candidate, who has no stored record
    // until the first save.
    personID = newId;
    panel.WhInfo.setTabId(kBasicSet);
    panel.WhInfo.setId(0);
    panel.WhInfo.setPersonID(newId);
    panel.WhInfo.setIsMult(false);
    panel.setCtrl(items);
    panel.FieldItems = std::move(items);
    // Tells the save that the candidate is new; Save() changes it to DealStored once it succeeds.
    m_dealType = DealNew;
    ui->labPersonName->clear();
    panel.WhInfo.setIsChange(false);
}

void frmPersonWh::runDelete(InfoSetPanel &panel)
{
    const QString tabId = panel.WhInfo.TabId();
    const bool basic = isBasicSet(tabId);
    const QString question =
        basic ? QStringLiteral("此操作将删除此人所有信息，是否删除？") : QStringLiteral("是否删除此条记录？");
    if (platform::msgBox(question, platform::Buttons::YesNo, platform::Icon::None, kCaption) != platform::Answer::Yes)
        return;

    // Taken before DeleteRecord() receives WhInfo, because the photo is looked up by this Id
    // afterwards.
    const QString deletedId = panel.WhInfo.personID();
    try {
        DeleteRecord(connection(), panel.WhInfo);
    } catch (const std::exception &e) {
        // Handled here rather than in guarded(), so the message can say what was not deleted. The
        // panel stays as it was.
        platform::showWriteFailure({basic ? QStringLiteral("此人的信息没有删除") : QStringLiteral("此条记录没有删除"), true},
                                   e, kCaption, platform::Icon::None);
        return;
    }
    // The photo goes only once the candidate's deletion is stored.
    if (basic)
        DelPhoto(deletedId, PhotoPath);

    // The new count decides what follows: remaining records are shown for editing, none starts an
    // addition. After the basic record is gone, that means a fresh Id and an empty candidate.
    chooseSet(m_openItem);
}

void frmPersonWh::runSave(InfoSetPanel &panel)
{
    if (const qint16 n = IsMaxNumber_Save(panel.WhInfo); n > 0) {
        platform::msgBox(QStringLiteral("此信息集最多只能录入%1条记录。").arg(n), platform::Buttons::Ok,
                         platform::Icon::None, kCaption);
        return;
    }
    if (!Save(panel))
        return;
    // Without this chooseSet() would find the edits still marked and offer to save them a second
    // time.
    panel.WhInfo.setIsChange(false);
    chooseSet(m_openItem);
    // A set with several records is ready for its next one at once.
    InfoSetPanel *current = GetUserCtrl();
    // Add is enabled here only for a multiple set now showing stored records. Single sets have it
    // off, and so does a set where chooseSet() has already begun an addition.
    if (current && !isBasicSet(menuKey(m_openItem)) && isButtonEnabled(QStringLiteral("Add")))
        runAdd(*current);
}

void frmPersonWh::runCancel(InfoSetPanel &panel)
{
    if (panel.WhInfo.IsChange()) {
        if (platform::msgBox(QStringLiteral("数据已被修改并且未被保存，是否取消？"), platform::Buttons::YesNo,
                             platform::Icon::None, kCaption) != platform::Answer::Yes)
            return;
        // The edits are dropped; showing the set again must not offer to save them.
        panel.WhInfo.setIsChange(false);
    }
    chooseSet(m_openItem);
    // Reopening a set without records runs runAdd(), which turns Add off; for a candidate not yet
    // stored it is turned on again here.
    if (m_dealType == DealNew)
        setButtonEnabled(QStringLiteral("Add"), true);
}

void frmPersonWh::keyPressEvent(QKeyEvent *event)
{
    // A dialog's own Esc rejects it, which would drop the edits without the question.
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        TbMain_ButtonClick(QStringLiteral("Exit"));
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmPersonWh::runExit(InfoSetPanel *panel)
{
    if (panel && !panel->validateFocusedField())
        return;
    if (panel && panel->WhInfo.IsChange()) {
        const platform::Answer answer = platform::msgBox(QStringLiteral("数据被修改但未保存，是否保存？"),
                                                         platform::Buttons::YesNo, platform::Icon::None, kCaption);
        // A failed save keeps the window open with the edits in place; declining drops them and
        // closes it.
        if (answer == platform::Answer::Yes && !Save(*panel))
            return;
    }
    // Every exit accepts the dialog, so its result does not tell whether data was stored; IsSaved
    // does.
    accept();
}

bool frmPersonWh::Save(InfoSetPanel &ctrl)
{
    // Does not clear the panel's change flag; that is left to the callers. Exceptions pass through
    // to the guarded() call around the step.
    const SaveFunction save = installedSave();
    const bool saved = save ? save(*this, ctrl) : saveWithEngine(ctrl);
    if (!saved)
        return false;
    // Stays true after one successful save, whatever follows, until load() resets it.
    IsSaved = true;
    m_dealType = DealStored;
    return true;
}

bool frmPersonWh::saveWithEngine(InfoSetPanel &ctrl)
{
    SaveEngine::Request request;
    request.DealType = m_dealType;
    request.PersonType = PersonType;
    request.WhInfo = ctrl.WhInfo;
    const SaveEngine::Result result = SaveEngine::Save(connection(), request, ctrl.fieldControls(), &ctrl.FieldItems);
    if (!result.saved) {
        // The engine names the control that stopped the save; the focus goes there so the user can
        // correct it at once.
        if (!result.focusControl.isEmpty()) {
            if (QWidget *field = ctrl.findChild<QWidget *>(result.focusControl))
                field->setFocus(Qt::OtherFocusReason);
        }
        return false;
    }
    if (result.nameRead)
        ui->labPersonName->setText(result.personName);
    // The number the record was stored under replaces the one runAdd() worked out beforehand.
    if (ctrl.WhInfo.IsMult() && result.recordNumber > 0)
        ctrl.WhInfo.setId(qint16(result.recordNumber));
    return true;
}

bool frmPersonWh::savePanel(InfoSetPanel &panel)
{
    // Stays false when Save() throws, so a caller sees refusal and failure alike; guarded() has
    // already shown the failure.
    bool saved = false;
    guarded([&] { saved = Save(panel); });
    return saved;
}

void frmPersonWh::SetState(int, const QString &) {}

InfoSetPanel *frmPersonWh::GetUserCtrl() const
{
    for (InfoSetPanel *panel : ui->frmCtrl->findChildren<InfoSetPanel *>(Qt::FindDirectChildrenOnly)) {
        const QString name = panel->objectName();
        // The name must be longer than the prefix: "ctrlUserA01" is a panel, bare "ctrlUser" is
        // not. Replaced panels awaiting deletion have no name and are passed over.
        if (name.size() > kPanelPrefix.size() && name.startsWith(kPanelPrefix))
            return panel;
    }
    return nullptr;
}

bool frmPersonWh::isUCtrlChanged() const
{
    const InfoSetPanel *panel = GetUserCtrl();
    return panel && panel->WhInfo.IsChange();
}

qint16 frmPersonWh::IsMaxNumber(const cWhInfo &WhInfo) const
{
    // Returns 0 while another record fits, otherwise the limit itself for use in the message. With
    // a limit of 3, two records give 0 and three give 3; a limit of 0 or less means none.
    if (!WhInfo.IsMult())
        return 0;
    const QSqlDatabase conn = connection();
    const std::optional<InfoTableRow> row = InfoTables::find(conn, WhInfo.TabId());
    if (!row || row->maxnumber <= 0)
        return 0;
    const SqlNames names(conn, WhInfo.TabId());
    const int count = db::scalar(conn, QStringLiteral("select count(*) from %1 where A00 = ?").arg(names.quotedTable()),
                                 {WhInfo.personID()})
                          .toInt();
    return count >= row->maxnumber ? qint16(row->maxnumber) : qint16(0);
}

qint16 frmPersonWh::IsMaxNumber_Save(const cWhInfo &WhInfo) const
{
    const qint16 n = IsMaxNumber(WhInfo);
    // Once the candidate is stored the answer is 0, so saving changes to a full set is not
    // refused. Further records are held back by runAdd() instead.
    return m_dealType == DealStored ? qint16(0) : n;
}

void frmPersonWh::SetLabOpt(InfoSetPanel &ctrl, const QString &alert)
{
    QLabel *label = ctrl.labOpt();
    // A panel may have no such label. Other words than "Add" and "Mod" leave the text as it is.
    if (!label)
        return;
    if (alert == QLatin1String("Add"))
        label->setText(QStringLiteral("当前操作：增加"));
    else if (alert == QLatin1String("Mod"))
        label->setText(QStringLiteral("当前操作：修改"));
}

// ---- EditorHost ------------------------------------------------------------

bool frmPersonWh::isButtonEnabled(const QString &key) const
{
    // An unknown key yields a null action and counts as disabled.
    QAction *action = ui->buttons.value(key);
    return action && action->isEnabled();
}

void frmPersonWh::setButtonEnabled(const QString &key, bool enabled)
{
    if (QAction *action = ui->buttons.value(key))
        action->setEnabled(enabled);
}

QString frmPersonWh::photoPath() const { return PhotoPath; }

// Goes by the open set, not m_curMenuItem, which already points to the next set while its panel is
// being prepared.
QString frmPersonWh::currentSetKey() const { return menuKey(m_openItem); }

QSqlDatabase frmPersonWh::connection() const { return WhConn; }

void frmPersonWh::guarded(const std::function<void()> &step)
{
    // Menu clicks and buttons run inside this, so that no standard exception escapes into Qt's
    // event loop. Steps must leave the window usable before they throw, since work continues after
    // the message.
    try {
        step();
    } catch (const std::exception &e) {
        platform::showFailure(e, kCaption, platform::Icon::None);
    }
}

} // namespace dossora
