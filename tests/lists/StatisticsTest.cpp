// The statistics: counts per cell on a fixture with a known number in each, the unit
// choice under both browse options, drill-downs and their refusals, the counts by unit
// category, the drill-down list's outputs and the printed sheet.
#include "ListRows.h"
#include "SelectionWidgets.h"
#include "WindowChild.h"
#include "WindowFixture.h"

#include "PrintRecorder.h"
#include "ScriptedMessages.h"
#include "core/output/OutputObject.h"
#include "core/output/PersonSelectionList.h"
#include "core/output/ReportPrintPage.h"
#include "formats/report/ReportInstance.h"
#include "formats/report/ReportRenderer.h"
#include "lists/CountLabel.h"
#include "lists/RptDataTongji.h"
#include "lists/StatisticsEngine.h"
#include "lists/frmDataTongji.h"
#include "lists/frmPersonReQuery.h"
#include "lists/frmPersonTongji.h"
#include "platform/Events.h"
#include "platform/ModalDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPdfWriter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>

#include <algorithm>

#include <stdexcept>

using namespace quendal;
using Tab = StatisticsEngine::Tab;

namespace {

// The unit-category counts of the statistics window, in their counting order.
QVector<CountLabel *> countCells(const QWidget &window)
{
    // The position in this list is the cell number that cellDoubleClicked takes, so cell 0 is
    // Label3 and not Label1. Sorting the names would pair counts with the wrong drill-downs.
    QVector<CountLabel *> cells;
    for (const char *name : {"Label3", "Label2", "Label1", "Label4", "Label5", "Label6", "Label7"})
        cells << child<CountLabel>(window, QLatin1String(name));
    return cells;
}

// Pads the number with zeros to twelve decimal digits, so idOf(1) ends in 000000000001 and text
// order agrees with number order for the ids used here.
QString idOf(int n) { return QStringLiteral("00000000-0000-0000-0000-%1").arg(n, 12, 10, QLatin1Char('0')); }

// One candidate row. The number n yields the id, the name and the order number; a default
// QVariant() is bound as NULL, which the counts treat differently from an empty string or an
// unknown code.
struct Person {
    int n;
    // These stand in the order of the columns from A0102 to A0127 in the fixture's insert. A field
    // added or moved here needs the same change in the column list, the placeholders and the bound
    // values.
    QVariant sex, birth, education, party, sector, subject, unit, category, affiliation, honour;
};

// Ages are counted from 2024 (the fixture's clock).
const Person kPeople[] = {
    {1, "1", "1985-03-01", "310", "01", "01", "0101", "001000000000000", "1", "01", "甲"},
    {2, "2", "1984-12-31", "300", "03", "02", "0201", "001001000000000", "4", "1", ""},
    {3, "9", "1974-01-01", "210", QVariant(), QVariant(), QVariant(), "001001000000000", "2", "02", QVariant()},
    {4, QVariant(), "1964-06-01", "110", QVariant(), "14", "9901", QVariant(), QVariant(), "04", QVariant()},
    {5, "1", "1963-01-01", "410", "02", "01", "1201", "001000000000000", "5", "03", QVariant()},
    {6, "2", QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
     QVariant()},
};

// Changing a row, a unit or the order numbers moves the expected figures in many of the tests
// below, because they share this one small population.
struct StatisticsFixture : WindowFixture {
    StatisticsFixture()
    {
        insertUnit("某研究所");
        // The lower unit's level code 001001 is the start of its full code and itself begins with
        // 001. This is what lets a choice of 001 reach candidates 2 and 3 when the units beneath
        // are included.
        sql("insert into KDTB76 (DmCod,DmCpt,DmLevCod) values ('001001000000000','下属所','001001')");
        // The order number A0199 is 7 - n: candidate 1 gets 6 and candidate 6 gets 1. It runs
        // against both id and insertion order, so a list in order-number order cannot be mistaken
        // for either of those.
        for (const Person &p : kPeople)
            sql("insert into A01 (A00,A0101,A0199,A0102,A0104,A0106,A0105,A0122,A0110,A0115A,A0123,A0125,A0127) "
                "values (?,?,?,?,?,?,?,?,?,?,?,?,?)",
                {idOf(p.n), QStringLiteral("候选人%1").arg(p.n), 7 - p.n, p.sex, p.birth, p.education, p.party,
                 p.sector, p.subject, p.unit, p.category, p.affiliation, p.honour});
        state.UserUnitName = QStringLiteral("某研究所");
    }

