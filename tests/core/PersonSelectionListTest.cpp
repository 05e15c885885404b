// The shared candidate list: which candidates a unit choice lists and in what
// order, the ticks, the check-all box and the count, header sorting, and the
// drop-down's gate that opens with the window's activation.
#include "WindowFixture.h"

#include "ListRows.h"
#include "ScriptedMessages.h"
#include "SelectionWidgets.h"
#include "core/common/ModTreeViewOrListView.h"
#include "core/output/PersonSelectionList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace quendal;

namespace {

// Pads the number to eight digits in the first group, so idOf(1) is
// 00000001-0000-4000-8000-000000000000. Different numbers give different ids, and the tests can
// name candidates by number.
QString idOf(int n) { return QStringLiteral("%1-0000-4000-8000-000000000000").arg(n, 8, 10, QLatin1Char('0')); }

// A window holding the list as the output windows do, with 打印 and 返回.
struct HostWindow : QWidget {
    PersonSelectionList *list = nullptr;
    // The buttons are children of the window and are deleted with it; these pointers do not own
    // them.
    QPushButton *print = nullptr;
    QPushButton *exit = nullptr;

    explicit HostWindow(const AppState &state)
    {
        setWindowTitle(QStringLiteral("推荐书输出"));
        list = new PersonSelectionList(state, this);
        print = new QPushButton(QStringLiteral("打印(&P)"), this);
        exit = new QPushButton(QStringLiteral("返回(&X)"), this);
        // The list works on both buttons: it switches print off when nothing is listed, and an
        // activation then puts the focus on exit.
        list->setButtons(print, exit);
        auto *top = new QHBoxLayout;
        top->addWidget(list->unitLabel());
        top->addWidget(list->unitDropDown(), 1);
        top->addWidget(list->checkAllBox());
        auto *bottom = new QHBoxLayout;
        bottom->addWidget(list->countLabel(), 1);
        bottom->addWidget(print);
        bottom->addWidget(exit);
        auto *layout = new QVBoxLayout(this);
        layout->addLayout(top);
        layout->addWidget(list->listView(), 1);
        layout->addLayout(bottom);
        resize(900, 500);
    }
};

struct PersonSelectionListTest : WindowFixture {
    // Created by open(); the helpers below dereference it, so they may not be called before open()
    // or after win.release().
    std::unique_ptr<HostWindow> win;

    // levCod is the short level code, three characters per level. The stored unit code is what
    // unitCodeOf makes of it and must match the codes given to person(), such as 001000000000000
    // for 001.
    void unit(const QString &levCod, const QString &name)
    {
        sql("insert into KDTB76 (DmCod, DmCpt, DmLevCod) values (?, ?, ?)", {unitCodeOf(levCod), name, levCod});
    }
    // An invalid QVariant as unitCode stores null, a candidate without a unit. order goes to
    // A0199, the order number the lists are sorted by.
    void person(int n, const QString &name, const QVariant &unitCode, int order, const QVariant &sex = "1")
    {
        sql("insert into A01 (A00, A0101, A0102, A0115, A0115A, A0199) values (?, ?, ?, '某所', ?, ?)",
            {idOf(n), name, sex, unitCode, order});
    }
    // This unit with a subordinate and its subordinate, another top unit, and
    // one candidate in each plus one without a unit. Order numbers run against
    // the unit order.
    void tree()
    {
        // The same name is stored for 001 below, so the bare name can stand for that unit.
        state.UserUnitName = "本单位";
        unit("001", "本单位");
        unit("001001", "下级甲");
        unit("001001001", "下下级");
        unit("002", "外单位");
        // For candidates 1 to 3 the unit codes rise while the order numbers fall from 5 to 3, so
        // sorting by unit and sorting by number give opposite results.
        person(1, "甲", "001000000000000", 5);
        person(2, "乙", "001001000000000", 4);
        person(3, "丙", "001001001000000", 3);
        person(4, "丁", "002000000000000", 2);
        person(5, "戊", QVariant(), 1);
    }
    HostWindow &open()
    {
        // Settings and rows have to be in place before this, since load() fills the list at once.
        win = std::make_unique<HostWindow>(state);
        EXPECT_TRUE(win->list->load());
        return *win;
    }
    SelectionWidgets widgets() const { return selectionWidgets(*win); }
    ShownRow row(int i) const { return shownRow(widgets().lvPerson, i); }
    int rows() const { return widgets().lvPerson->rowCount(); }
    QStringList keys() const
    {
        QStringList k;
        for (int i = 0; i < rows(); ++i)
            k << listItemKey(row(i));
        return k;
    }
    QList<bool> ticks() const
    {
        QList<bool> t;
        for (int i = 0; i < rows(); ++i)
            t << listItemChecked(row(i));
        return t;
    }
    // The user's click on a row's check box.
    void tick(int i, bool on) { row(i)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked); }
    // The user's choice of a drop-down entry.
    void choose(int index)
    {
        // QComboBox emits activated for a user's choice and not for a change made by code, so the
        // signal is sent by hand after the index is set.
        widgets().cmbUnitGK->setCurrentIndex(index);
        emit widgets().cmbUnitGK->activated(index);
    }
    QStringList ids(std::initializer_list<int> ns) const
    {
        QStringList k;
        for (int n : ns)
            k << idOf(n);
        return k;
    }
};

} // namespace

