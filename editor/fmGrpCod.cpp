/*
 * A modal-style picker for one entry of a code table, offering a tree to browse and a text search.
 * The constructor builds the widgets and then loads the data, so a search for the initial text may
 * already have run before the window shows. OK takes the choice from whichever tab is current, and
 * the outcome is kept in members that picked() returns after the dialog closes. The search results
 * live in three parallel lists (captions, hidden codes, shorthands) that share row numbers and
 * must be filled and cleared together.
 */
#include "editor/fmGrpCod.h"

#include "platform/CleanText.h"
#include "platform/FailureBox.h"
#include "platform/MessageBox.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <exception>

namespace dossora {

namespace {

const QString kDesignCaption = QStringLiteral("代码帮助窗口");
const QString kShorthandTip = QStringLiteral("拼音输入代码： ");

bool isEnter(const QKeyEvent *key) { return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter; }

// The same prefix is used when a node is stored and when its parent is looked up; code 01 gives
// G01.
QString treeKey(const QString &code) { return QStringLiteral("G") + code; }

} // namespace

fmGrpCod::fmGrpCod(const QSqlDatabase &db, const QString &grpTable, const QString &findText, const QString &retCod,
                   const QString &retCpt, QWidget *parent)
    : QDialog(parent), m_db(db), m_grpTable(grpTable), m_findText(findText), m_retCod(retCod), m_retCpt(retCpt)
{
    buildWindow();
    load();
}

// Must run before load(), which writes to these widgets.
void fmGrpCod::buildWindow()
{
    setObjectName(QStringLiteral("fmGrpCod"));
    setWindowTitle(kDesignCaption);

    m_ui.Tab1 = new QTabWidget(this);
    m_ui.Tab1->setObjectName(QStringLiteral("Tab1"));

    auto *browsePage = new QWidget;
    m_ui.tvGrpCod = new QTreeWidget(browsePage);
    m_ui.tvGrpCod->setObjectName(QStringLiteral("tvGrpCod"));
    m_ui.tvGrpCod->setHeaderHidden(true);
    m_ui.tvGrpCod->setColumnCount(1);
    auto *browseLayout = new QVBoxLayout(browsePage);
    browseLayout->addWidget(m_ui.tvGrpCod);
    m_ui.Tab1->addTab(browsePage, QStringLiteral("浏览查询"));

    auto *searchPage = new QWidget;
    m_ui.txtDm = new QLineEdit(searchPage);
    m_ui.txtDm->setObjectName(QStringLiteral("txtDm"));
    platform::installTextCleaner(m_ui.txtDm);
    m_ui.lstDmCpt = new QListWidget(searchPage);
    m_ui.lstDmCpt->setObjectName(QStringLiteral("lstDmCpt"));
    // Without tracking, mouse moves arrive only while a button is down, and showShorthand runs
    // only when none is.
    m_ui.lstDmCpt->setMouseTracking(true);
    // Holds the code for each caption row. It is hidden and left out of the layout, serving only
    // as storage for chooseFromList.
    m_ui.lstDmCod = new QListWidget(searchPage);
    m_ui.lstDmCod->setObjectName(QStringLiteral("lstDmCod"));
    m_ui.lstDmCod->hide();
    auto *searchLayout = new QVBoxLayout(searchPage);
    searchLayout->addWidget(m_ui.txtDm);
    searchLayout->addWidget(m_ui.lstDmCpt, 1);
    m_ui.Tab1->addTab(searchPage, QStringLiteral("录入查询"));

    m_ui.cmdOK = new QPushButton(QStringLiteral("确定"), this);
    m_ui.cmdOK->setObjectName(QStringLiteral("cmdOK"));
    m_ui.cmdDel = new QPushButton(QStringLiteral("清空"), this);
    m_ui.cmdDel->setObjectName(QStringLiteral("cmdDel"));
    m_ui.cmdCancel = new QPushButton(QStringLiteral("取消"), this);
    m_ui.cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // Enter belongs to the tree, the search box and the list; it never presses a button by default.
    for (QPushButton *button : {m_ui.cmdOK, m_ui.cmdDel, m_ui.cmdCancel})
        button->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ui.cmdOK);
    buttons->addWidget(m_ui.cmdDel);
    buttons->addWidget(m_ui.cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_ui.Tab1, 1);
    layout->addLayout(buttons);
    resize(360, 420);

    connect(m_ui.cmdOK, &QPushButton::clicked, this, &fmGrpCod::cmdOK_Click);
    connect(m_ui.cmdDel, &QPushButton::clicked, this, &fmGrpCod::cmdDel_Click);
    connect(m_ui.cmdCancel, &QPushButton::clicked, this, &fmGrpCod::cmdCancel_Click);
    // Double-clicking a node acts like OK, so a node that may not be chosen leaves the window open
    // here too.
    connect(m_ui.tvGrpCod, &QTreeWidget::itemDoubleClicked, this, &fmGrpCod::cmdOK_Click);

