// The review windows: what the list shows per candidate (age, counts, trainees, captions),
// who is listed for a unit or a group and in which order, the ticks after loading, the
// selector's gate, the sort rule of the first column and the export button's checks.
#include "GeneratedDatabase.h"
#include "ListRows.h"
#include "SelectionWidgets.h"
#include "tests/lists/ReviewFixture.h"

#include "core/common/ModTreeViewOrListView.h"
#include "core/output/PersonSelectionList.h"
#include "lists/frmPingShen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace quendal;

namespace {

// The window's one drop-down: the unit or the group it lists.
QComboBox *selectorOf(const QWidget &window)
{
    // A wrong count is reported but does not stop the test; value(0) then gives null for an empty
    // list instead of reading past its end.
    const QList<QComboBox *> found = window.findChildren<QComboBox *>();
    EXPECT_EQ(found.size(), 1);
    return found.value(0);
}

} // namespace
using namespace reviewfixture;
using Mode = ReviewTableWindow::Mode;

namespace {

// The order is the column order that the tests index into: 0 code, 1 name, 3 age, 6 to 9 the
// counts, 10 trainees, 11 deeds. The comprehensive window adds the group as column 12.
const QStringList kHeadings = {"入选代码", "姓名",     "工作单位", "年龄", "政治面目", "技术职务",
                               "专利",     "专业获奖", "专业成果", "论著", "培养人才", "Tervane事迹"};

struct ReviewListTest : ReviewTest {
    // Three candidates of this unit; the first with every set, the second with no set
    // rows and an A13 row lacking one number, the third without birth date or code.
    void threeCandidates()
    {
        addUnit("001", "本单位");
        // The blanks around the A0115 text are deliberate: the list is expected to show the name
        // without them.
        addCandidate(1, {{"A0101", "张三"},
                         {"A0137", "B02"},
                         {"A0115", "  某研究所  "},
                         {"A0104", "1980-06-01"},
                         {"A0105", "01"},
                         {"A0112", "011"},
                         {"A0122", "01"},
                         {"A0115A", "001000000000000"}});
        addCandidate(2, {{"A0101", "李四"},
                         {"A0137", "A01"},
                         {"A0104", "1990-12-31"},
                         {"A0122", "02"},
                         {"A0115A", "001000000000000"}});
        addCandidate(3, {{"A0101", "王五"}, {"A0115A", "001000000000000"}});
        // The sets get different sizes, 2, 1 and 3, and one set stays without rows, so the
        // expected counts 2, 0, 1, 3 would reveal two swapped columns.
        for (int i = 1; i <= 2; ++i)
            insert("A21", {{"A00", candidateId(1)}, {"A2199", i}, {"A2101", QStringLiteral("专利%1").arg(i)}});
        insert("A08", {{"A00", candidateId(1)}, {"A0899", 1}, {"A0801", "成果"}});
        for (int i = 1; i <= 3; ++i)
            insert("A10", {{"A00", candidateId(1)}, {"A1099", i}, {"A1001", QStringLiteral("论著%1").arg(i)}});
        // The trainees are the sum 1 + 2 + 3 + 4 = 10. The second candidate's row below has no
        // A1303, and its cell is expected blank, not the partial sum 7.
        insert("A13", {{"A00", candidateId(1)}, {"A1301", 1}, {"A1302", 2}, {"A1303", 3}, {"A1304", 4}});
        insert("A13", {{"A00", candidateId(2)}, {"A1301", 1}, {"A1302", 2}, {"A1304", 4}});
        insert("B01", {{"A00", candidateId(1)}, {"B0102", "  事迹正文  "}});
    }
    QComboBox *selector() const { return selectorOf(*win); }
    SelectionWidgets listUi() const { return selectionWidgets(*win); }
    void clickHeader(int column)
    {
        // Mouse events of a header arrive at its viewport, so the point is in viewport
        // coordinates, which take horizontal scrolling into account. The middle of the section
        // keeps clear of the edges, where a press would begin a resize.
        QHeaderView *header = list()->header();
        const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
        const QPoint at(x, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }
};

} // namespace

TEST_F(ReviewListTest, EachCandidateShowsAgeCountsTraineesAndCaptions)
{
    threeCandidates();
    open(Mode::Comprehensive);
    ASSERT_EQ(list()->rowCount(), 3);
    // The year of 2024 less the year of birth, whatever the day; the counts of the four
    // sets, 0 without rows; the trainees empty when a number or the row is missing.
    EXPECT_EQ(rowTexts(0), (QStringList{"B02", "张三", "某研究所", "44", "中国共产党党员", "教授", "2", "0", "1", "3",
                                        "10", "事迹正文", "人文社会科学"}));
    // 2024 - 1990 = 34, although by the fixed date in May the birthday on 31 December is still to
    // come. Missing texts appear as one blank, while a missing selection code, as in the next row,
    // is an empty string.
    EXPECT_EQ(rowTexts(1), (QStringList{"A01", "李四", " ", "34", " ", " ", "0", "0", "0", "0", " ", " ", "教育"}));
    // Without a selection code the candidate is still listed, with an empty first cell.
    EXPECT_EQ(rowTexts(2), (QStringList{"", "王五", " ", " ", " ", " ", "0", "0", "0", "0", " ", " ", " "}));
    // The row also carries the candidate's A00 as its key, which ties the row to the person
    // independently of the texts shown.
    EXPECT_EQ(listItemKey(shownRow(list(), 0)), candidateId(1));
}

TEST_F(ReviewListTest, TheWindowsCarryTheirControlsCaptionsAndColumns)
{
    struct Case {
        Mode mode;
        const char *objectName, *caption, *selector, *label;
        QStringList headings;
    };
    const QList<Case> cases = {
        {Mode::Comprehensive, "frmPingShen", "综合评审表输出", "cmbUnitGK", "报送单位：",
         kHeadings + QStringList{"分组"}},
        {Mode::Group, "frmFenZuPS", "分组评审表输出", "cmbFenZu", "分组：", kHeadings},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.objectName);
        // Each open() deletes the window of the pass before, so the reference is taken anew here
        // and must not outlive the pass.
        ReviewTableWindow &w = open(c.mode);
        EXPECT_EQ(w.objectName(), c.objectName);
        EXPECT_EQ(w.windowTitle(), c.caption);
        EXPECT_EQ(selectorOf(w)->objectName(), c.selector);
        EXPECT_EQ(child<QLabel>(w, "lblDataDesc")->text(), c.label);
        EXPECT_EQ(child<QPushButton>(w, "cmdExportToFile")->text(), "输出到 EXCEL");
        EXPECT_EQ(child<QPushButton>(w, "cmdExit")->text(), "返回(&X)");
        EXPECT_EQ(listUi().chkAllPerson->text(), "全部人员");
        QStringList headings;
        for (int i = 0; i < list()->columnCount(); ++i)
            headings << list()->caption(i);
        EXPECT_EQ(headings, c.headings);
    }
}