    // The caller owns the returned window; the tests put it in a unique_ptr at once. The form is
    // loaded but nothing is counted yet, so a test can still set the unit text first.
    frmDataTongji *openStatistics()
    {
        auto *w = new frmDataTongji(state);
        w->LoadForm();
        return w;
    }
    static QStringList texts(const QVector<CountLabel *> &labels)
    {
        QStringList t;
        for (const CountLabel *l : labels)
            t << l->text();
        return t;
    }
};

QStringList numbers(std::initializer_list<int> list)
{
    QStringList t;
    for (int n : list)
        t << QString::number(n);
    return t;
}

// The names of the rows a modal list would show, and the dialog closed at once.
struct ListCapture {
    // Holds the rows of the latest list only, since the hook clears it on each call. A test must
    // compare it before the next drill-down.
    QStringList names;
    // Counts dialogs, not rows, so a refused or ignored double click can be told from a list that
    // opened empty.
    int shown = 0;
    platform::ModalHook previous;
    ListCapture()
    {
        // The hook keeps a pointer to this object, so the capture must stay where it was built and
        // must outlive the calls that open dialogs. The destructor puts the previous hook back,
        // which also covers a test that leaves early on a failed ASSERT.
        previous = platform::setModalHook([this](QDialog &d) {
            ++shown;
            names.clear();
            auto *lv = d.findChild<ListView *>(QStringLiteral("lvPerson"));
            // A dialog without lvPerson leaves the names empty instead of dereferencing null.
            for (int i = 0; lv && i < lv->rowCount(); ++i)
                names << shownRow(lv, i)->text(0);
            return 0;
        });
    }
    ~ListCapture() { platform::setModalHook(previous); }
};

} // namespace

// Candidates are placed so that neighbouring bands and codes get different people. The age bands
// show that years are subtracted: 2024 - 1984 gives 40 for the one born on the last day of 1984.
TEST_F(StatisticsFixture, EveryCellCountsItsCandidatesForTheWholeDatabase)
{
    ScriptedMessages messages;
    std::unique_ptr<frmDataTongji> w(openStatistics());
    EXPECT_EQ(child<QTabWidget>(*w, "SSTab1")->currentIndex(), 1);
    EXPECT_EQ(child<QTabWidget>(*w, "SSTab1")->tabText(1), QStringLiteral("按行业"));
    // Before any count every cell is empty.
    EXPECT_EQ(texts(w->cells(Tab::Overview)), QStringList(16, QString()));
    child<QComboBox>(*w, "CboUnit")->setEditText(QString());
    w->cmdTongji_Click();
    // total, 4 distinctions, ages 39 | 40 | 50 and 60 | 61, party, male, every code but '1',
    // education 410 | 310 | 210 | 110 (300 in no band)
    EXPECT_EQ(texts(w->cells(Tab::Overview)), numbers({6, 1, 0, 0, 0, 1, 1, 2, 1, 2, 2, 3, 1, 1, 1, 1}));
    // Codes 01 (candidates 1 and 5), 02 and 14 fill cells 0, 1 and 13. The total sits last and is
    // 4, not 6, because candidates 3 and 6 have no sector.
    EXPECT_EQ(texts(w->cells(Tab::Sector)), numbers({2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 4}));
    // Here the total comes first. Subjects 0101, 0201 and 1201 land in cells 1, 2 and 12, while
    // the last cell takes the unknown 9901 and the two NULLs, so 1 + 1 + 1 + 3 gives the full 6.
    EXPECT_EQ(texts(w->cells(Tab::Subject)), numbers({6, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 3}));
    EXPECT_TRUE(messages.shown().isEmpty());
    EXPECT_EQ(w->cells(Tab::Overview)[11]->accessibleDescription(), QStringLiteral("女"));
    // The suffix of the label's name equals its index in cells(), which ties the index used in
    // these tests to a label on the form.
    EXPECT_EQ(w->cells(Tab::Sector)[14]->objectName(), QStringLiteral("lbltjhy_14"));
}

TEST_F(StatisticsFixture, TheUnitChoiceFollowsTheBrowseOption)
{
    struct Case {
        int listType;
        QString text;
        int total;
        int sectorTotal;
    };
    // Unit 001 itself has candidates 1 and 5, both with a sector. The unit beneath has 2 and 3, of
    // whom 3 has no sector. That gives 2 and 2 for the unit alone, 4 and 3 with the units beneath,
    // and 2 and 1 for the lower unit; candidates 4 and 6 have no unit and appear only in the last
    // case.
    const Case cases[] = {
        {1, QStringLiteral("001|某研究所"), 2, 2}, // the unit's own candidates
        {2, QStringLiteral("001|某研究所"), 4, 3}, // and those of the units beneath
        {1, QStringLiteral("某研究所"), 2, 2},     // this unit's bare name
        {1, QStringLiteral("下属所"), 2, 1},       // a typed name
        {2, QStringLiteral("001001"), 2, 1},       // a typed level code
        {2, QStringLiteral("%|随便"), 0, 0},       // no wildcard
        {2, QStringLiteral("00_|随便"), 0, 0},
        {3, QStringLiteral("001|某研究所"), 6, 4}, // another option: no unit condition
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " / " + std::to_string(c.listType));
        ScriptedMessages messages;
        state.ListType = c.listType;
        std::unique_ptr<frmDataTongji> w(openStatistics());
        child<QComboBox>(*w, "CboUnit")->setEditText(c.text);
        w->cmdTongji_Click();
        EXPECT_EQ(w->cells(Tab::Overview)[0]->text(), QString::number(c.total));
        EXPECT_EQ(w->cells(Tab::Sector)[14]->text(), QString::number(c.sectorTotal));
        // The subject total equals the overview total because NULL subjects still fall in its last
        // cell; the sector total has no such cell and can be smaller.
        EXPECT_EQ(w->cells(Tab::Subject)[0]->text(), QString::number(c.total));
    }
}

