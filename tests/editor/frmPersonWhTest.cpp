/*
 * Drives the editor window through its menu, toolbar and keyboard, then compares what it shows,
 * what the tables hold and which message boxes came up. A test scripts the boxes before it acts,
 * because the answer must be ready when the question is asked. The open panel's WhInfo carries the
 * record number and the changed mark, and an action may replace the panel, so tests fetch it anew
 * with panel(*w) afterwards. The failSaves and throwOnSave switches make a save fail, and the
 * saves counter shows whether one was attempted.
 */
#include "editor/panels/BuiltInPanels.h"
#include "tests/editor/EditorWindowFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QStyle>
#include <QTest>
#include <QToolButton>

#include <functional>

using namespace dossora;
using namespace editortest;
namespace db = platform::db;
using platform::Answer;

namespace {

// Title of the window and of the boxes it raises itself. Two boxes in these tests differ: the save
// question asked by Add carries the application title, and a refused leave-check has a title of
// its own.
const QString kCaption = QStringLiteral("人员维护");

// The toolbar with all three flags set, as it stands on a stored record that can be followed by
// others; the label tells adding from modifying.
ToolbarState on(const QString &label) { return {true, true, true, label}; }
const QString kAdd = QStringLiteral("当前操作：增加");
const QString kMod = QStringLiteral("当前操作：修改");

} // namespace

// ---- loading ----------------------------------------------------------------

TEST_F(EditorWindowTest, NewCandidateOpensAnEmptyBasicRecordUnderAFreshlyDrawnId)
{
    ScriptedMessages boxes;
    // The id handed in is malformed on purpose. For operation 0 the window must draw its own, so
    // the well-formed id found below cannot have come from the caller.
    auto w = open(0, QStringLiteral("not-an-id"));

    EXPECT_EQ(w->windowTitle(), kCaption);
    QTreeWidgetItem *group = menu(*w)->topLevelItem(0);
    EXPECT_EQ(group->text(0), "信息集");
    // SQLite's LIKE ignores the case of ASCII letters, so 'a%' finds the sets named A01, A02 and
    // so on. The B sets are left out; the one that suits the candidate kind is the extra item at
    // the end of the menu.
    const int sets = count("select count(*) from S_InfoTable where TblName like 'a%'");
    EXPECT_EQ(w->InfoSetCount(), sets);
    ASSERT_EQ(group->childCount(), sets + 1);
    EXPECT_EQ(group->child(0)->data(0, Qt::UserRole).toString(), "A01");
    EXPECT_EQ(group->child(0)->text(0), "基本信息");
    EXPECT_EQ(group->child(sets)->data(0, Qt::UserRole).toString(), "B01");
    EXPECT_EQ(group->child(sets)->text(0), "单位推荐情况");

    ASSERT_NE(panel(*w), nullptr);
    EXPECT_EQ(panel(*w)->objectName(), "ctrlUserA01");
    EXPECT_TRUE(platform::isCandidateId(w->personID));
    EXPECT_EQ(panel(*w)->WhInfo.personID(), w->personID);
    EXPECT_EQ(w->DealType(), 0);
    EXPECT_EQ(state(*w), (ToolbarState{false, false, true, kAdd}));
    EXPECT_EQ(field(*w, "A01_A0101_v")->text(), "");
    EXPECT_EQ(w->findChild<QLabel *>("labPersonName")->text(), "");
    // Menu positions count from one: A01 is child 0 of the group and item 1 here.
    EXPECT_EQ(w->CurMenuItem(), 1);
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST_F(EditorWindowTest, TheSetMenuIsWideEnoughForEverySetNameWhole)
{
    ScriptedMessages boxes;
    auto w = open(0);
    w->show();
    // Item rectangles and the viewport width are settled once the window has been laid out, so
    // measuring earlier would compare against provisional sizes.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    QTreeWidget *sets = menu(*w);
    const QFontMetrics metrics(sets->font());
    // The view keeps a focus margin on both sides of an item's text and elides what is wider.
    const int margins = 2 * (sets->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, sets) + 1);
    QTreeWidgetItem *group = sets->topLevelItem(0);
    // Guards against a menu that was not filled, for which the loop below would check nothing and
    // pass.
    ASSERT_GT(group->childCount(), 10);
    for (int i = 0; i < group->childCount(); ++i) {
        QTreeWidgetItem *item = group->child(i);
        const QRect shown = sets->visualItemRect(item);
        // A name fits when its text plus the margins is no wider than its item. With a style
        // margin of 2 the allowance is 2 * (2 + 1) = 6 pixels, so a name 100 pixels wide needs
        // 106. The next check makes sure that the item itself is not cut off by the viewport.
        EXPECT_LE(metrics.horizontalAdvance(item->text(0)) + margins, shown.width()) << item->text(0).toStdString();
        EXPECT_LE(shown.right(), sets->viewport()->width()) << item->text(0).toStdString();
    }
    // Never narrower than designed.
    EXPECT_GE(w->findChild<QFrame *>("frmVMenu")->width(), 2115 / 15);
}

TEST_F(EditorWindowTest, StoredCandidateOpensWithItsNameAndBasicRecord)
{
    addCandidate(conn, kPerson, "张三");
    ScriptedMessages boxes;
    auto w = open(3, kPerson);

    EXPECT_EQ(w->personID, kPerson);
    EXPECT_EQ(w->DealType(), 3);
    EXPECT_EQ(w->findChild<QLabel *>("labPersonName")->text(), "张三");
    EXPECT_EQ(field(*w, "A01_A0101_v")->text(), "张三");
    EXPECT_EQ(state(*w), on(kMod));
    // Filling the fields from the table changes their text, but that must not count as an edit, or
    // leaving an untouched record would ask to save it.
    EXPECT_FALSE(panel(*w)->WhInfo.IsChange());
}

TEST_F(EditorWindowTest, RecommendationItemFollowsTheCandidateKind)
{
    // Kinds 1 to 3 each bring one recommendation set. The values on both sides of that range, 0
    // and 4, must add no item instead of falling back to some default.
    const struct {
        qint16 kind;
        QString key, caption;
    } cases[] = {
        {1, "B01", "单位推荐情况"}, {2, "B02", "个人自荐情况"}, {3, "B03", "获奖者推荐情况"}, {0, "", ""}, {4, "", ""}};
    const int sets = count("select count(*) from S_InfoTable where TblName like 'a%'");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        auto w = open(0, QString(), c.kind);
        QTreeWidgetItem *group = menu(*w)->topLevelItem(0);
        if (c.key.isEmpty()) {
            EXPECT_EQ(group->childCount(), sets);
        } else {
            ASSERT_EQ(group->childCount(), sets + 1);
            EXPECT_EQ(group->child(sets)->data(0, Qt::UserRole).toString(), c.key);
            EXPECT_EQ(group->child(sets)->text(0), c.caption);
        }
    }
}