    // The apostrophe is refused everywhere in the window; Enter and the tool
    // tips are handled per control.
    for (QWidget *child : findChildren<QWidget *>())
        child->installEventFilter(this);
    m_ui.lstDmCpt->viewport()->installEventFilter(this);
}

// The table and the level lengths have to be read before buildTree, which depends on both. The
// initial search comes last because it may move the user to the second tab.
void fmGrpCod::load()
{
    // Each step that fails is skipped: the picker opens in any case.
    try {
        if (const std::optional<QString> description = CodeTable::description(m_db, m_grpTable))
            setWindowTitle(*description + QStringLiteral("代码表"));
    } catch (const std::exception &) {}
    m_ui.Tab1->setCurrentIndex(0);
    try {
        m_table = CodeTable::open(m_db, m_grpTable);
    } catch (const std::exception &) {}
    try {
        m_levels = CodeTable::levelLengths(m_db, m_grpTable);
    } catch (const std::exception &) {}
    // Stays true when buildTree throws, so a broken tree does not prevent the search.
    bool searchAtOnce = true;
    try {
        searchAtOnce = buildTree();
    } catch (const std::exception &) {}
    if (!searchAtOnce)
        return;
    if (!m_findText.isEmpty()) {
        m_ui.Tab1->setCurrentIndex(1);
        // searchTyped reads the box and not m_findText, so the text has to be placed first.
        m_ui.txtDm->setText(m_findText);
        searchTyped();
    } else {
        m_ui.Tab1->setCurrentIndex(0);
    }
}

// Returns whether load() may go on to the initial search, not whether nodes were made. Levels are
// handled from the shortest codes on, so a parent is in the hash before its children look for it.
bool fmGrpCod::buildTree()
{
    if (m_levels.isEmpty())
        return true; // no levels: an empty tree, the search still runs
    if (!m_table)
        return false;                        // a refused table has no codes on its top level
    QHash<QString, QTreeWidgetItem *> nodes; // by key, compared without regard to case
    const QColor selectable = palette().color(QPalette::ButtonText);
    const QColor greyed = palette().color(QPalette::Dark);
    for (qsizetype level = 0; level < m_levels.size(); ++level) {
        if (level > 0 && nodes.isEmpty())
            break;
        const QList<CodeEntry> codes = m_table->codesOfLength(m_levels[level]);
        if (level == 0 && codes.isEmpty())
            return false;
        for (const CodeEntry &entry : codes) {
            const QString key = treeKey(entry.code);
            if (nodes.contains(key.toLower()))
                continue; // a duplicate code
            QTreeWidgetItem *item = nullptr;
            if (level == 0) {
                item = new QTreeWidgetItem(m_ui.tvGrpCod);
            } else {
                // The level lengths are total code lengths, not the length of each part. With
                // levels 2 and 4, code 0102 is cut to 01 and hangs under the node with key G01.
                QTreeWidgetItem *parent = nodes.value(treeKey(entry.code.left(m_levels[level - 1])).toLower());
                if (!parent)
                    continue; // its parent code is missing
                item = new QTreeWidgetItem(parent);
            }
            item->setText(0, entry.caption);
            item->setData(0, KeyRole, key);
            // An empty tag marks a node that may not be chosen; chooseFromTree relies on it, while
            // the colour only shows it to the user.
            item->setData(0, TagRole, entry.selectable ? entry.code : QString());
            item->setForeground(0, entry.selectable ? selectable : greyed);
            nodes.insert(key.toLower(), item);
        }
    }
    // Makes a node current from the start, so OK and Enter have something to act on.
    if (QTreeWidgetItem *first = m_ui.tvGrpCod->topLevelItem(0))
        m_ui.tvGrpCod->setCurrentItem(first);
    return true;
}

// Empty text leaves the previous results standing. Otherwise the old rows go before the search
// starts, so a failed search shows an empty list and not the results of an earlier text.
void fmGrpCod::searchTyped()
{
    const QString typed = m_ui.txtDm->text();
    if (typed.isEmpty())
        return;
    m_shorthands.clear();
    m_ui.lstDmCpt->clear();
    m_ui.lstDmCod->clear();
    if (!m_table)
        return;
    QList<CodeEntry> found;
    try {
        found = m_table->search(typed);
    } catch (const std::exception &e) {
        platform::showFailure(e, QStringLiteral("错误信息"), platform::Icon::Exclamation);
        return;
    }
    // One entry adds one row to each of the three lists; skipping any of them would pair a caption
    // with the wrong code.
    for (const CodeEntry &entry : std::as_const(found)) {
        m_ui.lstDmCod->addItem(entry.code);
        m_ui.lstDmCpt->addItem(entry.caption);
        m_shorthands << entry.shorthand;
    }
    if (!found.isEmpty()) {
        // Selecting the first hit and moving the focus lets a second Enter accept it.
        m_ui.lstDmCpt->setCurrentRow(0);
        m_ui.lstDmCpt->setFocus();
    }
}