TEST_F(StatisticsFixture, AnUnknownTypedUnitIsNamedAndNothingIsCounted)
{
    ScriptedMessages messages;
    messages.expect(QStringLiteral("无此单位"));
    std::unique_ptr<frmDataTongji> w(openStatistics());
    child<QComboBox>(*w, "CboUnit")->setEditText(QStringLiteral(" 无此单位 "));
    w->cmdTongji_Click();
    EXPECT_EQ(messages.only().icon, platform::Icon::Information);
    // Empty text, not zeros: the unit is resolved before any cell is written, so the window does
    // not show figures for a unit it could not find.
    EXPECT_EQ(texts(w->cells(Tab::Overview)), QStringList(16, QString()));
}

TEST_F(StatisticsFixture, AFailingCountShowsItsTextOnceAndZeros)
{
    ScriptedMessages messages;
    messages.expect(QStringLiteral("数据库操作失败。（no such table: A01"));
    std::unique_ptr<frmDataTongji> w(openStatistics());
    // The table is renamed after the window has loaded, so the failure arises in the count and not
    // while the form opens. The renamed table keeps its rows, yet the count has to end in zeros.
    sql("alter table A01 rename to A01x");
    w->cmdTongji_Click();
    // only() also carries the check that one message came out, although the count fills three tabs
    // from the same missing table.
    EXPECT_EQ(messages.only().icon, platform::Icon::None);
    EXPECT_EQ(texts(w->cells(Tab::Subject)), QStringList(14, QStringLiteral("0")));
}

TEST_F(StatisticsFixture, DrillDownsListTheCountedCandidatesAndRefuseTotals)
{
    ScriptedMessages messages;
    std::unique_ptr<frmDataTongji> w(openStatistics());
    child<QComboBox>(*w, "CboUnit")->setEditText(QString());
    w->cmdTongji_Click();
    ListCapture capture;
    auto names = [](std::initializer_list<int> ns) {
        QStringList t;
        for (int n : ns)
            t << QStringLiteral("候选人%1").arg(n);
        return t;
    };
    // Sorting takes the row order out of these comparisons; this test is about who is listed. The
    // order of a list is checked with the unit categories.
    auto sorted = [](QStringList l) {
        l.sort();
        return l;
    };
    // Candidate 3 has sex code 9, which the count takes as not '1' but the list leaves out. The
    // list is therefore shorter than the number in the cell, and this test holds that difference
    // in place.
    w->cellDoubleClicked(Tab::Overview, 11); // 女: counted 3, listed by code '2' only
    EXPECT_EQ(sorted(capture.names), names({2, 6}));
    w->cellDoubleClicked(Tab::Subject, 13); // 其他: NULL and unknown subjects
    EXPECT_EQ(sorted(capture.names), names({3, 4, 6}));
    w->cellDoubleClicked(Tab::Overview, 7); // 50--60 takes 50 and 60
    EXPECT_EQ(sorted(capture.names), names({3, 4}));
    EXPECT_EQ(capture.shown, 3);
    // A zero cell does nothing; a total is refused.
    w->cellDoubleClicked(Tab::Sector, 5);
    EXPECT_EQ(capture.shown, 3);
    // The first element names std::pair so that the braced ones after it can take its type. The
    // cells are the three totals, which is why the sector tab uses its last index, 14, and the
    // others use 0.
    for (auto [tab, cell] : {std::pair{Tab::Overview, 0}, {Tab::Sector, 14}, {Tab::Subject, 0}}) {
        messages.expect(QStringLiteral("该项不支持反查！"));
        w->cellDoubleClicked(tab, cell);
    }
    EXPECT_EQ(capture.shown, 3);
    ASSERT_EQ(messages.shown().size(), 3);
    EXPECT_EQ(messages.shown()[0].title, QStringLiteral("数据反查"));
    EXPECT_EQ(messages.shown()[0].icon, platform::Icon::Information);
}

// The count covers candidates 2 and 3. If the drill-down read the emptied box again, candidate 6,
// who has no unit but also has code 2, would join the list.
TEST_F(StatisticsFixture, DrillDownsKeepTheUnitOfTheLastCount)
{
    ScriptedMessages messages;
    state.ListType = 2;
    std::unique_ptr<frmDataTongji> w(openStatistics());
    child<QComboBox>(*w, "CboUnit")->setEditText(QStringLiteral("001001|下属所"));
    w->cmdTongji_Click();
    child<QComboBox>(*w, "CboUnit")->setEditText(QString()); // changed without counting again
    ListCapture capture;
    w->cellDoubleClicked(Tab::Overview, 11);
    EXPECT_EQ(capture.names, QStringList{QStringLiteral("候选人2")});
}

TEST_F(StatisticsFixture, AFailingDrillDownOnAnyTabIsShownAndTheWindowGoesOn)
{
    ScriptedMessages messages;
    std::unique_ptr<frmDataTongji> w(openStatistics());
    child<QComboBox>(*w, "CboUnit")->setEditText(QString());
    w->cmdTongji_Click();
    // The hook throws from the place where the list would open, so the exception travels through
    // cellDoubleClicked. It has to be caught there for the loop to reach the next tab.
    const platform::ModalHook before =
        platform::setModalHook([](QDialog &) -> int { throw std::runtime_error("列表打不开"); });
    // These cells hold 1, 2 and 1 after the count. A zero cell or a total would return before
    // opening a dialog, and the hook would never throw.
    for (auto [tab, cell] : {std::pair{Tab::Overview, 1}, {Tab::Sector, 0}, {Tab::Subject, 1}}) {
        messages.expect(QStringLiteral("列表打不开"));
        w->cellDoubleClicked(tab, cell);
    }
    // Restored before the ASSERT below, because a failed ASSERT returns from the test and would
    // leave the throwing hook in place for later tests.
    platform::setModalHook(before);
    ASSERT_EQ(messages.shown().size(), 3);
    for (const platform::MessageRequest &m : messages.shown()) {
        EXPECT_EQ(m.title, QStringLiteral("数据反查"));
        EXPECT_EQ(m.icon, platform::Icon::Critical);
    }
}