TEST_F(EditorWindowTest, CandidateToMaintainNotStoredExactlyOnceFailsTheLoadAfterItsMessage)
{
    ScriptedMessages boxes;
    boxes.expect("无法维护此人信息。可能不存在此人Id号或Id号重复。");
    // The window is built by hand because load() is expected to throw, and the test still needs
    // the window afterwards. No candidate was stored, so the id is found zero times.
    auto w = std::make_unique<frmPersonWh>();
    w->WhConn = conn;
    w->OperationType = 3;
    w->personID = kPerson;
    try {
        w->load();
        ADD_FAILURE() << "the load went on";
    } catch (const std::runtime_error &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), "无法维护此人信息。可能不存在此人Id号或Id号重复。");
    }
    // The message is shown first and the same text is then thrown, so the user and the caller both
    // learn the reason. No panel exists at that point: the check comes before any set is opened.
    EXPECT_EQ(boxes.only(), (platform::MessageRequest{"无法维护此人信息。可能不存在此人Id号或Id号重复。",
                                                      platform::Buttons::Ok, platform::Icon::None, kCaption}));
    EXPECT_EQ(panel(*w), nullptr);
}

// ---- choosing a set ---------------------------------------------------------

TEST_F(EditorWindowTest, OtherSetsWaitUntilTheBasicRecordIsStored)
{
    auto w = open(0);
    const QString id = w->personID;
    ScriptedMessages boxes;
    boxes.expect("必须先维护基本信息集，然后再维护其它信息集。");
    choose(*w, "A02");
    EXPECT_EQ(boxes.only().title, kCaption);
    EXPECT_EQ(boxes.only().icon, platform::Icon::None);
    // The menu selection has to go back to the open set; otherwise the highlight would name A02
    // while the panel still edits A01. The id is kept too, since drawing a new one would detach
    // the record being entered.
    EXPECT_EQ(selectedKey(*w), "A01");
    EXPECT_EQ(panel(*w)->objectName(), "ctrlUserA01");
    EXPECT_EQ(w->personID, id);
    EXPECT_EQ(state(*w), (ToolbarState{false, false, true, kAdd}));
}

TEST_F(EditorWindowTest, ASetWithoutAPanelShowsANoticeAndKeepsThePanelAndItsEdits)
{
    addCandidate(conn, kPerson, "张三");
    // Kind 2 puts B02 into the menu, so that the set can be chosen although it has no panel. The
    // edit made next must survive both attempts.
    auto w = open(3, kPerson, 2);
    type(*w, "A01_A0101_v", "李四");
    unregisterPanelSpec("A03"); // a set whose panel is not there (yet)
    ScriptedMessages boxes;     // nothing is asked: the set is not opened
    // There are unsaved edits, yet no save question may appear. The window has to find out that
    // there is no panel before it asks; the other order would make the user save or drop edits for
    // a set that never opens.
    for (const QString key : {"B02", "A03"}) {
        choose(*w, key);
        EXPECT_EQ(panel(*w)->objectName(), "ctrlUserA01");
        EXPECT_EQ(selectedKey(*w), "A01");
        EXPECT_TRUE(panel(*w)->WhInfo.IsChange());
        EXPECT_EQ(field(*w, "A01_A0101_v")->text(), "李四");
        const QLabel *notice = w->findChild<QLabel *>("labNotice");
        EXPECT_FALSE(notice->isHidden());
        EXPECT_EQ(notice->text(), frmPersonWh::noPanelNotice());
    }
    EXPECT_EQ(w->CurMenuItem(), 1);
}

TEST_F(EditorWindowTest, ChoosingAnotherSetWithEditsOffersToSaveAndAFailedSaveKeepsEverything)
{
    addCandidate(conn, kPerson, "张三");
    auto w = open(3, kPerson);
    type(*w, "A01_A0101_v", "李四");

    // With Yes and a failing save the switch must be abandoned as a whole: panel, selection, text
    // and changed mark stay, so the user can try again. The second round repeats the same choice
    // with a working save.
    failSaves = true;
    {
        ScriptedMessages boxes;
        boxes.expect("数据被修改且未保存，是否保存？", Answer::Yes);
        choose(*w, "A02");
        EXPECT_EQ(boxes.only().title, kCaption);
        EXPECT_EQ(boxes.only().buttons, platform::Buttons::YesNo);
    }
    EXPECT_EQ(panel(*w)->objectName(), "ctrlUserA01");
    EXPECT_EQ(selectedKey(*w), "A01");
    EXPECT_EQ(field(*w, "A01_A0101_v")->text(), "李四");
    EXPECT_TRUE(panel(*w)->WhInfo.IsChange());
    EXPECT_FALSE(w->IsSaved);

    failSaves = false;
    {
        ScriptedMessages boxes;
        boxes.expect("数据被修改且未保存，是否保存？", Answer::Yes);
        choose(*w, "A02");
    }
    EXPECT_EQ(panel(*w)->objectName(), "ctrlUserA02");
    EXPECT_TRUE(w->IsSaved);
    EXPECT_EQ(count("select count(*) from A01 where A0101 = '李四'"), 1);
    // The set just left is remembered as the previous item, again counted from one: A01 is 1.
    EXPECT_EQ(w->PrevMenuItem(), 1);
}

TEST_F(EditorWindowTest, NoToTheSaveQuestionDropsTheEdits)
{
    addCandidate(conn, kPerson, "张三");
    auto w = open(3, kPerson);
    type(*w, "A01_A0101_v", "李四");
    ScriptedMessages boxes;
    boxes.expect("数据被修改且未保存，是否保存？", Answer::No);
    choose(*w, "A12");
    EXPECT_EQ(panel(*w)->objectName(), "ctrlUserA12");
    // No must go on to the new set without calling the save, and the stored name proves that the
    // edit reached the table by no other way.
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(count("select count(*) from A01 where A0101 = '张三'"), 1);
}

// ---- the toolbar state table -----------------------------------------------