void fmGrpCod::cmdOK_Click()
{
    try {
        if (m_ui.Tab1->currentIndex() == 1)
            chooseFromList();
        else
            chooseFromTree();
    } catch (const std::exception &e) {
        platform::showFailure(e, windowTitle(), platform::Icon::Exclamation);
    }
}

// A row can be current without being selected, so both are required. The row number then picks the
// matching code from the hidden list.
void fmGrpCod::chooseFromList()
{
    const int row = m_ui.lstDmCpt->currentRow();
    QListWidgetItem *item = m_ui.lstDmCpt->currentItem();
    if (!item || !item->isSelected() || row >= m_ui.lstDmCod->count()) {
        platform::msgBox(QStringLiteral("请选择代码。"));
        return;
    }
    m_retCpt = item->text();
    m_retCod = m_ui.lstDmCod->item(row)->text();
    m_isCancel = false;
    m_result = PickResult::Ok;
    accept();
}

void fmGrpCod::chooseFromTree()
{
    // No node (an empty tree) and a node that may not be chosen both leave the window open.
    QTreeWidgetItem *node = m_ui.tvGrpCod->currentItem();
    if (!node)
        return;
    const QString tag = node->data(0, TagRole).toString();
    if (tag.isEmpty())
        return;
    m_retCpt = node->text(0);
    m_retCod = tag;
    m_isCancel = false;
    m_result = PickResult::Ok;
    accept();
}

// Closes with accept() like a real choice, but with empty code and caption; PickResult::Clear is
// what tells the caller that the field is to be emptied.
void fmGrpCod::cmdDel_Click()
{
    m_retCpt.clear();
    m_retCod.clear();
    m_isCancel = false;
    m_result = PickResult::Clear;
    accept();
}

void fmGrpCod::cmdCancel_Click() { reject(); }

PickedCode fmGrpCod::picked() const { return {m_result, m_retCod, m_retCpt}; }

// Sees events before the watched widget does; returning true swallows them. Enter in the search
// box, tree or result list is swallowed even when nothing gets chosen, so it does not travel on to
// the dialog.
bool fmGrpCod::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->text() == QLatin1String("'")) {
            platform::beep();
            return true;
        }
        if (isEnter(key) && key->modifiers() == Qt::NoModifier) {
            if (watched == m_ui.txtDm) {
                searchTyped();
                return true;
            }
            if (watched == m_ui.tvGrpCod) {
                if (m_ui.Tab1->currentIndex() == 0)
                    cmdOK_Click();
                return true;
            }
            if (watched == m_ui.lstDmCpt) {
                QListWidgetItem *item = m_ui.lstDmCpt->currentItem();
                if (item && item->isSelected())
                    cmdOK_Click();
                return true;
            }
        }
    } else if (event->type() == QEvent::MouseMove && watched == m_ui.lstDmCpt->viewport()) {
        // Moves with a button held are left to the list alone.
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->buttons() == Qt::NoButton)
            showShorthand(mouse->position().toPoint());
    }
    return QDialog::eventFilter(watched, event);
}

// The row under the pointer indexes m_shorthands, which is filled in the same order as the
// captions.
void fmGrpCod::showShorthand(const QPoint &viewportPos)
{
    QListWidgetItem *item = m_ui.lstDmCpt->itemAt(viewportPos);
    if (!item)
        return;
    const QString shorthand = m_shorthands.value(m_ui.lstDmCpt->row(item));
    if (!shorthand.isEmpty())
        m_ui.lstDmCpt->setToolTip(kShorthandTip + shorthand);
}

// Activation is handled as well as showing, so the tree regains the focus when the user comes back
// to the window.
bool fmGrpCod::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        focusTree();
    return QDialog::event(event);
}

void fmGrpCod::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    focusTree();
}

// Also collapses the current node, each time the window is shown or activated with the browse page
// in front.
void fmGrpCod::focusTree()
{
    // Only on the browse page: on the search page the list keeps the focus the search gave it.
    if (m_ui.Tab1->currentIndex() != 0 || m_ui.tvGrpCod->topLevelItemCount() == 0)
        return;
    m_ui.tvGrpCod->setFocus();
    if (QTreeWidgetItem *node = m_ui.tvGrpCod->currentItem())
        node->setExpanded(false);
}

} // namespace dossora