TEST_F(StatisticsFixture, UnitCategoryCountsAndDrillDownsCoverTheWholeDatabaseInOrder)
{
    ScriptedMessages messages;
    // Both browse options must give the same figures, since these counts take in candidates
    // without a unit and those of either unit alike.
    for (int listType : {1, 2}) {
        state.ListType = listType;
        std::unique_ptr<frmPersonTongji> w(new frmPersonTongji(state));
        w->LoadForm();
        EXPECT_FALSE(w->IsLoadError);
        ListCapture capture;
        // The label is still empty at this point, and a double click must treat that like a zero
        // and open nothing.
        w->cellDoubleClicked(0); // before a count: nothing
        EXPECT_EQ(capture.shown, 0);
        w->cmdTongji_Click();
        QStringList counts;
        for (CountLabel *l : countCells(*w))
            counts << l->text();
        // '2' and NULL in no category; '1' is not '01'
        EXPECT_EQ(counts, numbers({1, 1, 1, 1, 1, 1, 1}));
        EXPECT_EQ(countCells(*w)[0]->objectName(), QStringLiteral("Label3"));
        w->cellDoubleClicked(0);
        EXPECT_EQ(capture.names, QStringList{QStringLiteral("候选人1")});
    }
    // Several rows come in order-number order (A0199 runs against the ids here).
    const ReQuery q = StatisticsEngine::candidateList({QStringLiteral("A01.A0102 = '1'"), {}});
    // The statement from candidateList names no order, so code that uses it directly cannot count
    // on the order checked below.
    EXPECT_FALSE(q.sql.contains(QStringLiteral("ORDER BY")));
    // Putting all six in category 1 makes the first cell's list long enough to show an order; with
    // one row per cell, any order would pass.
    sql("update A01 set A0123 = '1'");
    std::unique_ptr<frmPersonTongji> w(new frmPersonTongji(state));
    w->cmdTongji_Click();
    EXPECT_EQ(countCells(*w)[0]->text(), QStringLiteral("6"));
    ListCapture capture;
    w->cellDoubleClicked(0);
    // Order numbers 1 to 6 belong to candidates 6 down to 1. Sorting by id or by name would give
    // the reverse.
    EXPECT_EQ(capture.names, (QStringList{"候选人6", "候选人5", "候选人4", "候选人3", "候选人2", "候选人1"}));
}

TEST_F(StatisticsFixture, AnEmptyDatabaseCountsZerosAndDrillsDownNowhere)
{
    ScriptedMessages messages;
    sql("delete from A01");
    std::unique_ptr<frmDataTongji> w(openStatistics());
    w->cmdTongji_Click();
    EXPECT_EQ(texts(w->cells(Tab::Sector)), QStringList(15, QStringLiteral("0")));
    ListCapture capture;
    // Cell 0 is a total and would normally be refused with a message. With a count of zero the
    // click is dropped first, so no message appears.
    w->cellDoubleClicked(Tab::Overview, 0);
    w->cellDoubleClicked(Tab::Sector, 3);
    EXPECT_EQ(capture.shown, 0);
    EXPECT_TRUE(messages.shown().isEmpty());
}

namespace {

// An output object that records what the list handed it.
struct RecordedOutput : OutputObject {
    // Static because the list receives the output object through a unique_ptr and the test keeps
    // no handle on it. The record outlives the object, and so the fixture has to clear it before
    // each test.
    static inline QStringList calls;
    bool preview;
    explicit RecordedOutput(bool p) : preview(p) {}
    // Joins what the list set on the object before the call, in the order class name, unit, id
    // list and mode. Returning true reports a finished output to the list.
    bool PrinterOut() override
    {
        calls << QStringLiteral("%1|%2|%3|%4").arg(ClsName(), UnitNme(), A00Lst(), preview ? "预览" : "打印");
        return true;
    }
};

// The output functions are set for the class, not for one dialog, so the fixture installs them
// before a dialog exists and removes them at the end.
struct ReQueryFixture : StatisticsFixture {
    QStringList exports;
    PrintRecorder printers{PrintRecorder::Output::Captions};
    ReQueryFixture()
    {
        RecordedOutput::calls.clear();
        // The three entries create an output, stop a running one and export a list. The stop entry
        // stays empty here because these outputs return at once; the test that closes during a run
        // supplies its own.
        frmPersonReQuery::setOutputs({[](bool preview) { return std::make_unique<RecordedOutput>(preview); },
                                      {},
                                      [this](ListView *lv, bool ticked, const QString &name) {
                                          exports
                                              << QStringLiteral("%1|%2|%3").arg(lv->objectName()).arg(ticked).arg(name);
                                      }});
    }
    // The export function holds a pointer to this fixture. The destructor's body runs before the
    // members are destroyed, so the function is gone before the list of exports it writes to.
    ~ReQueryFixture() override { frmPersonReQuery::setOutputs({}); }
};

} // namespace