TEST_F(EditorWindowTest, ToolbarFollowsTheStateTable)
{
    // One candidate has records in both A02 and A12, the other in neither, so the same set can be
    // opened with and without records.
    addCandidate(conn, kPerson, "张三");
    addStudy(conn, kPerson, 1, "1990-09-01", "北京大学");
    db::exec(conn, "insert into A12 (A00, A1201) values (?, ?)", {kPerson, "贡献"});
    addCandidate(conn, kOther, "王五", 2);

    // The rows differ where a simple rule would fail. A one-record set that has its record says
    // modify, but the first two flags are off, unlike the basic record. After Cancel on a new
    // candidate the first flag is on while the label still says add.
    const struct {
        const char *situation;
        qint16 operation;
        QString person;
        std::function<void(frmPersonWh &)> act;
        ToolbarState expected;
    } cases[] = {
        {"basic record of a stored candidate", 3, kPerson, {}, on(kMod)},
        {"new candidate", 0, {}, {}, {false, false, true, kAdd}},
        {"set of several records with records", 3, kPerson, [](frmPersonWh &w) { choose(w, "A02"); }, on(kMod)},
        {"set of several records after Add",
         3,
         kPerson,
         [](frmPersonWh &w) {
             choose(w, "A02");
             w.TbMain_ButtonClick("Add");
         },
         {false, false, true, kAdd}},
        {"set of several records without records",
         3,
         kOther,
         [](frmPersonWh &w) { choose(w, "A02"); },
         {false, false, true, kAdd}},
        {"one-record set with its record",
         3,
         kPerson,
         [](frmPersonWh &w) { choose(w, "A12"); },
         {false, false, true, kMod}},
        {"one-record set without its record",
         3,
         kOther,
         [](frmPersonWh &w) { choose(w, "A12"); },
         {false, false, true, kAdd}},
        {"after Cancel while the candidate is new",
         0,
         {},
         [](frmPersonWh &w) { w.TbMain_ButtonClick("Cancel"); },
         {true, false, true, kAdd}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.situation);
        auto w = open(c.operation, c.person);
        // Situations that need no action after opening leave act empty, and calling an empty
        // std::function would throw.
        if (c.act)
            c.act(*w);
        EXPECT_EQ(state(*w), c.expected);
    }
}

TEST_F(EditorWindowTest, OpeningASetWithRecordsShowsTheFirstInItsOrderAndAddPreparesTheNextNumber)
{
    addCandidate(conn, kPerson, "张三");
    // Dates and numbers disagree on purpose: record 2 has the earliest date and so must be shown
    // first, though record 1 has the lower number.
    addStudy(conn, kPerson, 1, "1995-09-01", "清华大学");
    addStudy(conn, kPerson, 2, "1990-09-01", "北京大学");
    addStudy(conn, kPerson, 7, "2000-09-01", "南京大学");
    auto w = open(3, kPerson);
    choose(*w, "A02");
    EXPECT_EQ(panel(*w)->WhInfo.FldOrder(), "A0201");
    EXPECT_TRUE(panel(*w)->WhInfo.IsMult());
    EXPECT_EQ(panel(*w)->WhInfo.id(), 2);
    EXPECT_EQ(field(*w, "A02_A0202_v")->text(), "北京大学");

    w->TbMain_ButtonClick("Add");
    // The next number follows the highest one, not the count: 1, 2 and 7 give 8. Counting the
    // three records would give 4, and later additions would run into 7.
    EXPECT_EQ(panel(*w)->WhInfo.id(), 8);
    EXPECT_EQ(field(*w, "A02_A0202_v")->text(), "");
    // Preparing an empty record blanks the fields, which must not count as an edit either.
    EXPECT_FALSE(panel(*w)->WhInfo.IsChange());
}

// ---- row limit -------------------------------------------------------------

TEST_F(EditorWindowTest, AddAtTheRowLimitIsRefusedAndKeepsTheEditsMarked)
{
    addCandidate(conn, kPerson, "张三");
    for (int i = 1; i <= 4; ++i)
        db::exec(conn, "insert into A04 (A00, A0499, A0403) values (?, ?, ?)", {kPerson, i, QString("单位%1").arg(i)});
    auto w = open(3, kPerson);
    choose(*w, "A04");
    // With four records the set is below its limit of five, and 0 means that there is room, so Add
    // prepares number 5. At the limit the same call returns the limit itself.
    EXPECT_EQ(w->IsMaxNumber(panel(*w)->WhInfo), 0);
    w->TbMain_ButtonClick("Add");
    EXPECT_EQ(panel(*w)->WhInfo.id(), 5);

    // The fifth row is written behind the window's back, so the set is chosen again to load it
    // before the edit is made.
    db::exec(conn, "insert into A04 (A00, A0499, A0403) values (?, 5, '单位5')", {kPerson});
    choose(*w, "A04");
    type(*w, "A04_A0403_v", "改过的单位");
    ScriptedMessages boxes;
    boxes.expect("此信息集最多只能录入5条记录。");
    w->TbMain_ButtonClick("Add");
    EXPECT_EQ(boxes.only(), (platform::MessageRequest{"此信息集最多只能录入5条记录。", platform::Buttons::Ok,
                                                      platform::Icon::None, kCaption}));
    // The refusal comes before the save question: one box is shown and the edit stays marked. Were
    // the mark cleared here, leaving the set would lose the changed text without asking.
    EXPECT_TRUE(panel(*w)->WhInfo.IsChange());
    EXPECT_EQ(field(*w, "A04_A0403_v")->text(), "改过的单位");
    EXPECT_EQ(w->IsMaxNumber(panel(*w)->WhInfo), 5);
    // While the candidate is stored the save-time check never stops a save.
    EXPECT_EQ(w->IsMaxNumber_Save(panel(*w)->WhInfo), 0);
}

TEST_F(EditorWindowTest, SetsWithoutALimitNeverReportOne)
{
    addCandidate(conn, kPerson, "张三");
    // Thirty rows are far above the five that A04 allows, so a limit applied to A02 by mistake
    // would show.
    for (int i = 1; i <= 30; ++i)
        addStudy(conn, kPerson, i, "1990-09-01", "学校");
    cWhInfo info;
    info.setTabId("A02");
    info.setIsMult(true);
    info.setPersonID(kPerson);
    // The window is never loaded. The check needs just the connection and the given info, so it
    // can be asked without opening a panel.
    frmPersonWh w;
    w.WhConn = conn;
    EXPECT_EQ(w.IsMaxNumber(info), 0);
    info.setTabId("A12");
    info.setIsMult(false);
    EXPECT_EQ(w.IsMaxNumber(info), 0);
}

// ---- save ------------------------------------------------------------------