TEST_F(ReviewListTest, TheUnitListsItsCandidatesByTheListType)
{
    // The three units stand for the three relations that matter: the user's own unit, one below it
    // (its level code 001002 begins with 001) and an unrelated one.
    addUnit("001", "本单位");
    addUnit("001002", "下属单位");
    addUnit("003", "别的单位");
    addCandidate(1, {{"A0101", "本"}, {"A0115A", "001000000000000"}});
    addCandidate(2, {{"A0101", "下"}, {"A0115A", "001002000000000"}});
    addCandidate(3, {{"A0101", "别"}, {"A0115A", "003000000000000"}});
    struct Case {
        int listType;
        QStringList names;
    };
    // Type 1 lists the chosen unit alone, type 2 adds the units below it, and type 3 lists
    // everyone whatever the unit.
    for (const Case &c : {Case{1, {"本"}}, Case{2, {"本", "下"}}, Case{3, {"本", "下", "别"}}}) {
        SCOPED_TRACE(c.listType);
        state.ListType = c.listType;
        open(Mode::Comprehensive);
        // The list type changes who is listed, not the unit chosen: the selector shows the same
        // entry in all three passes.
        EXPECT_EQ(selector()->currentText(), "001|本单位");
        EXPECT_EQ(column(1), c.names);
    }
}