TEST_F(ReQueryFixture, TheListShowsItsQueryOnceTicksAllAndHandsThemToPrintAndExport)
{
    ScriptedMessages messages;
    const ReQuery q = StatisticsEngine::unitCategoryDrillDown(3);
    // The statement keeps its placeholder and the value travels separately in ReQueryValues; both
    // must be set before LoadForm. Sex code 1 matches candidates 1 and 5, hence two rows.
    state.ReQuerySql = StatisticsEngine::candidateList({QStringLiteral("A01.A0102 = ?"), {"1"}}).sql;
    state.ReQueryValues = {QStringLiteral("1")};
    frmPersonReQuery dlg(state);
    dlg.LoadForm();
    // Putting another query into the shared state after loading must leave this dialog's two rows
    // alone, as the checks below confirm.
    state.ReQuerySql = q.sql; // read at load only
    ListView *lv = selectionWidgets(dlg).lvPerson;
    EXPECT_EQ(lv->rowCount(), 2);
    EXPECT_EQ(dlg.selectionList().selectedCount(), 2);
    EXPECT_FALSE(lv->isSortingEnabled());
    EXPECT_TRUE(child<QPushButton>(dlg, "cmdPrint")->isEnabled());
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("人员一览表"));

    child<QCheckBox>(dlg, "ChkPrintView")->setChecked(true);
    dlg.cmdPrint_Click();
    ASSERT_EQ(RecordedOutput::calls.size(), 1);
    // The empty part between the bars is the unit name, which the list does not set. The id list
    // opens with a bracket, and candidate 1's id is looked for inside it.
    EXPECT_TRUE(RecordedOutput::calls[0].startsWith(QStringLiteral("一览表输出||(")));
    EXPECT_TRUE(RecordedOutput::calls[0].contains(idOf(1)));
    EXPECT_TRUE(RecordedOutput::calls[0].endsWith(QStringLiteral("预览")));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("人员一览表"));
    dlg.cmdExportToFile_Click();
    // The 1 is the ticked flag formatted as a number: the export is told to take the ticked rows.
    EXPECT_EQ(exports, QStringList{QStringLiteral("lvPerson|1|人员一览表")});

    // Nobody ticked: both answer that nobody was chosen.
    selectionWidgets(dlg).chkAllPerson->setChecked(false);
    messages.expect(QStringLiteral("没有选择人员！")).expect(QStringLiteral("没有选择人员！"));
    dlg.cmdPrint_Click();
    dlg.cmdExportToFile_Click();
    EXPECT_EQ(messages.shown()[0].title, QStringLiteral("一览表输出"));
    EXPECT_EQ(messages.shown()[1].title, QStringLiteral("输出到文件"));
    // Still the one call from before, so the print command stopped at the message without running
    // another output.
    EXPECT_EQ(RecordedOutput::calls.size(), 1);
}

TEST_F(ReQueryFixture, AFailingQueryLeavesAnEmptyListThatStillOpens)
{
    ScriptedMessages messages;
    messages.expectDbFailure(QStringLiteral("no such table"));
    state.ReQuerySql = QStringLiteral("select * from NoSuchTable");
    state.ReQueryValues.clear();
    frmPersonReQuery dlg(state);
    // The failure is reported inside LoadForm and does not leave it as an exception, so the caller
    // can go on to open the dialog.
    dlg.LoadForm();
    EXPECT_EQ(messages.only().title, QStringLiteral("人员一览表"));
    EXPECT_EQ(messages.only().icon, platform::Icon::Critical);
    EXPECT_EQ(selectionWidgets(dlg).lvPerson->rowCount(), 0);
    EXPECT_FALSE(child<QPushButton>(dlg, "cmdPrint")->isEnabled());
    EXPECT_EQ(selectionWidgets(dlg).lblSta->text(), QStringLiteral("被选中的人数：0"));
}

TEST_F(ReQueryFixture, ClosingDuringARunStopsItAndClosesWhenItReturns)
{
    ScriptedMessages messages;
    state.ReQuerySql = StatisticsEngine::candidateList({QStringLiteral("A01.A0102 = ?"), {"1"}}).sql;
    state.ReQueryValues = {QStringLiteral("1")};
    frmPersonReQuery dlg(state);
    dlg.LoadForm();
    // The dialog must be visible first, or isVisible() would be false during the run whatever
    // close() did.
    dlg.show();
    int stops = 0;
    bool shownDuringRun = false;
    // Calls back into the test from inside PrinterOut, the moment at which the dialog's print
    // method is still on the stack. Destroying or hiding the dialog there would pull it away from
    // code that still has to return to it.
    struct ClosingOutput : OutputObject {
        std::function<void()> during;
        bool PrinterOut() override
        {
            during();
            return true;
        }
    };
    // Replaces the fixture's whole set, including the export entry. The functions refer to locals
    // of this test, so they may only run while it does; nothing calls them between its end and the
    // reset in the fixture's destructor.
    frmPersonReQuery::setOutputs({[&](bool) {
                                      auto out = std::make_unique<ClosingOutput>();
                                      // Visibility is read straight after close(), still inside
                                      // the output. True at this point and false after
                                      // cmdPrint_Click shows that the close was held back and then
                                      // carried out.
                                      out->during = [&] {
                                          dlg.close();
                                          shownDuringRun = dlg.isVisible();
                                      };
                                      return out;
                                  },
                                  [&](OutputObject &) { ++stops; },
                                  {}});
    dlg.cmdPrint_Click();
    EXPECT_TRUE(shownDuringRun) << "the list went while its output was on the stack";
    EXPECT_EQ(stops, 1) << "the close asks the output to stop after its page";
    EXPECT_FALSE(dlg.isVisible()) << "the close takes effect once the output has returned";
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("人员一览表"));
    EXPECT_TRUE(messages.shown().isEmpty());
}