TEST_F(EditorWindowTest, SavingANewCandidateStoresItOnceAndLaterSavesUpdateIt)
{
    auto w = open(0);
    const QString id = w->personID;
    type(*w, "A01_A0101_v", "赵六");
    w->TbMain_ButtonClick("Save");
    EXPECT_TRUE(w->IsSaved);
    // The first save turns the new candidate into a stored one. The second save depends on this:
    // still treated as new, it would try to insert the same id again instead of updating the row.
    EXPECT_EQ(w->DealType(), 3);
    EXPECT_EQ(count("select count(*) from A01 where A00 = ? and A0101 = '赵六' and A0136 = 1", {id}), 1);
    EXPECT_EQ(state(*w), on(kMod));
    EXPECT_FALSE(panel(*w)->WhInfo.IsChange());

    type(*w, "A01_A0101_v", "赵七");
    w->TbMain_ButtonClick("Save");
    EXPECT_EQ(count("select count(*) from A01"), 1);
    EXPECT_EQ(count("select count(*) from A01 where A00 = ? and A0101 = '赵七'", {id}), 1);
}

TEST_F(EditorWindowTest, SavingARecordOfASetWithSeveralLeavesTheNextNumberReady)
{
    addCandidate(conn, kPerson, "张三");
    auto w = open(3, kPerson);
    choose(*w, "A02");
    EXPECT_EQ(panel(*w)->WhInfo.id(), 1);
    type(*w, "A02_A0202_v", "北京大学");
    w->TbMain_ButtonClick("Save");
    EXPECT_EQ(numbers("A02", kPerson), QList<int>{1});
    // Unlike the basic record, a set of several records does not stay on what was saved: record 1
    // is stored and an empty record 2 is ready, so the user can go on typing.
    EXPECT_EQ(panel(*w)->WhInfo.id(), 2);
    EXPECT_EQ(field(*w, "A02_A0202_v")->text(), "");
    EXPECT_EQ(state(*w), (ToolbarState{false, false, true, kAdd}));
}

TEST_F(EditorWindowTest, AFailingSaveIsShownUnderTheCaptionAndThePanelKeepsItsEdits)
{
    addCandidate(conn, kPerson, "张三");
    auto w = open(3, kPerson);
    type(*w, "A01_A0101_v", "李四");
    // This save throws, whereas failSaves in other tests makes it report failure. The exception
    // must end in one box instead of leaving the click handler.
    throwOnSave = true;
    ScriptedMessages boxes;
    const QString diskError = "读写磁盘时出错：文件或所在文件夹可能已被移走或删除，或磁盘出了故障。";
    boxes.expect(diskError);
    w->TbMain_ButtonClick("Save");
    // The library's words go behind the details.
    EXPECT_EQ(boxes.only(), (platform::MessageRequest{diskError, platform::Buttons::Ok, platform::Icon::None, kCaption,
                                                      1, "disk I/O error"}));
    EXPECT_FALSE(w->IsSaved);
    EXPECT_TRUE(panel(*w)->WhInfo.IsChange());
    EXPECT_EQ(field(*w, "A01_A0101_v")->text(), "李四");
    // The toolbar must still offer modification, since the record shown is the stored one with
    // edits that can be saved again.
    EXPECT_EQ(state(*w), on(kMod));
}

// ---- delete ----------------------------------------------------------------

class DeleteStudy : public EditorWindowTest {
protected:
    void SetUp() override
    {
        EditorWindowTest::SetUp();
        addCandidate(conn, kPerson, "张三");
        addCandidate(conn, kOther, "王五", 2);
        addStudy(conn, kPerson, 1, "1990-09-01", "一");
        addStudy(conn, kPerson, 2, "1991-09-01", "二");
        addStudy(conn, kPerson, 5, "1992-09-01", "三");
        addStudy(conn, kPerson, 9, "1993-09-01", "四");
        addStudy(conn, kOther, 1, "1990-09-01", "他一");
        addStudy(conn, kOther, 3, "1990-09-01", "他三");
        w = open(3, kPerson);
        choose(*w, "A02");
        // Delete takes the number from the panel's WhInfo, so setting it is enough to select the
        // record named 二.
        panel(*w)->WhInfo.setId(2); // the grid moved to the second record
    }
    // Ordered by number, so that the list can be laid beside numbers(): the first tells which
    // record it is, the second which number it has.
    QStringList schools(const QString &person)
    {
        QStringList out;
        const db::RowSet rows = db::query(conn, "select A0202 from A02 where A00 = ? order by A0299", {person});
        for (int r = 0; r < rows.recordCount(); ++r)
            out << rows.at(r, 0).toString();
        return out;
    }
    std::unique_ptr<frmPersonWh> w;
};

TEST_F(DeleteStudy, DeletesTheRecordAndNumbersTheRestFromOneOnlyForThisCandidate)
{
    ScriptedMessages boxes;
    boxes.expect("是否删除此条记录？", Answer::Yes);
    w->TbMain_ButtonClick("Delete");
    EXPECT_EQ(boxes.only().title, kCaption);
    // Record 2 is gone and 1, 5, 9 become 1, 2, 3 in their old order, which the schools confirm.
    // The other candidate keeps 1 and 3: closing that gap would mean the update was not bound to
    // the person.
    EXPECT_EQ(numbers("A02", kPerson), (QList<int>{1, 2, 3}));
    EXPECT_EQ(schools(kPerson), (QStringList{"一", "三", "四"}));
    EXPECT_EQ(numbers("A02", kOther), (QList<int>{1, 3}));
    EXPECT_EQ(panel(*w)->objectName(), "ctrlUserA02");
    EXPECT_EQ(state(*w), on(kMod));
}

TEST_F(DeleteStudy, AnyAnswerButYesDeletesNothing)
{
    ScriptedMessages boxes;
    boxes.expect("是否删除此条记录？", Answer::No);
    w->TbMain_ButtonClick("Delete");
    EXPECT_EQ(numbers("A02", kPerson), (QList<int>{1, 2, 5, 9}));
}

TEST_F(DeleteStudy, AFailureWhileRenumberingLeavesEveryRowAsItWas)
{
    // The trigger refuses the number 3, which the old record 9 would get. The delete has happened
    // by then, so restoring all four rows takes a rollback of the whole operation, not just of the
    // failing update.
    db::exec(conn, "create trigger fail_renumber before update of A0299 on A02 when new.A0299 = 3 "
                   "begin select raise(abort, 'renumbering refused'); end");
    ScriptedMessages boxes;
    boxes.expect("是否删除此条记录？", Answer::Yes);
    boxes.expectDbFailure("renumbering refused");
    w->TbMain_ButtonClick("Delete");
    // Stops the test before the second box is read by index: the question is at 0, the failure at
    // 1.
    ASSERT_EQ(boxes.shown().size(), 2);
    EXPECT_EQ(boxes.shown()[1].title, kCaption);
    EXPECT_EQ(boxes.shown()[1].icon, platform::Icon::None);
    EXPECT_EQ(numbers("A02", kPerson), (QList<int>{1, 2, 5, 9}));
    EXPECT_EQ(schools(kPerson), (QStringList{"一", "二", "三", "四"}));
    // A transaction left open would hold back what later saves write, so the depth must be back at
    // zero after the failure.
    EXPECT_EQ(db::transactionDepth(conn), 0);
    EXPECT_EQ(panel(*w)->objectName(), "ctrlUserA02");
}