TEST_F(PersonSelectionListTest, TheUnitInTheDropDownDecidesWhoIsListed)
{
    tree();
    // A level code with a letter gives the lower-case entry something to match; digits alone would
    // pass either way.
    unit("00A", "字母单位");
    person(6, "己", "00A000000000000", 6);
    struct Case {
        const char *what;
        int listType;
        QString text;
        QStringList expected; // in A0199 order
        quendal::RunMode runMode = quendal::RunMode::NominatingUnit;
    };
    // Type 1 takes the unit itself, type 2 also the units whose level code starts with its own,
    // and type 3 ignores the unit. With 001 and type 2, candidates 1, 2 and 3 have order numbers
    // 5, 4 and 3, hence 3, 2, 1. The % in 0%|x would match each unit here if it were used as a
    // pattern.
    const QList<Case> cases = {
        {"own unit only", 1, "001|本单位", ids({1})},
        {"own unit and all below", 2, "001|本单位", ids({3, 2, 1})},
        {"a subordinate and below", 2, "001001|下级甲", ids({3, 2})},
        {"a subordinate only", 1, "001001|下级甲", ids({2})},
        {"this unit's bare name, own unit", 1, "本单位", ids({1})},
        {"this unit's bare name, and below", 2, "  本单位 ", ids({3, 2, 1})},
        {"level code typed in lower case", 1, "00a|字母单位", ids({6})},
        {"a typed code without a name", 2, "002", ids({4})},
        {"wildcards in the code stand for themselves", 2, "0%|x", {}},
        {"empty text lists everyone", 1, "", ids({5, 4, 3, 2, 1, 6})},
        {"another list type lists everyone", 3, "001|本单位", ids({5, 4, 3, 2, 1, 6})},
        {"the bare name means nothing in another edition", 2, "本单位", {}, quendal::RunMode(2)},
    };
    open();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        state.ListType = c.listType;
        state.RunMode = c.runMode;
        // This sets text that need not match an entry, and it starts no reload, so FillPersonList
        // is called directly.
        widgets().cmbUnitGK->setEditText(c.text);
        ScriptedMessages messages; // none expected
        ASSERT_TRUE(win->list->FillPersonList());
        EXPECT_EQ(keys(), c.expected);
        EXPECT_EQ(win->list->selectedCount(), c.expected.size());
        EXPECT_EQ(win->print->isEnabled(), !c.expected.isEmpty());
    }
}

TEST_F(PersonSelectionListTest, OrderTypeOneGroupsByUnitInTheNominatingEditionOnly)
{
    tree();
    state.ListType = 2;
    struct Case {
        int orderType;
        quendal::RunMode runMode;
        QStringList expected;
    };
    // Order type 1 sorts by unit, giving 1, 2, 3; under RunMode(2) the same type falls back to the
    // order numbers 3, 4, 5, giving 3, 2, 1.
    const QList<Case> cases = {
        {1, quendal::RunMode::NominatingUnit, ids({1, 2, 3})},
        {2, quendal::RunMode::NominatingUnit, ids({3, 2, 1})},
        {1, quendal::RunMode(2), ids({3, 2, 1})},
    };
    open();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.orderType);
        state.OrderType = c.orderType;
        state.RunMode = c.runMode;
        widgets().cmbUnitGK->setEditText("001|本单位");
        ASSERT_TRUE(win->list->FillPersonList());
        EXPECT_EQ(keys(), c.expected);
    }
}