namespace {

// The printer while it lives: the sheet as printed, the captions of its labels by name;
// whilePrinting runs inside each job.
struct SheetRecorder : PrintRecorder {
    // Keys are lower case, so lookups must be too. The map is not emptied between jobs: a later
    // sheet overwrites the captions of an earlier one under the same names.
    QHash<QString, QString> captions;
    // Optional; when set, it runs after the captions are taken and before the base class records
    // the job, so a test can act while the window's print call is in progress.
    std::function<void()> whilePrinting;
    SheetRecorder() : PrintRecorder(Output::Captions) {}
    bool print(const platform::PrintPage &page, const QPageLayout &layout, QString *error) override
    {
        const auto *sheet = dynamic_cast<const ReportPrintPage *>(&page);
        EXPECT_NE(sheet, nullptr) << "the sheet goes to the printer as a report page";
        // The check above does not end the function when it fails, so this guard keeps a page of
        // another type from being dereferenced.
        if (sheet) {
            EXPECT_EQ(sheet->report().page().orientation, report::ReportOrientation::Landscape);
            for (const report::ReportSection &s : sheet->report().page().sections)
                for (const report::ReportControl &c : s.controls)
                    captions.insert(c.name.toLower(), c.caption);
        }
        EXPECT_EQ(layout.orientation(), QPageLayout::Landscape) << "the job takes the sheet's orientation";
        if (whilePrinting)
            whilePrinting();
        // The base class still decides the result, so printed counts and refused jobs work as they
        // do with a plain PrintRecorder.
        return PrintRecorder::print(page, layout, error);
    }
};

} // namespace

TEST_F(StatisticsFixture, TheSheetPrintsTheCountsUnderTheirHeadingsAndTheDropDownsUnit)
{
    ScriptedMessages messages;
    state.ListType = 2;
    std::unique_ptr<frmDataTongji> w(openStatistics());
    SheetRecorder sheet;
    // Before any count: every value empty.
    EXPECT_TRUE(w->PrintStatReport());
    EXPECT_EQ(sheet.captions.value("label15"), QString());
    EXPECT_EQ(sheet.captions.value("lbldanwei"), QStringLiteral("某研究所"));

    child<QComboBox>(*w, "CboUnit")->setEditText(QStringLiteral("001|某研究所"));
    w->cmdTongji_Click();
    // Changing the unit without a new count separates two sources: the heading follows the box as
    // it is now, while the figures remain those counted for 001.
    child<QComboBox>(*w, "CboUnit")->setEditText(QStringLiteral("下属所")); // the sheet names the drop-down's text
    // The first print has already asked for a wait. Clearing it here leaves the 20000 ms below to
    // the print button alone.
    platform::resetRequestedWaits();
    w->cmdPrint_Click();
    EXPECT_EQ(platform::requestedWaitMs(), 20000);
    EXPECT_EQ(sheet.printedCount(), 2);
    EXPECT_EQ(sheet.captions.value("lblhead"), QStringLiteral("Arvesh专家候选人情况统计表"));
    EXPECT_EQ(sheet.captions.value("lbldanwei"), QStringLiteral("下属所"));
    // The table links a label on the sheet to a tab and a cell; any tab number other than 0 or 1
    // means the subject tab. The sheet's names are lowered to match the recorder's keys.
    for (const StatSheetValue &v : kStatSheetValues) {
        const auto &labels = v.tab == 0   ? w->cells(Tab::Overview)
                             : v.tab == 1 ? w->cells(Tab::Sector)
                                          : w->cells(Tab::Subject);
        EXPECT_EQ(sheet.captions.value(QString::fromLatin1(v.label).toLower()), labels[v.cell]->text()) << v.label;
    }
    // Candidates 2 and 3 have codes 2 and 9 and belong to the lower unit, so both count. Candidate
    // 6 would be the third but has no unit.
    EXPECT_EQ(sheet.captions.value("label18"), QStringLiteral("2")); // 女 under ListType 2 and "001"
    EXPECT_TRUE(messages.shown().isEmpty());
}