TEST_F(EditorWindowTest, RenumberingGoesPastTwoHundredRows)
{
    addCandidate(conn, kPerson, "张三");
    {
        // One transaction around the inserts, because each insert outside one is committed to disk
        // by itself, which is slow for 250 rows.
        db::Transaction t(conn);
        for (int i = 1; i <= 250; ++i)
            addStudy(conn, kPerson, i, "1990-09-01", QString::number(i));
        t.commit();
    }
    auto w = open(3, kPerson);
    choose(*w, "A02");
    panel(*w)->WhInfo.setId(1);
    ScriptedMessages boxes;
    boxes.expect("是否删除此条记录？", Answer::Yes);
    w->TbMain_ButtonClick("Delete");
    QList<int> expected;
    for (int i = 1; i <= 249; ++i)
        expected << i;
    EXPECT_EQ(numbers("A02", kPerson), expected);
    // The count helper is used here to read a single value: the school is the record's old number
    // as text. Record 1 was deleted, so the row that was 250 is now 249, and the order has
    // survived to the last row.
    EXPECT_EQ(count("select A0202 from A02 where A00 = ? and A0299 = 249", {kPerson}), 250);
}

TEST_F(EditorWindowTest, DeletingTheBasicRecordRemovesTheCandidateAndPhotoAndStartsANewOne)
{
    addCandidate(conn, kPerson, "张三");
    addCandidate(conn, kOther, "王五", 2);
    addStudy(conn, kPerson, 1, "1990-09-01", "北京大学");
    const QString photo = QDir(home.file("QuenPhotos")).filePath(kPerson + ".jpg");
    const QString otherPhoto = QDir(home.file("QuenPhotos")).filePath(kOther + ".jpg");
    // Both candidates get a photo, so that the test can tell removing one person's file from
    // emptying the folder.
    for (const QString &f : {photo, otherPhoto}) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("jpeg");
    }
    auto w = open(3, kPerson);
    ScriptedMessages boxes;
    boxes.expect("此操作将删除此人所有信息，是否删除？", Answer::Yes);
    w->TbMain_ButtonClick("Delete");
    EXPECT_EQ(count("select count(*) from A01 where A00 = ?", {kPerson}), 0);
    EXPECT_EQ(count("select count(*) from A02 where A00 = ?", {kPerson}), 0);
    EXPECT_FALSE(QFile::exists(photo));
    EXPECT_TRUE(QFile::exists(otherPhoto));
    // Exactly one row is left, the other candidate's. The new candidate now on screen has an id
    // but no row until it is saved.
    EXPECT_EQ(count("select count(*) from A01"), 1);
    EXPECT_NE(w->personID, kPerson);
    EXPECT_TRUE(platform::isCandidateId(w->personID));
    EXPECT_EQ(w->DealType(), 0);
    EXPECT_EQ(w->findChild<QLabel *>("labPersonName")->text(), "");
    EXPECT_EQ(state(*w), (ToolbarState{false, false, true, kAdd}));
}

TEST_F(EditorWindowTest, DeletingACandidateWhoseIdIsNotWellFormedTouchesNoFile)
{
    const QString badId = QStringLiteral("../evil");
    addCandidate(conn, badId, "张三");
    // Joined to the photo folder, the id leads out of it: QuenPhotos/../evil.jpg is evil.jpg in
    // the program folder. A file is put there to show that deleting the candidate leaves it alone.
    const QString outside = home.file("evil.jpg");
    {
        QFile file(outside);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not ours");
    }
    auto w = open(3, badId);
    ScriptedMessages boxes;
    boxes.expect("此操作将删除此人所有信息，是否删除？", Answer::Yes);
    w->TbMain_ButtonClick("Delete");
    // The record itself is still deleted. The malformed id rules out the file step, not the
    // database step.
    EXPECT_EQ(count("select count(*) from A01 where A00 = ?", {badId}), 0);
    EXPECT_TRUE(QFile::exists(outside));
}

TEST_F(EditorWindowTest, AFailedBasicRecordDeleteKeepsThePhoto)
{
    addCandidate(conn, kPerson, "张三");
    const QString photo = QDir(home.file("QuenPhotos")).filePath(kPerson + ".jpg");
    {
        QFile file(photo);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("jpeg");
    }
    // The database part fails first, and the photo must still be there: a removed file cannot be
    // rolled back, so it may go once the rows are gone and not before.
    db::exec(conn, "create trigger keep_a01 before delete on A01 begin select raise(abort, 'delete refused'); end");
    auto w = open(3, kPerson);
    ScriptedMessages boxes;
    boxes.expect("此操作将删除此人所有信息，是否删除？", Answer::Yes);
    boxes.expectDbFailure("delete refused");
    w->TbMain_ButtonClick("Delete");
    EXPECT_TRUE(QFile::exists(photo));
    EXPECT_EQ(w->personID, kPerson);
    // The window also stays on the stored candidate. Moving on to a new id here would suggest that
    // the delete had worked.
    EXPECT_EQ(w->DealType(), 3);
}

// ---- cancel and exit -------------------------------------------------------

TEST_F(EditorWindowTest, CancelAsksOnlyWithEditsAndYesShowsTheStoredRecordAgain)
{
    addCandidate(conn, kPerson, "张三");
    auto w = open(3, kPerson);
    {
        ScriptedMessages boxes; // no edits: nothing is asked
        w->TbMain_ButtonClick("Cancel");
    }
    type(*w, "A01_A0101_v", "李四");
    {
        ScriptedMessages boxes;
        // No means that the cancelling is called off, so the text and its changed mark both stay.
        // Yes reads the stored record again, which brings back 张三 and clears the mark without a
        // save.
        boxes.expect("数据已被修改并且未被保存，是否取消？", Answer::No);
        w->TbMain_ButtonClick("Cancel");
        EXPECT_EQ(boxes.only().title, kCaption);
    }
    EXPECT_EQ(field(*w, "A01_A0101_v")->text(), "李四");
    EXPECT_TRUE(panel(*w)->WhInfo.IsChange());
    {
        ScriptedMessages boxes;
        boxes.expect("数据已被修改并且未被保存，是否取消？", Answer::Yes);
        w->TbMain_ButtonClick("Cancel");
    }
    EXPECT_EQ(field(*w, "A01_A0101_v")->text(), "张三");
    EXPECT_FALSE(panel(*w)->WhInfo.IsChange());
    EXPECT_EQ(saves, 0);
}