TEST_F(PersonSelectionListTest, LoadingShowsThisUnitTickedWithCaptionsInTheColumns)
{
    tree();
    // The blanks around 1982-07 and the coded 01 let the test see what is trimmed and what is
    // turned into a caption.
    sql("update A01 set A0104 = '1960-05-03', A0108 = ' 1982-07 ', A0105 = '01' where A00 = ?", {idOf(1)});
    open();
    ASSERT_EQ(widgets().cmbUnitGK->count(), 4);
    EXPECT_EQ(widgets().cmbUnitGK->itemText(0), "001|本单位");
    // Ordered by depth and then by code: 001, 002, 001001, 001001001. Later tests rely on this
    // when they choose entries by index.
    EXPECT_EQ(widgets().cmbUnitGK->itemText(1), "002|外单位") << "shallower levels first";
    EXPECT_EQ(widgets().cmbUnitGK->currentText(), "001|本单位");
    EXPECT_EQ(widgets().lblDataDesc->text(), "报送单位：");
    EXPECT_EQ(keys(), ids({1}));
    EXPECT_EQ(ticks(), QList<bool>{true});
    EXPECT_TRUE(widgets().chkAllPerson->isChecked());
    EXPECT_EQ(widgets().lblSta->text(), "被选中的人数：1");
    EXPECT_TRUE(win->print->isEnabled());

    ASSERT_EQ(widgets().lvPerson->columnCount(), 13);
    const QStringList headers = {"姓名",     "工作单位", "性别",     "出生日期",     "政治面目", "行政职务", "技术职称",
                                 "文化程度", "学位",     "毕业时间", "参加工作时间", "从事专业", "报送单位"};
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(widgets().lvPerson->caption(i), headers[i]);
    EXPECT_EQ(row(0)->text(0), "甲");
    EXPECT_EQ(row(0)->text(2), "男");
    EXPECT_EQ(row(0)->text(3), "1960-05-03");
    EXPECT_EQ(row(0)->text(4), "中国共产党党员");
    EXPECT_EQ(row(0)->text(9), "1982-07") << "graduation shows the stored text, trimmed";
    EXPECT_EQ(row(0)->text(12), "本单位") << "the unit's name, not its code";
}

TEST_F(PersonSelectionListTest, TheSectorGroupEditionRelabelsTheDropDown)
{
    tree();
    state.UnitKind = quendal::UnitKind::SectorGroup;
    open();
    EXPECT_EQ(widgets().lblDataDesc->text(), "界 别:");
}

TEST_F(PersonSelectionListTest, WithoutUnitsTheDropDownIsEmptyAndEveryoneIsListed)
{
    // The unit table stays empty although a candidate carries a unit code; with no text in the
    // drop-down nothing is filtered out.
    person(1, "甲", "001000000000000", 2);
    person(2, "乙", QVariant(), 1);
    state.UserUnitName = "本单位";
    open();
    EXPECT_EQ(widgets().cmbUnitGK->count(), 0);
    EXPECT_EQ(widgets().cmbUnitGK->currentText(), "");
    EXPECT_EQ(keys(), ids({2, 1}));
}

TEST_F(PersonSelectionListTest, AnEmptyResultDisablesPrintAndActivationFocusesExit)
{
    tree();
    // Removes the one candidate of the own unit, so that the first load finds nobody.
    sql("delete from A01 where A0115A = '001000000000000'");
    open();
    EXPECT_EQ(rows(), 0);
    EXPECT_TRUE(widgets().chkAllPerson->isChecked());
    EXPECT_EQ(widgets().lblSta->text(), "被选中的人数：0");
    EXPECT_FALSE(win->print->isEnabled());
    win->show();
    // Activation decides the focus anew: exit while there is nothing to print, the list once it
    // has rows.
    win->list->Form_Activate();
    EXPECT_FALSE(win->print->isEnabled());
    EXPECT_EQ(win->focusWidget(), win->exit);

    widgets().cmbUnitGK->setEditText("001001|下级甲");
    win->list->FillPersonList();
    win->list->Form_Activate();
    EXPECT_TRUE(win->print->isEnabled());
    EXPECT_EQ(win->focusWidget(), widgets().lvPerson);
}