TEST_F(StatisticsFixture, TheSheetReadsBackFromAPdfWithValuesUnderHeadings)
{
    report::ReportInstance page(RptDataTongji());
    StatSheetCaptions captions;
    captions.unitText = QStringLiteral("001|某研究所");
    // The hundreds digit tells the tab and the rest the cell index, so a value printed under the
    // wrong heading shows up in the text as a number out of place.
    for (int i = 0; i < 16; ++i)
        captions.overview << QString::number(100 + i);
    for (int i = 0; i < 15; ++i)
        captions.sector << QString::number(200 + i);
    for (int i = 0; i < 14; ++i)
        captions.subject << QString::number(300 + i);
    fillRptDataTongji(page, captions);
    const QString path = home.file("sheet.pdf");
    {
        // The inner block destroys the writer before pdftotext starts, so the file is closed and
        // whole when the other program reads it.
        QPdfWriter pdf(path);
        // Size and orientation must be set before rendering begins, as they decide the page the
        // report is drawn on.
        pdf.setPageLayout(report::ReportRenderer::pageLayout(page.page()));
        report::ReportRenderer renderer;
        ASSERT_TRUE(renderer.render(&pdf, page));
    }
    QProcess p;
    // Needs pdftotext on the search path; if it cannot start, waitForFinished returns false and
    // the test stops. The layout option keeps values of one row on one line, and the final dash
    // sends the text to standard output.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QStringLiteral("Arvesh专家候选人情况统计表")));
    EXPECT_TRUE(text.contains(QStringLiteral("推荐单位：某研究所")) || text.contains(QStringLiteral("某研究所")));
    // The overview's values follow the printed heading order: total, party, male, female ...
    const QRegularExpression overview(QStringLiteral("100\\s+109\\s+110\\s+111\\s+101\\s+102\\s+103\\s+104\\s+"
                                                     "112\\s+113\\s+114\\s+115\\s+105\\s+106\\s+107\\s+108"));
    // The printed order differs from the cell order: total 100, then 109 to 111, the distinctions
    // 101 to 104, education 112 to 115 and the ages 105 to 108 last.
    EXPECT_TRUE(text.contains(overview)) << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("200\\s+201\\s+202.*213\\s+214"))));
    // The subject total is cell 0 but is printed at the end of its row, so 300 follows 313. The
    // dot does not match a line break, which keeps 302 to 313 on one line.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("301\\s+302.*313\\s+300"))));
    EXPECT_TRUE(text.contains(QStringLiteral("按行业")));
    EXPECT_TRUE(text.contains(QStringLiteral("按学科")));
}

// The sheet's headings as printed: each keeps off the rules of its cell and breaks between
// words ("信息与 / 电子工程", never "人文社会科 / 学"), at its own size.
TEST(StatisticsSheet, HeadingsBreakBetweenWordsInsideTheirCells)
{
    const report::ReportLayout layout = RptDataTongji();
    const report::ReportSection &detail = layout.sections.at(1);
    // The section is reached by position, so its name is checked before the label names are looked
    // up in it.
    ASSERT_EQ(detail.name, QStringLiteral("Section1"));
    // The three groups hold 16, 15 and 14 headings, the same numbers as the cells of the overview,
    // sector and subject tabs.
    QStringList headings{QStringLiteral("lblshr"), QStringLiteral("lblshz")};
    for (int n = 1; n <= 14; ++n)
        headings << QStringLiteral("Label%1").arg(n);
    for (int n = 29; n <= 43; ++n)
        headings << QStringLiteral("Label%1").arg(n);
    for (int n = 57; n <= 70; ++n)
        headings << QStringLiteral("Label%1").arg(n);
    // Exact breaks for the headings where a wrong one would split a word. Headings not listed here
    // still have to pass the checks on distance, size and complete text.
    const QHash<QString, QStringList> expected{
        {QStringLiteral("Label31"), {QStringLiteral("人文社会"), QStringLiteral("科学")}},
        {QStringLiteral("Label33"), {QStringLiteral("文化艺术")}},
        {QStringLiteral("Label36"), {QStringLiteral("信息与"), QStringLiteral("电子工程")}},
        {QStringLiteral("Label37"), {QStringLiteral("土木、"), QStringLiteral("建筑工程")}},
        {QStringLiteral("Label38"), {QStringLiteral("农业水利与"), QStringLiteral("环境工程")}},
        {QStringLiteral("Label41"), {QStringLiteral("化工、"), QStringLiteral("冶金与材料")}},
        {QStringLiteral("Label42"), {QStringLiteral("工程技术"), QStringLiteral("综合")}},
        {QStringLiteral("Label43"), {QStringLiteral("自然科学"), QStringLiteral("研究")}},
        {QStringLiteral("Label2"), {QStringLiteral("中共"), QStringLiteral("党员")}},
        {QStringLiteral("Label5"), {QStringLiteral("Oskel"), QStringLiteral("人数")}},
        {QStringLiteral("Label7"), {QStringLiteral("人才工程"), QStringLiteral("人数")}},
    };

    QTemporaryDir dir;
    // Nothing is drawn on this device. It supplies the font metrics for breaking lines, so the
    // result holds for a PDF page and not for the screen.
    QPdfWriter device(dir.filePath(QStringLiteral("sheet.pdf")));
    report::ReportRenderer renderer;
    constexpr int margin = 45; // twips between a heading and the rules of its cell
    for (const QString &name : headings) {
        SCOPED_TRACE(name.toStdString());
        const auto it = std::find_if(detail.controls.begin(), detail.controls.end(),
                                     [&](const report::ReportControl &c) { return c.name == name; });
        ASSERT_NE(it, detail.controls.end());
        const QRect rect = it->rect;
        // The rules that bound it: the nearest ones beside, above and under its middle.
        int left = -1, right = 1 << 20, top = -1, bottom = 1 << 20;
        for (const report::ReportControl &rule : detail.controls) {
            if (rule.kind != report::ReportControlKind::Box)
                continue;
            const QRect r = rule.rect;
            // A box taller than wide is a vertical rule, and it counts only if it crosses the
            // heading's middle height. Rules of other rows are thereby left out, and a square box
            // matches neither branch.
            if (r.width() < r.height() && r.top() <= rect.center().y() && r.bottom() >= rect.center().y()) {
                if (r.center().x() <= rect.center().x())
                    left = std::max(left, r.right());
                else
                    right = std::min(right, r.left());
            } else if (r.width() > r.height() && r.left() <= rect.center().x() && r.right() >= rect.center().x()) {
                if (r.center().y() <= rect.center().y())
                    top = std::max(top, r.bottom());
                else
                    bottom = std::min(bottom, r.top());
            }
        }
        EXPECT_GE(rect.left() - left, margin);
        EXPECT_GE(right - rect.right(), margin);
        // Above and below, 15 twips are enough, a third of the margin asked for at the sides.
        EXPECT_GE(rect.top() - top, 15);
        EXPECT_GE(bottom - rect.bottom(), 15);

        const report::ReportRenderer::LabelText text = renderer.labelText(*it, &device);
        EXPECT_FALSE(text.cut);
        // A smaller size would mean that the renderer shrank the text to make it fit, which would
        // leave the headings of one row uneven.
        EXPECT_EQ(text.pointSize, 9) << text.lines.join(u'|').toStdString();
        // Captions carry zero-width spaces where a break is allowed. They are removed before
        // comparing, so the joined lines must hold the caption's visible characters with none lost
        // or repeated.
        EXPECT_EQ(text.lines.join(QString()), QString(it->caption).remove(QChar(0x200b)));
        if (expected.contains(name)) {
            EXPECT_EQ(text.lines, expected.value(name));
        }
    }
}

