#include "WindowFixture.h"

#include "ItemToolTip.h"
#include "ScriptedMessages.h"
#include "WindowChild.h"
#include "admin/PersonOrder.h"
#include "admin/frmPersonOrder.h"
#include "core/common/FillFlxFromArray.h"

#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStyle>
#include "core/common/TextGrid.h"
#include <QTest>

using namespace quendal;
using platform::Icon;

namespace {

struct Person {
    const char *id;
    QVariant number; // A0199; invalid for none
};

struct PersonOrderTest : WindowFixture {
    std::unique_ptr<frmPersonOrder> win;

    // The window's controls, by object name.
    QPushButton *CmdSave() const { return child<QPushButton>(*win, "CmdSave"); }
    TextGrid *FlexGrdPerson() const { return child<TextGrid>(*win, "FlexGrdPerson"); }
    QPushButton *cmdDown() const { return child<QPushButton>(*win, "cmdDown"); }
    QPushButton *cmdExit() const { return child<QPushButton>(*win, "cmdExit"); }
    QPushButton *cmdUp() const { return child<QPushButton>(*win, "cmdUp"); }

    void addPersons(std::initializer_list<Person> persons)
    {
        for (const Person &p : persons)
            sql("insert into A01 (A00, A0101, A0102, A0104, A0115, A0199) values (?, ?, '2', '1960-03-15', '某所', ?)",
                {p.id, QStringLiteral("姓名") + p.id, p.number});
    }
    frmPersonOrder &open()
    {
        win = std::make_unique<frmPersonOrder>(state);
        win->LoadForm();
        EXPECT_FALSE(win->IsLoadError);
        win->show();
        win->Form_Activate();
        return *win;
    }
    TextGrid *grid() const { return FlexGrdPerson(); }
    int dataRows() const { return flxRows(grid()) - 1; }
    QString cell(int row, int column) const { return flxText(grid(), row, column); }
    // The candidates' ids in grid order.
    QStringList gridIds() const
    {
        QStringList ids;
        for (int r = 1; r <= dataRows(); ++r)
            ids << cell(r, frmPersonOrder::kIdColumn);
        return ids;
    }
    // Makes a data row current as a click would.
    void choose(int row)
    {
        flxSetRow(grid(), row);
        win->FlexGrdPerson_Click();
    }
    // id -> A0199 as stored ("" for Null).
    QMap<QString, QString> stored()
    {
        QMap<QString, QString> out;
        platform::db::RowSet rs = platform::db::query(db(), "select A00, A0199 from A01");
        for (; !rs.eof(); rs.moveNext())
            out[rs.text("A00")] = rs.text("A0199");
        return out;
    }
    void save(ScriptedMessages &messages)
    {
        messages.expect("保存成功！");
        win->CmdSave_Click();
    }
    struct Buttons {
        bool up, down, save;
        bool operator==(const Buttons &) const = default;
    };
    Buttons buttons() const { return {cmdUp()->isEnabled(), cmdDown()->isEnabled(), CmdSave()->isEnabled()}; }
};

} // namespace