TEST_F(PersonSelectionListTest, TheCheckAllBoxFollowsTheRowsAndAReloadTicksAllAgain)
{
    tree();
    state.ListType = 2;
    open();
    ASSERT_EQ(rows(), 3);
    ScriptedMessages messages; // none expected

    // Unticking one row clears the check-all box, but a box cleared that way must not untick the
    // rest; rows 0 and 2 keep their ticks.
    tick(1, false);
    EXPECT_FALSE(widgets().chkAllPerson->isChecked());
    EXPECT_EQ(ticks(), (QList<bool>{true, false, true})) << "the others keep their ticks";
    EXPECT_EQ(widgets().lblSta->text(), "被选中的人数：2");
    tick(0, false);
    EXPECT_EQ(widgets().lblSta->text(), "被选中的人数：1");

    // Two ticks of three are not enough; the box comes back when the last missing tick does.
    tick(0, true);
    EXPECT_FALSE(widgets().chkAllPerson->isChecked());
    tick(1, true);
    EXPECT_TRUE(widgets().chkAllPerson->isChecked()) << "ticking the last row ticks the box";
    EXPECT_EQ(ticks(), (QList<bool>{true, true, true}));
    EXPECT_EQ(widgets().lblSta->text(), "被选中的人数：3");

    // The box is ticked at this point, so a click clears it and the rows with it.
    widgets().chkAllPerson->click();
    EXPECT_EQ(ticks(), (QList<bool>{false, false, false}));
    EXPECT_EQ(widgets().lblSta->text(), "被选中的人数：0");
    tick(2, true);
    EXPECT_EQ(widgets().lblSta->text(), "被选中的人数：1");

    ASSERT_TRUE(win->list->FillPersonList());
    EXPECT_EQ(ticks(), (QList<bool>{true, true, true}));
    EXPECT_TRUE(widgets().chkAllPerson->isChecked());
    EXPECT_EQ(win->list->selectedCount(), 3);
    EXPECT_EQ(widgets().lblSta->text(), "被选中的人数：3");
}

TEST_F(PersonSelectionListTest, HeaderClicksSortAndAReloadKeepsTheOrder)
{
    tree();
    state.ListType = 3;
    open();
    win->show();
    QHeaderView *header = widgets().lvPerson->header();
    const auto clickHeader = [&](int column) {
        // Aims at the middle of the section; near its edge the press could be taken as a column
        // resize.
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    };
    const auto names = [&] {
        QStringList n;
        for (int i = 0; i < rows(); ++i)
            n << row(i)->text(0);
        return n;
    };
    const auto units = [&] {
        QStringList u;
        for (int i = 0; i < rows(); ++i)
            u << row(i)->text(12);
        return u;
    };
    EXPECT_EQ(names(), (QStringList{"戊", "丁", "丙", "乙", "甲"})) << "unsorted until a click";

    // Sorting compares the shown texts; which text comes first is the view's business.
    clickHeader(12);
    EXPECT_EQ(header->sortIndicatorSection(), 12);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    const QStringList ascending = units();
    // This is the unit column in order-number order, with a blank for the candidate without a
    // unit. Comparing against it proves that a sort happened without fixing how the texts collate.
    EXPECT_NE(ascending, (QStringList{" ", "外单位", "下下级", "下级甲", "本单位"})) << "the rows moved";

    clickHeader(12);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    // The five unit texts all differ, so the descending order must be the exact mirror of the
    // ascending one.
    QStringList reversed = ascending;
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(units(), reversed);

    clickHeader(12);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    EXPECT_EQ(units(), ascending);

    // Leaves column 12 descending, so that the ascending order on column 0 cannot simply be
    // carried over from it.
    clickHeader(12);
    ASSERT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    clickHeader(0);
    EXPECT_EQ(header->sortIndicatorSection(), 0);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder) << "another column starts ascending";
    const QStringList byName = names();
    clickHeader(0);
    QStringList byNameReversed = names();
    std::reverse(byNameReversed.begin(), byNameReversed.end());
    EXPECT_EQ(byNameReversed, byName);
    clickHeader(0);
    EXPECT_EQ(names(), byName);

    tick(0, false);
    ASSERT_TRUE(win->list->FillPersonList());
    EXPECT_EQ(names(), byName) << "a reload keeps the sort";
    EXPECT_EQ(header->sortIndicatorSection(), 0);
}