TEST_F(StatisticsFixture, WithoutAPrinterTheSheetReportsTheError)
{
    ScriptedMessages messages;
    messages.expect(QStringLiteral("创建报表对象时出错！"));
    std::unique_ptr<frmDataTongji> w(openStatistics());
    PrintRecorder printers(PrintRecorder::Output::Captions);
    // No printer is a different case from a refused job: here not even a page is produced, as the
    // page count of 0 shows.
    printers.setHasPrinter(false);
    EXPECT_FALSE(w->PrintStatReport());
    EXPECT_EQ(printers.pageCount(), 0);
    EXPECT_TRUE(messages.only().text.startsWith(QStringLiteral("创建报表对象时出错！")));
    EXPECT_EQ(messages.only().title, QStringLiteral("打印报表出错"));
    EXPECT_EQ(messages.only().icon, platform::Icon::Information);
}

TEST_F(StatisticsFixture, ASheetThatFailsToPrintSaysWhyAndKeepsTheLibrarysWordsInTheDetails)
{
    ScriptedMessages messages;
    // The expected text is the opening of the message; the full wording with its reason is
    // compared further down.
    messages.expect(QStringLiteral("创建报表对象时出错！"));
    std::unique_ptr<frmDataTongji> w(openStatistics());
    PrintRecorder printers(PrintRecorder::Output::Captions);
    // Refuses the first job with the raw text of a full disk. The window has to recognise it and
    // put a readable reason in the message, while the raw text goes unchanged into the details.
    printers.setRefusedJob(1, QStringLiteral("spool: No space left on device"));
    EXPECT_FALSE(w->PrintStatReport());
    EXPECT_EQ(printers.printedCount(), 0);
    EXPECT_EQ(messages.only().text,
              QStringLiteral("创建报表对象时出错！磁盘已满，数据没有写入。请腾出磁盘空间后再试。"));
    EXPECT_EQ(messages.only().details, QStringLiteral("spool: No space left on device"));
    EXPECT_EQ(messages.only().title, QStringLiteral("打印报表出错"));
    EXPECT_EQ(messages.only().icon, platform::Icon::Information);
}

TEST_F(StatisticsFixture, ClosingDuringTheSheetsPrintClosesTheWindowWhenItReturns)
{
    ScriptedMessages messages;
    std::unique_ptr<frmDataTongji> w(openStatistics());
    // Shown so that the visibility read during printing means something; an unshown window would
    // report false in any case.
    w->show();
    bool shownWhilePrinting = false;
    SheetRecorder sheet;
    // Closes the window from inside its own print job and reads its state before returning. The
    // window may disappear only after PrintStatReport has finished with it, including the wait
    // that follows the job.
    sheet.whilePrinting = [&] {
        w->close();
        shownWhilePrinting = w->isVisible();
    };
    platform::resetRequestedWaits();
    // The result stays true: a close asked for during printing does not turn a printed sheet into
    // a failure.
    EXPECT_TRUE(w->PrintStatReport());
    EXPECT_TRUE(shownWhilePrinting) << "the window went while the sheet was on the stack";
    EXPECT_GT(platform::requestedWaitMs(), 0) << "the wait after the sheet still ran";
    EXPECT_FALSE(w->isVisible()) << "the close takes effect once the print has returned";
    EXPECT_TRUE(messages.shown().isEmpty());
}
