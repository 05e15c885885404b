/*
 * Shows the units as an editable grid and collects renames, additions and deletions in memory
 * until OK writes them in one call. loadGrid reads the units and ends the grid with a blank new
 * row. Clicks and keys lead to openEditor, which lays the single line editor Text1 over a name
 * cell, and commitEditor checks the text before it enters the grid. m_editRow names the row under
 * the editor, or is -1 when there is none, and m_removed holds the codes of saved units taken out.
 * cmd_ok_Click hands the rows and m_removed to the save.
 */
#include "admin/frmSubUnitSet.h"

#include "core/common/PublicProcess.h"
#include "core/common/Twips.h"
#include "core/common/UnitCodes.h"
#include "core/common/cError.h"
#include "core/shell/AppState.h"
#include "core/shell/FrmMain.h"
#include "core/shell/UserUnit.h"
#include "platform/CleanText.h"
#include "platform/Db.h"
#include "platform/FailureBox.h"
#include "platform/MessageBox.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quendal {

using platform::Answer;
using platform::Buttons;
using platform::Icon;
using platform::msgBox;
namespace db = platform::db;

namespace {

const QString kCaption = QStringLiteral("下级单位设置");
const QString kNotice = QStringLiteral("系统提示");
const QString kNoticeColon = QStringLiteral("系统提示：");
// Compared with QString::size(), which counts UTF-16 units, so a character outside the basic plane
// counts as two.
constexpr int MaxNameLength = 50;

// What a code cell carries besides its text.
enum Role {
    // The bare code is kept here because the cell's text may carry a leading star. Starting at
    // Qt::UserRole keeps these roles clear of the ones Qt uses itself.
    CodeRole = Qt::UserRole,
    LevCodRole,
    NewRole,
    PersonsRole,
    SubunitsRole,
    OriginalNameRole,
};

} // namespace