// Which candidates a new order writes, as a function of id, old number and the
// number of the row's position.
TEST(PersonOrderChanges, OnlyCandidatesWhoseNumberChangesAreWritten)
{
    struct Case {
        const char *name;
        QVector<OrderRow> rows;
        QVector<OrderChange> changes;
    };
    const Case cases[] = {
        {"nothing moved", {{"a", 1, 1}, {"b", 2, 2}}, {}},
        {"c moved above b among 1 2 5 9", {{"a", 1, 1}, {"c", 5, 2}, {"b", 2, 5}, {"d", 9, 9}}, {{"c", 2}, {"b", 5}}},
        {"two candidates sharing a number exchanged", {{"b", 3, 3}, {"a", 3, 3}}, {}},
        {"a candidate without a number moved down", {{"b", 4, 0}, {"a", 0, 4}}, {{"b", 0}, {"a", 4}}},
        {"the last moved to the top", {{"c", 3, 1}, {"a", 1, 2}, {"b", 2, 3}}, {{"c", 1}, {"a", 2}, {"b", 3}}},
        {"no rows", {}, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(orderChanges(c.rows), c.changes) << c.name;
}

TEST(PersonOrderChanges, GridTextsReadAsNumbers)
{
    const std::pair<const char *, double> cases[] = {
        {"7", 7}, {"", 0}, {" ", 0}, {"0", 0}, {"12abc", 12}, {"abc", 0}, {"2.5", 2.5}, {"-3", -3},
    };
    for (const auto &[text, value] : cases)
        EXPECT_EQ(orderNumberValue(QString::fromUtf8(text)), value) << text;
}

TEST_F(PersonOrderTest, LoadsEveryCandidateInOrderWithTheHiddenNumbers)
{
    addPersons({{"c", 5}, {"a", 1}, {"n", QVariant()}, {"b", 2}});
    sql("insert into A01 (A00, A0101, A0102, A0115A, A0199) values ('x', '外单位人', 'Q', '999000000000000', 0)");
    open();
    EXPECT_EQ(win->windowTitle(), "人员排序");
    ASSERT_EQ(flxCols(grid()), 8);
    const QStringList titles{"序号", "姓名", "性别", "出生日期", "工作单位", "人员代码", "原有序号", "新的序号"};
    for (int c = 0; c < 8; ++c) {
        EXPECT_EQ(cell(0, c), titles[c]);
        EXPECT_EQ(grid()->isColumnHidden(c), c >= 5) << c;
    }
    // Null numbers sort first; a candidate of another unit is listed too.
    EXPECT_EQ(gridIds(), (QStringList{"n", "x", "a", "b", "c"}));
    const QStringList first{"1", "姓名n", "女", "1960-03-15", "某所", "n", "0", "0"};
    const QStringList second{"2", "外单位人", " ", " ", " ", "x", "0", "0"};
    for (int c = 0; c < 8; ++c) {
        EXPECT_EQ(cell(1, c), first[c]) << c;
        EXPECT_EQ(cell(2, c), second[c]) << c;
    }
    EXPECT_EQ(cell(5, 0), "5");
    EXPECT_EQ(cell(5, 6), "5");
    EXPECT_EQ(cell(5, 7), "5");
}

// Padded and blank values show as the grid filler shows them; loading leaves
// the last row the grid's current one, alone selected, and no row chosen.
TEST_F(PersonOrderTest, LoadedValuesAreTrimmedAndTheLastRowIsTheGridsCurrent)
{
    addPersons({{"a", 1}});
    sql("insert into A01 (A00, A0101, A0102, A0104, A0115, A0199) values ('p', ' 王五 ', '2', ' ', '   ', 4.0)");
    sql("insert into A01 (A00, A0101, A0199) values ('q', '赵六  ', 7)");
    win = std::make_unique<frmPersonOrder>(state);
    win->LoadForm();
    ASSERT_EQ(dataRows(), 3);
    const QStringList padded{"2", "王五", "女", " ", " ", "p", "4", "4"};
    for (int c = 0; c < 8; ++c)
        EXPECT_EQ(cell(2, c), padded[c]) << c;
    EXPECT_EQ(cell(3, 1), "赵六");
    EXPECT_EQ(cell(3, 7), "7");

    EXPECT_EQ(flxRow(grid()), 3);
    EXPECT_EQ(grid()->currentColumn(), frmPersonOrder::kPositionNumberColumn);
    QSet<int> selectedRows;
    for (const QModelIndex &index : grid()->selectionModel()->selectedIndexes())
        selectedRows << index.row();
    EXPECT_EQ(selectedRows, QSet<int>{2});
    EXPECT_EQ(win->currentRow(), 0);
}

TEST_F(PersonOrderTest, AWorkplaceCutByItsColumnShowsWholeInATooltipAndTheColumnStaysDraggable)
{
    const QString longName = QStringLiteral("某某省某某市科学技术研究院新材料与先进制造研究所");
    addPersons({{"a", 1}, {"b", 2}});
    sql("update A01 set A0115 = ? where A00 = 'a'", {longName});
    open();
    TextGrid *g = grid();
    const int unitColumn = 4;
    EXPECT_EQ(toolTipOf(*g, g->model()->index(0, unitColumn)), longName);
    EXPECT_EQ(toolTipOf(*g, g->model()->index(1, unitColumn)), QString());
    EXPECT_EQ(g->horizontalHeader()->sectionResizeMode(unitColumn), QHeaderView::Interactive);
}

TEST_F(PersonOrderTest, TheMoveButtonsShowTheStylesArrowsInEveryWindow)
{
    for (int opening = 0; opening < 2; ++opening) {
        open();
        const QIcon up = cmdUp()->icon();
        const QIcon down = cmdDown()->icon();
        EXPECT_EQ(up.pixmap(32, 32).toImage(), win->style()->standardIcon(QStyle::SP_ArrowUp).pixmap(32, 32).toImage());
        EXPECT_EQ(down.pixmap(32, 32).toImage(),
                  win->style()->standardIcon(QStyle::SP_ArrowDown).pixmap(32, 32).toImage());
        EXPECT_NE(up.pixmap(32, 32).toImage(), down.pixmap(32, 32).toImage());
        EXPECT_EQ(cmdUp()->iconSize(), QSize(32, 32));
    }
}

TEST_F(PersonOrderTest, ButtonsFollowTheCurrentRow)
{
    struct Case {
        int persons;
        int row; // 0: as opened without a current row
        Buttons expected;
    };
    const Case cases[] = {
        {0, 0, {false, false, false}}, {1, 1, {false, false, true}}, {3, 1, {false, true, true}},
        {3, 2, {true, true, true}},    {3, 3, {true, false, true}},
    };
    for (const Case &c : cases) {
        sql("delete from A01");
        for (int i = 1; i <= c.persons; ++i)
            addPersons({{QByteArray::number(i).constData(), i}});
        win = std::make_unique<frmPersonOrder>(state);
        win->LoadForm();
        EXPECT_EQ(win->currentRow(), 0) << "loading chooses no row";
        EXPECT_EQ(buttons(), (Buttons{false, false, false})) << "before activation " << c.persons;
        win->show();
        win->Form_Activate();
        if (c.row > 1)
            choose(c.row);
        EXPECT_EQ(buttons(), c.expected) << c.persons << " persons, row " << c.row;
        EXPECT_EQ(win->currentRow(), c.persons ? std::max(c.row, 1) : 0);
    }
}

TEST_F(PersonOrderTest, ActivationSelectsTheFirstCandidateOrFocusesExit)
{
    open();
    EXPECT_EQ(dataRows(), 0);
    EXPECT_EQ(win->focusWidget(), cmdExit());

    addPersons({{"a", 1}, {"b", 2}, {"c", 3}});
    open();
    choose(3);
    win->Form_Activate();
    EXPECT_EQ(win->currentRow(), 1);
    EXPECT_EQ(flxRow(grid()), 1);
    EXPECT_TRUE(grid()->selectionModel()->isSelected(grid()->model()->index(0, 0)));
    EXPECT_FALSE(grid()->selectionModel()->isSelected(grid()->model()->index(2, 0)));
    EXPECT_EQ(win->focusWidget(), grid());
}

TEST_F(PersonOrderTest, MovesCarryTheCandidateButNotThePositionNumber)
{
    addPersons({{"a", 1}, {"b", 2}, {"c", 5}, {"d", 9}});
    open();
    choose(3);
    win->cmdUp_Click();
    EXPECT_EQ(win->currentRow(), 2);
    EXPECT_EQ(gridIds(), (QStringList{"a", "c", "b", "d"}));
    EXPECT_EQ(cell(2, 0), "2");
    EXPECT_EQ(cell(2, 1), "姓名c");
    EXPECT_EQ(cell(2, 6), "5");
    EXPECT_EQ(cell(2, 7), "2");
    choose(4);
    win->cmdDown_Click(); // the last row stays
    EXPECT_EQ(gridIds(), (QStringList{"a", "c", "b", "d"}));
    EXPECT_EQ(buttons(), (Buttons{true, false, true}));
}

TEST_F(PersonOrderTest, TheButtonsFollowRowsChosenWithTheKeys)
{
    addPersons({{"a", 1}, {"b", 2}, {"c", 3}});
    open();
    grid()->setFocus();
    QTest::keyClick(grid(), Qt::Key_Down);
    QTest::keyClick(grid(), Qt::Key_Down);
    EXPECT_EQ(win->currentRow(), 3);
    EXPECT_EQ(buttons(), (Buttons{true, false, true}));
    win->cmdUp_Click();
    EXPECT_EQ(gridIds(), (QStringList{"a", "c", "b"}));
    EXPECT_EQ(win->currentRow(), 2);
}

TEST_F(PersonOrderTest, SavingWritesTheChangedCandidatesOnly)
{
    addPersons({{"a", 1}, {"b", 2}, {"c", 5}, {"d", 9}, {"n", QVariant()}});
    // A write to a candidate that keeps its number would fail the save.
    sql("create trigger keep_a before update on A01 when old.A00 in ('a', 'd') "
        "begin select raise(abort, 'unchanged candidate written'); end");
    open(); // n, a, b, c, d
    choose(4);
    win->cmdUp_Click();
    ScriptedMessages messages;
    save(messages);
    EXPECT_EQ(messages.only().icon, Icon::Information);
    EXPECT_EQ(messages.only().title, "人员排序");
    EXPECT_EQ(stored(), (QMap<QString, QString>{{"a", "1"}, {"b", "5"}, {"c", "2"}, {"d", "9"}, {"n", ""}}));

    // The candidate without a number takes its new position's number, and the
    // one moved into its place gets 0.
    sql("drop trigger keep_a");
    choose(1);
    win->cmdDown_Click();
    ScriptedMessages again;
    save(again);
    EXPECT_EQ(stored(), (QMap<QString, QString>{{"a", "0"}, {"b", "5"}, {"c", "2"}, {"d", "9"}, {"n", "1"}}));
}

TEST_F(PersonOrderTest, SaveMoveBackSaveRestoresTheFirstOrder)
{
    addPersons({{"a", 1}, {"b", 2}, {"c", 3}});
    open();
    choose(1);
    win->cmdDown_Click();
    ScriptedMessages messages;
    save(messages);
    EXPECT_EQ(stored(), (QMap<QString, QString>{{"a", "2"}, {"b", "1"}, {"c", "3"}}));
    EXPECT_EQ(cell(1, 6), "1");
    EXPECT_EQ(cell(2, 6), "2");

    win->cmdUp_Click();
    save(messages);
    EXPECT_EQ(stored(), (QMap<QString, QString>{{"a", "1"}, {"b", "2"}, {"c", "3"}}));
    EXPECT_EQ(gridIds(), (QStringList{"a", "b", "c"}));
}

TEST_F(PersonOrderTest, MovingDownAndBackWritesNothing)
{
    addPersons({{"a", 1}, {"b", 2}, {"c", 3}});
    sql("create trigger no_writes before update on A01 begin select raise(abort, 'written'); end");
    open();
    choose(2);
    win->cmdDown_Click();
    win->cmdUp_Click();
    ScriptedMessages messages;
    save(messages);
    EXPECT_EQ(stored(), (QMap<QString, QString>{{"a", "1"}, {"b", "2"}, {"c", "3"}}));
}

TEST_F(PersonOrderTest, AFailedSaveWritesNothingAndKeepsTheGrid)
{
    addPersons({{"a", 1}, {"b", 2}, {"c", 3}});
    open();
    choose(3);
    win->cmdUp_Click();
    win->cmdUp_Click(); // c, a, b: all three change, c first
    sql("create trigger fail_b before update on A01 when old.A00 = 'b' "
        "begin select raise(abort, 'disk full'); end");
    ScriptedMessages messages;
    messages.expectDbFailure("disk full");
    win->CmdSave_Click();
    EXPECT_EQ(messages.only().icon, Icon::Critical);
    EXPECT_EQ(messages.only().title, "人员排序");
    EXPECT_EQ(stored(), (QMap<QString, QString>{{"a", "1"}, {"b", "2"}, {"c", "3"}}));
    EXPECT_EQ(gridIds(), (QStringList{"c", "a", "b"}));
    EXPECT_EQ(cell(1, 6), "3");
    EXPECT_EQ(cell(1, 7), "1");

    // The order the user made is still there to save once the fault is gone.
    sql("drop trigger fail_b");
    save(messages);
    EXPECT_EQ(stored(), (QMap<QString, QString>{{"a", "2"}, {"b", "3"}, {"c", "1"}}));
}

TEST_F(PersonOrderTest, AFailedLoadOfTheCandidatesStillOpensTheWindow)
{
    sql("drop table GB2261");
    ScriptedMessages messages;
    messages.expectDbFailure("GB2261");
    win = std::make_unique<frmPersonOrder>(state);
    win->LoadForm();
    EXPECT_FALSE(win->IsLoadError);
    EXPECT_EQ(messages.only().icon, Icon::Critical);
    EXPECT_EQ(messages.only().title, "人员排序");
    EXPECT_EQ(flxCols(grid()), 8);
    EXPECT_EQ(dataRows(), 0);
}

// Through the main window: the workspace's activation resets the selection,
// a message box closing over the window does not, and closing re-enables the item.
TEST_F(PersonOrderTest, InTheMainWindow)
{
    insertUnit("某研究所");
    addPersons({{"a", 1}, {"b", 2}, {"c", 3}});
    FrmMain *w = makeMain();
    w->setWindowFactory("MnuPersonOrder", makeWindow<frmPersonOrder>());
    w->show();
    QApplication::setActiveWindow(w);
    w->openFeatureWindow("MnuPersonOrder");
    QAction *item = w->menuItem("MnuPersonOrder");
    EXPECT_FALSE(item->isEnabled());
    auto *order = w->findChild<frmPersonOrder *>();
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->currentRow(), 1) << "the first activation chooses the first candidate";

    flxSetRow(child<TextGrid>(*order, "FlexGrdPerson"), 2);
    order->cmdDown_Click();
    EXPECT_EQ(order->currentRow(), 3);
    {
        ScriptedMessages messages;
        messages.expect("保存成功！");
        order->CmdSave_Click();
    }
    QApplication::processEvents();
    EXPECT_EQ(order->currentRow(), 3);
    // The window being activated again as a top-level window (a box or dialog
    // over it closing) is not the workspace's activation.
    for (QWidget *target : {static_cast<QWidget *>(w), static_cast<QWidget *>(order)}) {
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(target, &activate);
    }
    EXPECT_EQ(order->currentRow(), 3);

    QMdiArea *mdi = w->mdiArea();
    auto *other = mdi->addSubWindow(new QWidget);
    other->show();
    mdi->setActiveSubWindow(other);
    EXPECT_EQ(order->currentRow(), 3);
    mdi->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(order->parentWidget()));
    EXPECT_EQ(order->currentRow(), 1);
    EXPECT_EQ(flxRow(child<TextGrid>(*order, "FlexGrdPerson")), 1);

    order->cmdExit_Click();
    flushDeletes();
    EXPECT_TRUE(item->isEnabled());
    EXPECT_EQ(w->findChild<frmPersonOrder *>(), nullptr);
}