TEST_F(PersonSelectionListTest, AChosenUnitReloadsOnlyAfterTheWindowWasActivated)
{
    tree();
    state.ListType = 1;
    open();
    ASSERT_EQ(keys(), ids({1}));
    QMdiArea area;
    // The sub-window takes ownership, so win gives its pointer up and is null from here on. keys()
    // and choose() go through win and would dereference null, hence the local versions below.
    QMdiSubWindow *frame = area.addSubWindow(win.release());
    auto *host = static_cast<HostWindow *>(frame->widget());
    const auto listed = [&] {
        QStringList k;
        for (int i = 0; i < selectionWidgets(*host).lvPerson->rowCount(); ++i)
            k << selectionWidgets(*host).lvPerson->key(i);
        return k;
    };
    const auto chooseIn = [&](int index) {
        selectionWidgets(*host).cmbUnitGK->setCurrentIndex(index);
        emit selectionWidgets(*host).cmbUnitGK->activated(index);
    };

    // Entry 1 is 002, whose candidate is 4; the gate is still shut, so candidate 1 stays listed.
    chooseIn(1);
    EXPECT_EQ(listed(), ids({1})) << "no reload before the first activation";
    EXPECT_FALSE(host->list->isReady());

    // The main window's activation reaches the list too; only the workspace's counts.
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(host, &activate);
    EXPECT_FALSE(host->list->isReady());
    // A null sub-window is what the area reports when none is active; it must not open the gate
    // either.
    emit area.subWindowActivated(nullptr);
    EXPECT_FALSE(host->list->isReady());

    emit area.subWindowActivated(frame);
    EXPECT_TRUE(host->list->isReady());
    // Entry 2 is 001001, and list type 1 keeps its subordinate out, which leaves candidate 2.
    chooseIn(2);
    EXPECT_EQ(listed(), ids({2}));
    chooseIn(0);
    EXPECT_EQ(listed(), ids({1}));

    // Typing alone chooses nothing.
    selectionWidgets(*host).cmbUnitGK->setEditText("002|外单位");
    EXPECT_EQ(listed(), ids({1}));
}

TEST_F(PersonSelectionListTest, ASeparateWindowOpensTheGateOnItsOwnActivation)
{
    tree();
    open();
    choose(1);
    EXPECT_EQ(keys(), ids({1}));
    QEvent activate(QEvent::WindowActivate);
    // This window sits in no workspace that could signal its activation, so its own activation
    // event opens the gate.
    QApplication::sendEvent(win.get(), &activate);
    EXPECT_TRUE(win->list->isReady());
    choose(2);
    EXPECT_EQ(keys(), ids({2}));
}

TEST_F(PersonSelectionListTest, AFailedReloadIsShownUnderTheWindowCaptionAndReportsFalse)
{
    tree();
    open();
    // The code has 16 characters, one more than the 15-character unit codes used here, and makes
    // the reload fail.
    widgets().cmbUnitGK->setEditText("0010010010010010|太深");
    ScriptedMessages messages;
    messages.expect("");
    EXPECT_FALSE(win->list->FillPersonList());
    EXPECT_EQ(messages.only().title, "推荐书输出");
    EXPECT_EQ(messages.only().icon, platform::Icon::Critical);
}