TEST_F(ReviewListTest, TheGroupListsItsCandidatesAndKeepsItsCaption)
{
    // The group's code is matched as it is: a blank after it would find no one.
    addCandidate(1, {{"A0101", "甲"}, {"A0122", "01"}});
    addCandidate(2, {{"A0101", "乙"}, {"A0122", "02"}});
    addCandidate(3, {{"A0101", "丙"}, {"A0122", "01"}});
    // A candidate without a group code must turn up under neither group.
    addCandidate(4, {{"A0101", "丁"}});
    ReviewTableWindow &w = open(Mode::Group);
    EXPECT_EQ(selector()->currentText(), "01|人文社会科学");
    EXPECT_EQ(column(1), (QStringList{"甲", "丙"}));
    EXPECT_EQ(w.groupCaption(), "人文社会科学");

    // setCurrentIndex() does not emit activated(), which Qt reserves for a choice by the user. The
    // test therefore emits it itself to set off the reload.
    selector()->setCurrentIndex(1);
    emit selector()->activated(1);
    EXPECT_EQ(column(1), (QStringList{"乙"}));
    EXPECT_EQ(w.groupCaption(), "教育");
}

TEST_F(ReviewListTest, WithoutGroupsTheSelectorIsEmptyAndEveryoneIsListed)
{
    // With no group to choose, the list is not filtered at all: both the candidate with a group
    // code and the one without appear.
    sql("DELETE FROM KDTB34");
    addCandidate(1, {{"A0101", "甲"}, {"A0122", "01"}});
    addCandidate(2, {{"A0101", "乙"}});
    ReviewTableWindow &w = open(Mode::Group);
    EXPECT_EQ(selector()->count(), 0);
    EXPECT_EQ(selector()->currentText(), "");
    EXPECT_EQ(w.groupCaption(), "");
    EXPECT_EQ(column(1), (QStringList{"甲", "乙"}));
}

TEST_F(ReviewListTest, TheOrderIsBySelectionCodeOnlyWithOrderTypeOne)
{
    // The codes run C, A, B against the candidates' numbers, so the order by code (乙, 丙, 甲) and
    // the order by number (甲, 乙, 丙) cannot be confused.
    addCandidate(1, {{"A0101", "甲"}, {"A0137", "C"}});
    addCandidate(2, {{"A0101", "乙"}, {"A0137", "A"}});
    addCandidate(3, {{"A0101", "丙"}, {"A0137", "B"}});
    state.ListType = 3;
    state.OrderType = 1;
    open(Mode::Comprehensive);
    EXPECT_EQ(column(1), (QStringList{"乙", "丙", "甲"}));
    state.OrderType = 2;
    open(Mode::Comprehensive);
    EXPECT_EQ(column(1), (QStringList{"甲", "乙", "丙"}));
}

TEST_F(ReviewListTest, AfterLoadingEveryRowIsTickedAndCounted)
{
    threeCandidates();
    open(Mode::Comprehensive);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(listItemChecked(shownRow(list(), i)));
    EXPECT_TRUE(listUi().chkAllPerson->isChecked());
    EXPECT_EQ(listUi().lblSta->text(), "被选中的人数：3");
    // Clearing one tick must reach both summaries at once: the count falls from 3 to 2 and the box
    // for all persons goes off.
    tick(1, false);
    EXPECT_FALSE(listUi().chkAllPerson->isChecked());
    EXPECT_EQ(listUi().lblSta->text(), "被选中的人数：2");
}

TEST_F(ReviewListTest, TheSelectorReloadsOnlyAfterActivation)
{
    addCandidate(1, {{"A0101", "甲"}, {"A0122", "01"}});
    addCandidate(2, {{"A0101", "乙"}, {"A0122", "02"}});
    // load() leaves out the Form_Activate() that open() calls, so the window is filled but its
    // selector is not yet live.
    load(Mode::Group);
    selector()->setCurrentIndex(1);
    emit selector()->activated(1);
    EXPECT_EQ(column(1), (QStringList{"甲"})) << "a choice before the activation reloads nothing";

    // The selector still stands at index 1 from the ignored choice, so after the activation the
    // signal alone is enough to load the second group.
    win->selectionList().Form_Activate();
    emit selector()->activated(1);
    EXPECT_EQ(column(1), (QStringList{"乙"}));
}