TEST_F(EditorWindowTest, ExitAsksToSaveEditsAndStaysWhenTheSaveFails)
{
    addCandidate(conn, kPerson, "张三");
    const struct {
        const char *what;
        Answer answer;
        bool fail;
        bool closes;
        QString stored;
    } cases[] = {
        {"No closes without saving", Answer::No, false, true, "张三"},
        {"Yes with a failing save stays", Answer::Yes, true, false, "张三"},
        {"Yes saves and closes", Answer::Yes, false, true, "李四"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one row, and a saving case leaves 李四 in it. Resetting the name first
        // keeps each case independent of the order in the table.
        db::exec(conn, "update A01 set A0101 = '张三'");
        auto w = open(3, kPerson);
        w->show();
        type(*w, "A01_A0101_v", "李四");
        failSaves = c.fail;
        ScriptedMessages boxes;
        boxes.expect("数据被修改但未保存，是否保存？", c.answer);
        w->TbMain_ButtonClick("Exit");
        EXPECT_EQ(boxes.only().title, kCaption);
        EXPECT_EQ(w->isVisible(), !c.closes);
        EXPECT_EQ(count("select count(*) from A01 where A0101 = ?", {c.stored}), 1);
        // IsSaved is what the caller learns from the window, so it may be true just when the save
        // was asked for and succeeded; closing alone does not set it.
        EXPECT_EQ(w->IsSaved, c.answer == Answer::Yes && !c.fail);
    }
}

TEST_F(EditorWindowTest, ExitWithoutEditsClosesWithoutAsking)
{
    auto w = open(0);
    w->show();
    // No box is expected: a new candidate that nobody has typed into has nothing to lose.
    ScriptedMessages boxes;
    w->TbMain_ButtonClick("Exit");
    EXPECT_FALSE(w->isVisible());
}

// A field whose leave-check refuses stops adding, saving, choosing a set and leaving;
// the focus stays in it.
TEST_F(EditorWindowTest, ARefusedLeaveCheckStopsTheAction)
{
    addCandidate(conn, kPerson, "张三");
    auto w = open(3, kPerson);
    w->show();
    // Qt reports a focus widget for the active window alone. Without this step focusWidget() would
    // be null and the leave-check would have no field to work on.
    QApplication::setActiveWindow(w.get());
    QLineEdit *date = field(*w, "A01_A0104_v");
    date->setFocus(Qt::OtherFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), date);
    type(*w, "A01_A0104_v", "不是日期");

    const struct {
        const char *action;
        std::function<void()> run;
    } actions[] = {
        {"Save", [&] { w->TbMain_ButtonClick("Save"); }},
        {"Add", [&] { w->TbMain_ButtonClick("Add"); }},
        {"Exit", [&] { w->TbMain_ButtonClick("Exit"); }},
        {"choosing a set", [&] { choose(*w, "A02"); }},
    };
    // The four actions run one after another on the same window, so each must leave it as it found
    // it: panel, selection, id, edit and focus. An action that got through would break the ones
    // after it.
    for (const auto &a : actions) {
        SCOPED_TRACE(a.action);
        ScriptedMessages boxes;
        boxes.expect("");
        a.run();
        // The title shows which box this is: it comes from the field's check, not from the save
        // question, which would carry the window's caption. The check must therefore run before
        // edits are asked about.
        EXPECT_EQ(boxes.only().title, "错误信息");
        EXPECT_EQ(saves, 0);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(panel(*w)->objectName(), "ctrlUserA01");
        EXPECT_EQ(selectedKey(*w), "A01");
        EXPECT_EQ(w->personID, kPerson);
        EXPECT_TRUE(panel(*w)->WhInfo.IsChange());
        EXPECT_EQ(QApplication::focusWidget(), date);
    }
}

TEST_F(EditorWindowTest, APanelReplacedWhileItsOwnHandlerRunsGoesLater)
{
    addCandidate(conn, kPerson, "张三");
    auto w = open(3, kPerson);
    // A QPointer turns null when its object is destroyed, so the test can tell a panel that is
    // waiting to be deleted from one already gone.
    QPointer<InfoSetPanel> first = panel(*w);
    // The panel's Enter on its last field presses Save, which shows the set anew.
    type(*w, "A01_A0101_v", "李四");
    w->pressButton("Save");
    // The old panel must outlive the call, because the call may come from one of its own handlers,
    // and destroying it there would let that handler return into freed memory. It is hidden at
    // once, with the new panel in its place.
    EXPECT_FALSE(first.isNull());
    EXPECT_NE(panel(*w), first.data());
    EXPECT_TRUE(first->isHidden());
    // Qt holds deferred deletes back until control returns to the event loop. None runs in this
    // test, so they are delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
}

TEST_F(EditorWindowTest, ToolbarButtonsTakeNoFocus)
{
    auto w = open(0);
    auto *bar = w->findChild<QToolBar *>("TbMain");
    const QStringList keys{"Add", "Delete", "Save", "Cancel", "Exit"};
    const QStringList captions{"增加(&N)", "删除(&D)", "保存(&S)", "取消(&C)", "退出(&X)"};
    QStringList seen, texts;
    for (QAction *a : bar->actions()) {
        if (a->isSeparator())
            continue;
        seen << a->objectName();
        texts << a->text();
        // A click on the toolbar leaves the focus in the field, so the field never notices being
        // left. This is why the actions have to run the leave-check themselves.
        EXPECT_EQ(bar->widgetForAction(a)->focusPolicy(), Qt::NoFocus);
        // The button keeps the access key: the style underlines its letter.
        EXPECT_EQ(qobject_cast<QToolButton *>(bar->widgetForAction(a))->text(), a->text());
    }
    EXPECT_EQ(seen, keys);
    EXPECT_EQ(texts, captions);
    // The index counts separators too: Add, Delete, Save and Cancel are at 0 to 3, so 4 is the gap
    // in front of Exit.
    EXPECT_TRUE(bar->actions()[4]->isSeparator());
}