frmSubUnitSet::frmSubUnitSet(AppState &state, QWidget *parent) : QDialog(parent), m_state(state)
{
    setObjectName(QStringLiteral("frmSubUnitSet"));
    setWindowTitle(kCaption);

    MSHFlexGrid1 = new QTableWidget(0, 2, this);
    MSHFlexGrid1->setObjectName(QStringLiteral("MSHFlexGrid1"));
    MSHFlexGrid1->setHorizontalHeaderLabels({QStringLiteral("编号"), QStringLiteral("单位名称")});
    MSHFlexGrid1->verticalHeader()->hide();
    // The table's own editing stays off, so a name can enter a cell only through Text1 and the
    // checks in commitEditor.
    MSHFlexGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MSHFlexGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    MSHFlexGrid1->setColumnWidth(0, twipsToPixels(550));
    MSHFlexGrid1->horizontalHeader()->setStretchLastSection(true);

    // A child of the viewport, not of the table, because visualItemRect gives the cell's place in
    // viewport coordinates.
    Text1 = new QLineEdit(MSHFlexGrid1->viewport());
    Text1->setObjectName(QStringLiteral("Text1"));
    platform::installTextCleaner(Text1);
    Text1->setFrame(false);
    Text1->hide();
    Text1->installEventFilter(this);

    cmd_ok = new QPushButton(QStringLiteral("确定(&O)"), this);
    cmd_ok->setObjectName(QStringLiteral("cmd_ok"));
    cmd_cancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    cmd_cancel->setObjectName(QStringLiteral("cmd_cancel"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmd_ok);
    buttons->addWidget(cmd_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(MSHFlexGrid1, 1);
    layout->addLayout(buttons);

    setMinimumSize(twipsToPixels(2500), twipsToPixels(3000));
    resize(twipsToPixels(3250), twipsToPixels(4300));

    connect(MSHFlexGrid1, &QTableWidget::cellClicked, this, &frmSubUnitSet::MSHFlexGrid1_Click);
    // Text1 does not move with the cells, so after a scroll it would lie over another row. Hiding
    // it does not commit: the cell keeps the name it had.
    connect(MSHFlexGrid1->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { hideEditor(); });
    connect(MSHFlexGrid1->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { hideEditor(); });
    connect(cmd_ok, &QPushButton::clicked, this, &frmSubUnitSet::cmd_ok_Click);
    connect(cmd_cancel, &QPushButton::clicked, this, &frmSubUnitSet::cmd_cancel_Click);
}

void frmSubUnitSet::LoadForm()
{
    IsLoadError = false;
    CenterForm(this, true);
    try {
        loadGrid();
    } catch (const std::exception &) {
        msgBox(QStringLiteral("初始化窗体数据时出错"), Buttons::Ok, Icon::None, kNotice);
        IsLoadError = true;
    }
}

void frmSubUnitSet::loadGrid()
{
    MSHFlexGrid1->setRowCount(0);
    // Deletions not yet saved are forgotten together with the old rows, so a reload starts from
    // what the database holds.
    m_removed.clear();
    // HasPersons tells whether a record in A01 refers to the unit. HasSubunits looks for a longer
    // level code that begins with this one, ignoring case: 001002 makes 001 a unit with subunits,
    // while 002 does not. Shorter level codes sort first, so higher units come before lower ones.
    db::RowSet rs = db::query(
        m_state.DbConn(),
        QStringLiteral("select k.DmCod,k.DmCpt,k.DmLevCod,"
                       " exists (select 1 from A01 where A01.A0115A = k.DmCod) as HasPersons,"
                       " exists (select 1 from KDTB76 s where length(s.DmLevCod) > length(k.DmLevCod)"
                       " and upper(substr(s.DmLevCod,1,length(k.DmLevCod))) = upper(k.DmLevCod)) as HasSubunits"
                       " from KDTB76 k order by length(k.DmLevCod),k.DmCod"));
    for (; !rs.eof(); rs.moveNext())
        addRow(rs.text("DmCod").trimmed(), rs.text("DmLevCod").trimmed(), rs.text("DmCpt").trimmed(), false,
               rs.value("HasPersons").toInt() != 0, rs.value("HasSubunits").toInt() != 0);
    // Has to follow the loop, because nextNewLevCod decides by the last row of the grid. The blank
    // row added here is where the user types the first new unit.
    const QString lev = nextNewLevCod();
    addRow(unitCodeOf(lev), lev, QString(), true, false, false);
}

int frmSubUnitSet::addRow(const QString &code, const QString &levCod, const QString &name, bool isNew, bool hasPersons,
                          bool hasSubunits)
{
    const int row = MSHFlexGrid1->rowCount();
    MSHFlexGrid1->insertRow(row);
    // The star marks a unit that has persons. It is for display only; saving and deleting take the
    // code from CodeRole.
    auto *codeItem = new QTableWidgetItem(hasPersons ? QStringLiteral("*") + code : code);
    codeItem->setData(CodeRole, code);
    codeItem->setData(LevCodRole, levCod);
    codeItem->setData(NewRole, isNew);
    codeItem->setData(PersonsRole, hasPersons);
    codeItem->setData(SubunitsRole, hasSubunits);
    codeItem->setData(OriginalNameRole, name);
    MSHFlexGrid1->setItem(row, 0, codeItem);
    MSHFlexGrid1->setItem(row, 1, new QTableWidgetItem(name));
    return row;
}

// Looks at the last row only, since each path leaves the loop on its first pass. If that row is
// new, its last code group is advanced under the same parent, because the database does not know
// the unsaved codes yet. If it is a saved unit or the grid is empty, the database is asked. An
// empty code on the last row stays empty for its successor.
QString frmSubUnitSet::nextNewLevCod() const
{
    for (int row = MSHFlexGrid1->rowCount() - 1; row >= 0; --row) {
        const QTableWidgetItem *item = MSHFlexGrid1->item(row, 0);
        if (!item->data(NewRole).toBool())
            break;
        const QString lev = item->data(LevCodRole).toString();
        if (lev.isEmpty())
            return QString();
        // The next group under the same parent; "" once the groups are used up.
        const QString group = GetNextCode(lev.right(kUnitGroupLength));
        return group.isEmpty() ? QString() : lev.left(lev.size() - kUnitGroupLength) + group;
    }
    return GetNewUnitCode(m_state.DbConn(), kUserUnitCode);
}

// Rows without a name are included, among them the blank last row, so the receiver has to expect
// them. Units taken out are not here; they are in m_removed.
QVector<SubUnitRow> frmSubUnitSet::unitRows() const
{
    QVector<SubUnitRow> rows;
    for (int row = 0; row < MSHFlexGrid1->rowCount(); ++row) {
        const QTableWidgetItem *code = MSHFlexGrid1->item(row, 0);
        rows.append({code->data(CodeRole).toString(), code->data(LevCodRole).toString(),
                     MSHFlexGrid1->item(row, 1)->text().trimmed(), code->data(OriginalNameRole).toString(),
                     code->data(NewRole).toBool()});
    }
    return rows;
}

QString frmSubUnitSet::codeText(int row) const { return MSHFlexGrid1->item(row, 0)->text(); }

void frmSubUnitSet::MSHFlexGrid1_Click(int row, int column)
{
    if (row < 0 || row >= MSHFlexGrid1->rowCount())
        return;
    if (column != 1) {
        // Leaving the name column also commits. A refused text keeps the editor open on its row.
        if (Text1->isVisible() && !commitEditor())
            return;
        hideEditor();
        return;
    }
    if (Text1->isVisible() && row != m_editRow && !commitEditor())
        return;
    // A new unit follows a named row only.
    if (row > 0 && MSHFlexGrid1->item(row - 1, 1)->text().trimmed().isEmpty())
        return;
    openEditor(row);
}

void frmSubUnitSet::openEditor(int row)
{
    // A row without a code gets no name: there is no code left to give it.
    if (MSHFlexGrid1->item(row, 0)->data(CodeRole).toString().isEmpty())
        return;
    // Opening the last row first appends another blank one, so the row being edited has one below
    // it to move on to. When the codes are used up, the appended row has an empty level code.
    if (row == MSHFlexGrid1->rowCount() - 1) {
        QString lev;
        try {
            lev = nextNewLevCod();
        } catch (const std::exception &e) {
            // Not a full level: the row waits for a code another click may get.
            platform::showWriteFailure({QStringLiteral("没有为新单位取得单位代码"), true}, e, kCaption);
            return;
        }
        addRow(unitCodeOf(lev), lev, QString(), true, false, false);
    }
    // Bringing the cell into view scrolls, which hides the editor: place it afterwards.
    MSHFlexGrid1->setCurrentCell(row, 1);
    MSHFlexGrid1->scrollToItem(MSHFlexGrid1->item(row, 1));
    // Set after the scrolling, since hideEditor puts m_editRow back to -1.
    m_editRow = row;
    QRect cell = MSHFlexGrid1->visualItemRect(MSHFlexGrid1->item(row, 1));
    // Leaves a strip of the cell uncovered. Ten twips are less than a pixel at 96 dpi (10 / 1440 *
    // 96 = 0.67), so qMax makes sure of at least one.
    cell.setWidth(cell.width() - qMax(1, twipsToPixels(10)));
    cell.setHeight(cell.height() - qMax(1, twipsToPixels(10)));
    Text1->setGeometry(cell);
    Text1->setText(MSHFlexGrid1->item(row, 1)->text());
    Text1->show();
    Text1->setFocus();
    Text1->selectAll();
}

void frmSubUnitSet::hideEditor()
{
    Text1->hide();
    m_editRow = -1;
}

// Expects a trimmed, non-empty name: an empty one would match the blank rows. The comparison is
// exact, case included, and the first matching row is returned.
int frmSubUnitSet::duplicateOf(int row, const QString &name) const
{
    for (int other = 0; other < MSHFlexGrid1->rowCount(); ++other)
        if (other != row && MSHFlexGrid1->item(other, 1)->text().trimmed() == name)
            return other;
    return -1;
}

// With no editor open there is nothing to take, which counts as success. Success does not hide the
// editor; the callers hide it or open it elsewhere. After a saved row was removed, m_editRow is
// -1.
bool frmSubUnitSet::commitEditor()
{
    const int row = m_editRow;
    if (row < 0 || !Text1->isVisible())
        return true;
    // Unit names travel in every data package: cleaned here too, not only by Text1's filter.
    const QString name = platform::cleanText(Text1->text()).trimmed();
    // Emptying the name of a named row is the way to ask for its deletion. A row that had no name
    // just stays empty.
    if (name.isEmpty()) {
        if (MSHFlexGrid1->item(row, 1)->text().trimmed().isEmpty())
            return true;
        return removeRow(row);
    }
    if (name.size() > MaxNameLength) {
        msgBox(QStringLiteral("单位名称的长度不能超过50 个字符！"), Buttons::Ok, Icon::Information, windowTitle());
        return false;
    }
    const int other = duplicateOf(row, name);
    if (other >= 0) {
        msgBox(QStringLiteral("单位名称不可重复--") + codeText(other), Buttons::Ok, Icon::None, kNoticeColon);
        return false;
    }
    MSHFlexGrid1->item(row, 1)->setText(name);
    return true;
}

// The first reason that applies is shown, so a unit with both persons and subunits is refused for
// its persons. After a refusal openEditor fills the editor again with the name still in the cell.
bool frmSubUnitSet::removeRow(int row)
{
    const QTableWidgetItem *code = MSHFlexGrid1->item(row, 0);
    QString refusal;
    if (code->data(PersonsRole).toBool())
        refusal = QStringLiteral("对应单位有人员存在不可删除");
    else if (code->data(LevCodRole).toString().compare(kUserUnitLevCod, Qt::CaseInsensitive) == 0)
        refusal = QStringLiteral("本单位不可删除");
    else if (code->data(SubunitsRole).toBool())
        refusal = QStringLiteral("对应单位有下级单位存在不可删除");
    if (!refusal.isEmpty()) {
        msgBox(refusal, Buttons::Ok, Icon::None, kNoticeColon);
        openEditor(row);
        return false;
    }
    if (code->data(NewRole).toBool()) {
        // A unit not saved yet just loses its name.
        MSHFlexGrid1->item(row, 1)->setText(QString());
        return true;
    }
    if (msgBox(QStringLiteral("你确定删除此单位？"), Buttons::OkCancel, Icon::None, kNoticeColon) != Answer::Ok) {
        // The user declined: the old name returns to the editor, and false keeps the caller from
        // moving on.
        Text1->setText(MSHFlexGrid1->item(row, 1)->text());
        Text1->selectAll();
        return false;
    }
    // Only noted here; the database is touched on OK. The code must be read before removeRow
    // deletes the item that holds it, and the editor hidden first, or m_editRow would point at the
    // row that slides up.
    m_removed << code->data(CodeRole).toString();
    hideEditor();
    MSHFlexGrid1->removeRow(row);
    return true;
}

bool frmSubUnitSet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Text1 && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Copied because commitEditor may reset m_editRow. The handled keys return true so that
        // Enter does not go on to the dialog and press its default button.
        const int row = m_editRow;
        const int last = MSHFlexGrid1->rowCount() - 1;
        switch (key->key()) {
        case Qt::Key_Up:
            // Rows above a removed one keep their numbers, so row - 1 is right even after a
            // deletion.
            if (row > 0 && commitEditor())
                openEditor(row - 1);
            return true;
        case Qt::Key_Down:
            // If the commit removed row 4, the old row 5 is now row 4 and opening row 5 would skip
            // it. The test of m_editRow stops the move then.
            if (row >= 0 && row < last && commitEditor() && m_editRow == row)
                openEditor(row + 1);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // An empty new unit is the bottom: below it there are only more empty rows.
            if (Text1->text().trimmed().isEmpty() &&
                (row == last || (row >= 0 && MSHFlexGrid1->item(row, 0)->data(NewRole).toBool() &&
                                 MSHFlexGrid1->item(row, 1)->text().trimmed().isEmpty()))) {
                msgBox(QStringLiteral("到达最底端不可移动"), Buttons::Ok, Icon::None, kNotice);
                return true;
            }
            if (commitEditor() && m_editRow == row)
                openEditor(qMin(row + 1, MSHFlexGrid1->rowCount() - 1));
            return true;
        default: break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmSubUnitSet::cmd_ok_Click()
{
    if (Text1->isVisible() && !commitEditor())
        return;
    // Checks the whole grid again, since names loaded from the database were not compared with
    // each other and may already repeat.
    for (int row = 0; row < MSHFlexGrid1->rowCount(); ++row) {
        const QString name = MSHFlexGrid1->item(row, 1)->text().trimmed();
        if (!name.isEmpty() && duplicateOf(row, name) >= 0) {
            msgBox(QStringLiteral("当前行与其它行重复！"), Buttons::Ok, Icon::Information, windowTitle());
            return;
        }
    }
    hideEditor();
    MSHFlexGrid1->setCurrentCell(MSHFlexGrid1->rowCount() - 1, 0);
    try {
        saveSubUnitChanges(m_state.DbConn(), subUnitChanges(unitRows(), m_removed));
    } catch (const std::exception &e) {
        // Nothing was written: the window stays with the edits for another try.
        platform::showWriteFailure({QStringLiteral("保存数据时出错"), true}, e, kNotice, Icon::None);
        return;
    }
    accept();
}

// Edits and noted deletions live only in this window, so rejecting drops them without touching the
// database.
void frmSubUnitSet::cmd_cancel_Click() { reject(); }

// OK, Cancel, Escape and the close button all end here, so the menu item is enabled again
// whichever way the dialog closes.
void frmSubUnitSet::done(int result)
{
    if (m_state.MainForm)
        if (QAction *item = m_state.MainForm->menuItem(QStringLiteral("MnuUserUnitSet1")))
            item->setEnabled(true);
    QDialog::done(result);
}

} // namespace quendal