TEST_F(ReviewListTest, KeysChooseNothingInTheSelector)
{
    addCandidate(1, {{"A0101", "甲"}, {"A0122", "01"}});
    open(Mode::Group);
    selector()->setFocus();
    // More than one group is on offer, so Down or End would leave index 0 if the selector let keys
    // through.
    QTest::keyClick(selector(), Qt::Key_Down);
    QTest::keyClick(selector(), Qt::Key_End);
    QTest::keyClick(selector(), Qt::Key_8);
    EXPECT_EQ(selector()->currentIndex(), 0);
    EXPECT_EQ(column(1), (QStringList{"甲"}));
}

TEST_F(ReviewListTest, TheFirstColumnCountsAsSortedAscendingBeforeAnySort)
{
    // The codes B, C, A are in neither ascending nor descending order, so the query's order can be
    // told from both sorts.
    addCandidate(1, {{"A0101", "甲"}, {"A0137", "B"}});
    addCandidate(2, {{"A0101", "乙"}, {"A0137", "C"}});
    addCandidate(3, {{"A0101", "丙"}, {"A0137", "A"}});
    state.ListType = 3;
    open(Mode::Comprehensive);
    EXPECT_EQ(column(0), (QStringList{"B", "C", "A"})) << "the rows start in the query's order";

    // As the column already counts as ascending, the first click flips it to descending even
    // though the rows were never sorted.
    clickHeader(0);
    EXPECT_EQ(column(0), (QStringList{"C", "B", "A"})) << "the first click on column 1 sorts descending";
    clickHeader(0);
    EXPECT_EQ(column(0), (QStringList{"A", "B", "C"}));
    // The code points are 丙 U+4E19, 乙 U+4E59 and 甲 U+7532; an order by pinyin would put 甲 before
    // 乙.
    clickHeader(1);
    EXPECT_EQ(column(1), (QStringList{"丙", "乙", "甲"})); // by code point
    EXPECT_EQ(list()->header()->sortIndicatorSection(), 1);
    EXPECT_EQ(list()->header()->sortIndicatorOrder(), Qt::AscendingOrder) << "another column starts ascending";

    // A reload keeps the order chosen.
    clickHeader(0);
    // Coming back from another column, the first click starts ascending again, so it takes this
    // second one to reach descending.
    clickHeader(0);
    ASSERT_EQ(list()->header()->sortIndicatorOrder(), Qt::DescendingOrder);
    // A reload that forgot the sort would bring back the query's order B, C, A.
    win->FillReviewList();
    EXPECT_EQ(column(0), (QStringList{"C", "B", "A"}));
}

TEST_F(ReviewListTest, TheExportButtonWantsATickedRow)
{
    // No unit is added here, so the comprehensive window finds the candidate only through list
    // type 3. The group window finds it through group code 01.
    state.ListType = 3;
    addCandidate(1, {{"A0101", "甲"}, {"A0122", "01"}});
    struct Case {
        Mode mode;
        QString title;
    };
    for (const Case &c : {Case{Mode::Comprehensive, "输出到Excel文件"}, Case{Mode::Group, "分组评审输出到Excel文件"}}) {
        open(c.mode);
        ASSERT_EQ(list()->rowCount(), 1);
        int exports = 0;
        // Each pass has a new window and so needs its own exporter. The lambda holds a reference
        // to this pass's counter, so the button must not be clicked after the pass ends.
        win->setExporter([&](const ReviewTableWindow &) { ++exports; });
        tick(0, false);
        // The box appears during the click, so its expected text has to be scripted beforehand.
        boxes.expect("没有选择人员！");
        child<QPushButton>(*win, "cmdExportToFile")->click();
        EXPECT_EQ(boxes.shown().last().title, c.title);
        EXPECT_EQ(boxes.shown().last().icon, platform::Icon::Information);
        EXPECT_EQ(exports, 0);

        tick(0, true);
        child<QPushButton>(*win, "cmdExportToFile")->click();
        EXPECT_EQ(exports, 1);
    }
    // The counting exporter writes nothing, so a file here would mean that the window had exported
    // by itself.
    EXPECT_TRUE(documents().isEmpty());
}

TEST_F(ReviewListTest, AFailedReloadIsShownUnderTheWindowCaption)
{
    addCandidate(1, {{"A0101", "甲"}});
    open(Mode::Group);
    // The table disappears only after open(), so the first filling succeeds and just the reload
    // fails. FillReviewList() reports that by returning false as well as by the box.
    sql("ALTER TABLE A13 RENAME TO A13_gone");
    boxes.expectDbFailure("A13");
    EXPECT_FALSE(win->FillReviewList());
    EXPECT_EQ(boxes.only().title, "分组评审表输出");
    EXPECT_EQ(boxes.only().icon, platform::Icon::Critical);
}