// The shipped study-history panel and the save engine behind the window: each
// saved record is numbered in the set's order and the next one is ready.
TEST_F(EditorWindowTest, StudyRecordsSavedThroughTheEngineAreNumberedInTheirOrder)
{
    // Both replacements have to be made before the window opens its sets. The empty function takes
    // away the save that the other tests steer, so the records go through the engine.
    registerPanelSpec(ctrlUserA02Spec());
    frmPersonWh::setSaveFunction({});
    addCandidate(conn, kPerson, "张三");
    auto w = open(3, kPerson);
    choose(*w, "A02");
    ASSERT_EQ(panel(*w)->objectName(), "ctrlUserA02");
    EXPECT_EQ(state(*w), (ToolbarState{false, false, true, kAdd}));

    // Entered with the later date first. The 1990 record is stored as number 1, then the 1985
    // record sorts before it, so the save has to renumber: 1985 becomes 1 and 1990 becomes 2.
    const struct {
        QString start, school;
    } records[] = {{"199009", "清华大学"}, {"198509", "北京大学"}};
    for (const auto &r : records) {
        type(*w, "A02_A0201_v", r.start);
        type(*w, "A02_A0202_v", r.school);
        ScriptedMessages boxes; // a valid record is saved without a word
        w->TbMain_ButtonClick("Save");
    }
    EXPECT_TRUE(w->IsSaved);
    const db::RowSet rows =
        db::query(conn, "select A0299, A0201, A0202 from A02 where A00 = ? order by A0299", {kPerson});
    ASSERT_EQ(rows.recordCount(), 2);
    // Six digits name a year and a month, and the stored value is a full day: 198509 becomes
    // 1985-09-01, the first of the month.
    EXPECT_EQ(rows.at(0, 1).toString(), "1985-09-01");
    EXPECT_EQ(rows.at(0, 2).toString(), "北京大学");
    EXPECT_EQ(rows.at(1, 0).toInt(), 2);
    EXPECT_EQ(rows.at(1, 2).toString(), "清华大学");
    // Two records are stored, so the empty one now on screen is number 3.
    EXPECT_EQ(panel(*w)->WhInfo.id(), 3);
    EXPECT_EQ(state(*w), (ToolbarState{false, false, true, kAdd}));
}

// A set whose panel names a field the metadata lacks is named and stays closed.
TEST_F(EditorWindowTest, ASetWhosePanelDisagreesWithTheMetadataStaysClosed)
{
    registerPanelSpec(lineSpec("A12", {"A1201", "A1299X"}));
    addCandidate(conn, kPerson, "张三");
    auto w = open(3, kPerson);
    ScriptedMessages boxes;
    boxes.expect("A12_A1299X");
    choose(*w, "A12");
    EXPECT_EQ(boxes.only().title, kCaption);
    EXPECT_EQ(boxes.only().icon, platform::Icon::None);
    // The disagreement is found before the old panel is given up, so the user is back on the basic
    // record and not on a half-built set.
    EXPECT_EQ(panel(*w)->objectName(), "ctrlUserA01");
    EXPECT_EQ(selectedKey(*w), "A01");
    EXPECT_EQ(w->CurMenuItem(), 1);
}

// Moving the menu's cursor opens nothing; the toolbar's actions show the open set again.
TEST_F(EditorWindowTest, ActionsShowTheOpenSetAgainWhereverTheMenuCursorStands)
{
    addCandidate(conn, kPerson, "张三");
    auto w = open(3, kPerson);
    QTreeWidgetItem *group = menu(*w)->topLevelItem(0);
    // This moves the highlight to the second set without choosing it. Save must take the set from
    // currentSetKey(), because following the highlight would show A02 after saving A01.
    menu(*w)->setCurrentItem(group->child(1));
    EXPECT_EQ(w->currentSetKey(), "A01");
    type(*w, "A01_A0101_v", "李四");
    w->TbMain_ButtonClick("Save");
    EXPECT_EQ(panel(*w)->objectName(), "ctrlUserA01");
    EXPECT_EQ(field(*w, "A01_A0101_v")->text(), "李四");
}

TEST_F(EditorWindowTest, AddWithEditsAsksUnderTheApplicationTitleAndAFailedSaveKeepsTheRecord)
{
    addCandidate(conn, kPerson, "张三");
    addStudy(conn, kPerson, 1, "1990-09-01", "北京大学");
    auto w = open(3, kPerson);
    choose(*w, "A02");
    type(*w, "A02_A0202_v", "清华大学");
    failSaves = true;
    {
        ScriptedMessages boxes;
        boxes.expect("数据被修改且未保存，是否保存？", Answer::Yes);
        w->TbMain_ButtonClick("Add");
        EXPECT_EQ(boxes.only().title, platform::applicationTitle());
    }
    // A failed save must stop Add before it prepares a record. Moving on to number 2 here would
    // throw away the text that could not be stored.
    EXPECT_EQ(panel(*w)->WhInfo.id(), 1);
    EXPECT_EQ(field(*w, "A02_A0202_v")->text(), "清华大学");
    EXPECT_TRUE(panel(*w)->WhInfo.IsChange());
    {
        ScriptedMessages boxes;
        boxes.expect("数据被修改且未保存，是否保存？", Answer::No);
        w->TbMain_ButtonClick("Add");
    }
    // No lets Add continue: the edit is dropped, the next number is ready and the stored school is
    // unchanged.
    EXPECT_EQ(panel(*w)->WhInfo.id(), 2);
    EXPECT_EQ(field(*w, "A02_A0202_v")->text(), "");
    EXPECT_EQ(count("select count(*) from A02 where A0202 = '北京大学'"), 1);
}

// ---- access keys -----------------------------------------------------------
// The tool bar's access keys, pressed as a keyboard presses them: real key events
// sent to the widget that has the focus, a field of the panel or the grid of a
// set with several records.

namespace {

// The key goes to the focused widget, not to the toolbar, so the test also covers whether the
// field or grid passes it on or swallows it.
void altKey(Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key, Qt::AltModifier); }

} // namespace