TEST_F(PersonSelectionListTest, ARefusedTickStaysOffAndCheckAllSkipsRefusedRows)
{
    tree();
    state.ListType = 3;
    // A host that refuses 丙 and tells the user when it was the user's tick.
    QWidget host;
    PersonSelectionList::Options options;
    options.unitDropDown = false;
    options.countText = [](int n) { return QString::number(n) + "个人被选中"; };
    QList<bool> askedByUser;
    ListView *lv = nullptr;
    // lv is captured by reference because the list view exists only once the list is built; it is
    // set before rows are added, so the callback finds it when a row asks.
    options.mayTick = [&](int item, bool byUser) {
        if (lv->text(item, 0) != "丙")
            return true;
        askedByUser << byUser;
        return false;
    };
    PersonSelectionList list(state, &host, options);
    lv = selectionWidgets(host).lvPerson;
    EXPECT_EQ(selectionWidgets(host).cmbUnitGK, nullptr);
    auto rs = platform::db::query(db(), "select A00, A0101, A0115 from A01 order by A0199");
    // Fills the view directly, without load(), in order-number order, which makes 丙 row 2.
    clsFillDataToListView::FillLstvData(rs, selectionWidgets(host).lvPerson, {{"姓名", "A0101", 0, 1.5}}, "A00");
    list.tickAll();
    ASSERT_EQ(lv->rowCount(), 5);
    EXPECT_FALSE(listItemChecked(shownRow(lv, 2)));
    EXPECT_EQ(selectionWidgets(host).lblSta->text(), "4个人被选中");
    // Ticking all asks with byUser false, so a host can stay quiet there and speak up when the
    // user ticks the row.
    EXPECT_EQ(askedByUser, QList<bool>{false});

    shownRow(lv, 2)->setCheckState(0, Qt::Checked);
    EXPECT_FALSE(listItemChecked(shownRow(lv, 2)));
    // One more question, this time for the user's tick; taking the tick back does not ask again.
    EXPECT_EQ(askedByUser, (QList<bool>{false, true}));
    EXPECT_EQ(selectionWidgets(host).lblSta->text(), "4个人被选中");
}

// Listed in order numbers, a unit and its subordinates come from the order-number
// index without a sort of their own; the rows and their order stay those of the
// order numbers, codes compared without regard to case. Listed by unit first, the
// unit index still serves.
TEST_F(PersonSelectionListTest, AUnitTreeInOrderNumbersIsReadInIndexOrderWithTheSameRows)
{
    tree();
    unit("00A", "字母单位");
    unit("00A001", "字母下级");
    // Order numbers run across the units; one code stored in lower case.
    person(6, "己", "00A000000000000", 9);
    person(7, "庚", "00a001000000000", 7);
    person(8, "辛", "001001000000000", 8);
    person(9, "壬", "00A001000000000", 6);
    // Order number 0 is a real position and comes first, before 3, 4, 5 and 8 in the tree of 001.
    person(10, "癸", "001000000000000", 0);
    struct Case {
        const char *text;
        QStringList expected; // in A0199 order
    };
    const QList<Case> cases = {
        {"001|本单位", ids({10, 3, 2, 1, 8})},
        {"001001|下级甲", ids({3, 2, 8})},
        {"00A|字母单位", ids({9, 7, 6})},
        {"00a001|字母下级", ids({9, 7})},
    };
    state.ListType = 2;
    state.OrderType = 2;
    open();
    const auto plan = [&](const QString &text) {
        // Takes the list's own filter and SQL, so the plan belongs to the statement built from the
        // current state; the list and order types must be set first.
        const SqlCondition filter = PersonSelectionList::unitFilter(state, text);
        auto rs = platform::db::query(db(), "EXPLAIN QUERY PLAN " + PersonSelectionList::personListSql(state, filter),
                                      filter.values);
        QStringList details;
        for (; !rs.eof(); rs.moveNext())
            details << rs.text("detail");
        return details.join(u'\n');
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        widgets().cmbUnitGK->setEditText(c.text);
        ASSERT_TRUE(win->list->FillPersonList());
        EXPECT_EQ(keys(), c.expected);
        const QString steps = plan(c.text);
        EXPECT_TRUE(steps.contains("A01_A0199")) << steps.toStdString();
        // SQLite reports TEMP B-TREE when it has to sort the rows itself.
        EXPECT_FALSE(steps.contains("TEMP B-TREE")) << steps.toStdString();
    }

    state.OrderType = 1;
    widgets().cmbUnitGK->setEditText("001001|下级甲");
    ASSERT_TRUE(win->list->FillPersonList());
    // Candidates 2 and 8 belong to 001001 and come first, order number 4 before 8; candidate 3
    // sits one level deeper and follows, although its number is 3.
    EXPECT_EQ(keys(), ids({2, 8, 3}));
    EXPECT_TRUE(plan("001001|下级甲").contains("A01_A0115A")) << plan("001001|下级甲").toStdString();
}