TEST_F(ReviewListTest, TheMainWindowOpensTheTableAsASeparateWindow)
{
    addCandidate(1, {{"A0101", "甲"}});
    FrmMain *w = makeMain();
    // The factory has to be in place before the menu entry is opened, as it supplies the window
    // for that name.
    w->setWindowFactory("MnuPingShenBiao", makeWindow<frmPingShen>());
    w->openFeatureWindow("MnuPingShenBiao");
    QPointer<frmPingShen> opened;
    // The test is given no pointer to the new window, so it looks among the top-level widgets; a
    // window embedded in the main one would not be found there.
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *found = qobject_cast<frmPingShen *>(top))
            opened = found;
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(opened->isWindow());
    EXPECT_TRUE(opened->isVisible());
    EXPECT_FALSE(w->menuItem("MnuPingShenBiao")->isEnabled());
    child<QPushButton>(*opened, "cmdExit")->click();
    // The pending deletion has to run before the QPointer can turn null. The menu entry, disabled
    // while the window was open, is then enabled again.
    flushDeletes();
    EXPECT_EQ(opened, nullptr);
    EXPECT_TRUE(w->menuItem("MnuPingShenBiao")->isEnabled());
}

// Deeds in many short paragraphs made every row as tall as the first one's text:
// with 80 paragraphs first, no name and no tick box was to be seen.
TEST_F(ReviewListTest, WithRealTextsTheWindowsShowTenCandidatesAtATimeEachOnOneLine)
{
    generated::replaceDatabase(state.DbConnName, home.dbPath(), 40, 36, generated::realTexts());
    const QString deeds = generated::deeds(80);
    // 80 paragraphs joined by line breaks hold 79 of them; this makes sure the text really is the
    // long one before the row heights are judged.
    ASSERT_EQ(deeds.count("\r\n"), 79);
    // The long text goes to the candidate with the lowest A0199, who is expected in the first row,
    // where it would do the most harm to the heights.
    sql("update B01 set B0102 = ? where A00 = (select A00 from A01 order by A0199 limit 1)", {deeds});
    // Everyone in this installation's unit tree and in the first group.
    state.ListType = 2;
    // Everyone moves into the group with the lowest code, so the group window lists all 40 just as
    // the comprehensive one does.
    sql("update A01 set A0122 = (select min(dmcod) from KDTB34)");
    for (const Mode mode : {Mode::Comprehensive, Mode::Group}) {
        SCOPED_TRACE(int(mode));
        ReviewTableWindow &w = open(mode);
        // The rectangles measured below depend on the final layout, so the window must be on
        // screen first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        ASSERT_EQ(list()->rowCount(), 40);
        EXPECT_EQ(listUi().lblSta->text(), "被选中的人数：40");
        // The cell keeps the whole text with its line breaks; only the height of the row is
        // limited.
        EXPECT_EQ(list()->text(0, 11), deeds) << "the first row holds the long deeds";
        const int line = list()->fontMetrics().lineSpacing();
        const QRect viewport = list()->viewport()->rect();
        int shown = 0;
        for (int row = 0; row < list()->rowCount(); ++row) {
            SCOPED_TRACE(row);
            const QRect tick = list()->visualRect(list()->model()->index(row, 0));
            const QRect name = list()->visualRect(list()->model()->index(row, 1));
            // Less than two line spacings leaves room for one line of text and some padding. The
            // check comes before the skip, so it also covers rows that are scrolled out of view.
            EXPECT_LT(tick.height(), 2 * line);
            // Rows cut off by the edge of the viewport are left out, so only those fully on screen
            // are counted.
            if (!viewport.contains(tick))
                continue;
            ++shown;
            // The tick box and the name of every row on screen are there to be seen.
            EXPECT_TRUE(viewport.contains(name));
            EXPECT_FALSE(list()->text(row, 1).trimmed().isEmpty());
            EXPECT_EQ(shownRow(list(), row)->checkState(0), Qt::Checked);
        }
        // Without this minimum, a viewport in which no row fits would pass, as the checks after
        // the skip would never run.
        EXPECT_GE(shown, 10);
    }
}