TEST_F(EditorWindowTest, AltAndAToolBarLetterDoWhatAClickDoesAndTypeNothing)
{
    struct Case {
        const char *name;
        qint16 operation;     // 3: the stored candidate; 0: a new one
        const char *set;      // the set opened
        const char *focus;    // the field or grid the key is pressed in
        QString pasted;       // pasted into the set's first field first, when not empty
        Qt::Key key;
        QString question;     // the box the action asks, answered with `answer`
        Answer answer;
        QString fieldAfter;   // the set's first field afterwards
        // Checks what is particular to a case. When question is empty no box is expected, and the
        // answer beside it has no effect.
        std::function<void(frmPersonWh &)> check;
    };
    // Reads the table and not the window, so that a name shown but not stored, or stored but not
    // shown, is noticed.
    const auto storedName = [this] {
        return db::scalar(conn, "select A0101 from A01 where A00 = ?", {kPerson}).toString();
    };
    const Case cases[] = {
        {"保存 saves what the field shows", 3, "A01", "A01_A0101_v", "王小明", Qt::Key_S, {}, Answer::Ok, "王小明",
         [&](frmPersonWh &w) {
             EXPECT_EQ(saves, 1);
             EXPECT_EQ(storedName(), "王小明");
             EXPECT_FALSE(panel(w)->WhInfo.IsChange());
         }},
        {"增加 starts a new candidate", 3, "A01", "A01_A0101_v", {}, Qt::Key_N, {}, Answer::Ok, "",
         [&](frmPersonWh &w) {
             EXPECT_NE(w.personID, kPerson);
             EXPECT_EQ(state(w).label, kAdd);
         }},
        {"删除 asks first", 3, "A01", "A01_A0101_v", {}, Qt::Key_D, "此操作将删除此人所有信息，是否删除？", Answer::No,
         "张三", [&](frmPersonWh &) { EXPECT_EQ(storedName(), "张三"); }},
        {"取消 drops the edits", 3, "A01", "A01_A0101_v", "李四", Qt::Key_C, "数据已被修改并且未被保存，是否取消？",
         Answer::Yes, "张三", [&](frmPersonWh &) { EXPECT_EQ(saves, 0); }},
        {"退出 closes", 3, "A01", "A01_A0101_v", {}, Qt::Key_X, {}, Answer::Ok, "张三",
         [&](frmPersonWh &w) { EXPECT_FALSE(w.isVisible()); }},
        {"取消 from the grid", 3, "A02", "DGItems", "复旦大学", Qt::Key_C, "数据已被修改并且未被保存，是否取消？",
         Answer::Yes, "北京大学", [&](frmPersonWh &) { EXPECT_EQ(saves, 0); }},
        {"退出 from the grid", 3, "A02", "DGItems", {}, Qt::Key_X, {}, Answer::Ok, "北京大学",
         [&](frmPersonWh &w) { EXPECT_FALSE(w.isVisible()); }},
        {"增加 while disabled", 0, "A01", "A01_A0101_v", "王五", Qt::Key_N, {}, Answer::Ok, "王五",
         [&](frmPersonWh &w) {
             // A disabled button's letter must do nothing at all: no new candidate, no save, and
             // no n added to the name.
             EXPECT_FALSE(w.isButtonEnabled("Add"));
             EXPECT_EQ(saves, 0);
             EXPECT_TRUE(panel(w)->WhInfo.IsChange());
         }},
        {"a letter no button claims", 3, "A01", "A01_A0101_v", {}, Qt::Key_Q, {}, Answer::Ok, "张三",
         [&](frmPersonWh &w) {
             EXPECT_EQ(saves, 0);
             EXPECT_TRUE(w.isVisible());
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case relies on a fresh start from this call: the first one saves 王小明 and counts one
        // save, while later ones expect 张三 and a count of zero.
        auto w = openForKeys(c.operation, QString::fromLatin1(c.set), c.pasted, QString::fromLatin1(c.focus));
        ASSERT_NE(w, nullptr);
        const QString first = firstField(QString::fromLatin1(c.set));

        ScriptedMessages boxes;
        if (!c.question.isEmpty())
            boxes.expect(c.question, c.answer);
        altKey(c.key);
        EXPECT_TRUE(boxes.allAnswered());
        ASSERT_NE(panel(*w), nullptr);
        // The window object outlives its closing, so the field can be read even after 退出. A letter
        // typed by the key would show here as an addition to the expected text.
        EXPECT_EQ(field(*w, first)->text(), c.fieldAfter);
        c.check(*w);
    }
}

// Esc, pressed in a field or in the grid, leaves as 退出 does: with edits it asks first,
// and a failed save keeps the window and the edits. The close box follows the window's
// own rule and closes without asking.
TEST_F(EditorWindowTest, EscLeavesAsExitDoesAndTheCloseBoxClosesWithoutAsking)
{
    struct Case {
        const char *name;
        const char *set;      // the set opened
        const char *focus;    // where the key is pressed
        QString pasted;       // typed over the set's first field first, when not empty
        bool failSave;
        // Also decides the expected number of saves further down, so cases without a question must
        // hold something other than Yes.
        Answer answer;        // to the question, when one is expected
        bool closeBox;        // closed by the close box instead of Esc
        bool closes;
        QString storedName;
    };
    const QString question = QStringLiteral("数据被修改但未保存，是否保存？");
    const Case cases[] = {
        {"no edits: closes without asking", "A01", "A01_A0101_v", {}, false, Answer::Ok, false, true, "张三"},
        {"No: closes, the edit is dropped", "A01", "A01_A0101_v", "李四", false, Answer::No, false, true, "张三"},
        {"Yes: saves, then closes", "A01", "A01_A0104_v", "李四", false, Answer::Yes, false, true, "李四"},
        {"Yes with a failing save: stays with the edit", "A01", "A01_A0101_v", "李四", true, Answer::Yes, false,
         false, "张三"},
        {"from the grid of a set with several records", "A02", "DGItems", "复旦大学", false, Answer::No, false, true,
         "张三"},
        {"the close box drops the edit without asking", "A01", "A01_A0101_v", "李四", false, Answer::Ok, true, true,
         "张三"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        failSaves = c.failSave;
        auto w = openForKeys(3, QString::fromLatin1(c.set), c.pasted, QString::fromLatin1(c.focus));
        ASSERT_NE(w, nullptr);
        const QString first = firstField(QString::fromLatin1(c.set));

        ScriptedMessages boxes;
        // A question is due just when there are edits and the window is left by Esc. The close box
        // drops edits silently, so scripting an answer for it would leave one unused.
        const bool asks = !c.pasted.isEmpty() && !c.closeBox;
        if (asks)
            boxes.expect(question, c.answer);
        if (c.closeBox)
            w->close();
        else
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_TRUE(boxes.allAnswered());
        if (asks)
            EXPECT_EQ(boxes.only().title, kCaption);
        EXPECT_EQ(w->isVisible(), !c.closes);
        // Counts attempts, not successes: Yes with a failing save also gives 1, and the stored
        // name tells the two apart.
        EXPECT_EQ(saves, c.answer == Answer::Yes ? 1 : 0);
        EXPECT_EQ(db::scalar(conn, "select A0101 from A01 where A00 = ?", {kPerson}).toString(), c.storedName);
        if (!c.closes)
            EXPECT_EQ(field(*w, first)->text(), c.pasted);
    }
    // The last failing case is followed by others that set the switch again; clearing it here
    // keeps the end state independent of the table's order.
    failSaves = false;
}
