/*
 * Checks the move of a unit, with everything below it, to another superior, first by calling
 * moveUnit on the database and then through the window that asks before moving. A level code grows
 * by three characters per level, DmCod is that code filled with zeros to 15, and candidates point
 * to their unit through A0115A. A move therefore has to rewrite units and candidates together or
 * leave both alone. The fixture starts with empty tables, each test inserts its own tree, and the
 * window's lists are filled when it loads, so the tree has to come first.
 */
#include "WindowFixture.h"

#include "ScriptedMessages.h"
#include "WindowChild.h"
#include "admin/UnitMove.h"
#include "admin/frmUnitCodEdit.h"

#include <QAction>
#include <QComboBox>
#include <QMap>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

using namespace quendal;
using platform::Answer;
using platform::Buttons;
using platform::Icon;
using platform::MessageRequest;

namespace {

const QString kCaption = QStringLiteral("归口单位关系调整");
const QString kQuestion = QStringLiteral("该操作将改变所选单位的上级单位属性，请慎重操作！\r\n继续吗？");

struct UnitCodEditTest : WindowFixture {
    UnitCodEditTest()
    {
        platform::setApplicationTitle("测试系统");
        // Free codes are worked out from units and candidates alike, so rows left in either table
        // would shift the expected results.
        sql("delete from A01");
        sql("delete from KDTB76");
    }
    std::unique_ptr<frmUnitCodEdit> win;

    // The window's controls, by object name.
    QComboBox *cmbSuperiorUnit() const { return child<QComboBox>(*win, "cmbSuperiorUnit"); }
    QComboBox *cmbUnitName() const { return child<QComboBox>(*win, "cmbUnitName"); }
    QPushButton *cmdExit() const { return child<QPushButton>(*win, "cmdExit"); }
    QPushButton *cmdOK() const { return child<QPushButton>(*win, "cmdOK"); }

    void unit(const QString &lev, const QString &name = QString())
    {
        // The zeros complete the code to 15 characters: 001002 becomes 001002000000000, and a
        // level code of 15 gets none. Without a name, the unit is called 单位 followed by its level
        // code.
        sql("insert into KDTB76(DmCod,DmCpt,DmLevCod) values(?,?,?)",
            {lev + QString(15 - lev.size(), u'0'), name.isEmpty() ? "单位" + lev : name, lev});
    }
    void candidate(const QString &id, const QString &unitCode)
    {
        // The unit code is stored as given, with no look at KDTB76, so a test can also create a
        // candidate whose unit does not exist.
        sql("insert into A01(A00,A0101,A0115A) values(?,?,?)", {id, "某人", unitCode});
    }
    // DmCod -> DmLevCod of every unit.
    QMap<QString, QString> units()
    {
        // The map sorts by key, so comparisons do not depend on the order in which the query
        // returns the rows.
        QMap<QString, QString> out;
        for (auto rs = platform::db::query(db(), "select DmCod,DmLevCod from KDTB76"); !rs.eof(); rs.moveNext())
            out.insert(rs.text("DmCod"), rs.text("DmLevCod"));
        return out;
    }
    // Candidate id -> A0115A.
    QMap<QString, QString> candidates()
    {
        QMap<QString, QString> out;
        for (auto rs = platform::db::query(db(), "select A00,A0115A from A01"); !rs.eof(); rs.moveNext())
            out.insert(rs.text("A00"), rs.text("A0115A"));
        return out;
    }
    // This unit, two subordinates, one of them with a subordinate; a candidate
    // in each and one whose unit no longer exists.
    void smallTree()
    {
        // 001001 has nothing below it, so the first code free under it is 001001001. Several tests
        // move 001002 there and rely on that.
        for (const char *lev : {"001", "001001", "001002", "001002001"})
            unit(lev);
        candidate("c1", "001001000000000");
        candidate("c2", "001002000000000");
        candidate("c3", "001002001000000");
        candidate("c0", "001000000000000");
        // This code starts with 001002, the unit most often moved. Recoding candidates by that
        // prefix, instead of by the codes of existing units, would wrongly change it.
        candidate("orphan", "001002005000000");
    }
    frmUnitCodEdit &open()
    {
        win = std::make_unique<frmUnitCodEdit>(state);
        win->LoadForm();
        EXPECT_FALSE(win->IsLoadError);
        win->show();
        return *win;
    }
    static QStringList entries(const QComboBox *combo)
    {
        QStringList out;
        for (int i = 0; i < combo->count(); ++i)
            out << combo->itemText(i);
        return out;
    }
    static void choose(QComboBox *combo, const QString &code)
    {
        for (int i = 0; i < combo->count(); ++i)
            if (combo->itemText(i).startsWith(code + "|"))
                return combo->setCurrentIndex(i);
        // The previous selection stays in place after this failure, and the test continues with
        // it.
        ADD_FAILURE() << "no entry " << code.toStdString();
    }
};

// The request a plain notice of this window must equal, so buttons, icon and title are compared
// along with the text.
MessageRequest info(const QString &text) { return {text, Buttons::Ok, Icon::Information, kCaption, 1}; }

TEST_F(UnitCodEditTest, TheMoveRecodesTheSubtreeAndItsCandidates)
{
    smallTree();
    // The moved unit gets 001001001, and its child keeps its last group behind the new prefix:
    // 001002001 becomes 001001001001.
    const UnitMovePlan plan = moveUnit(db(), "001002", "001001");
    ASSERT_FALSE(plan.refused()) << plan.refusal.toStdString();
    // The plan lists the moved unit first and then the unit below it, each with old code, old
    // level code, new code and new level code.
    EXPECT_EQ(plan.rows, (QList<UnitRecode>{{"001002000000000", "001002", "001001001000000", "001001001"},
                                            {"001002001000000", "001002001", "001001001001000", "001001001001"}}));
    EXPECT_EQ(units(), (QMap<QString, QString>{{"001000000000000", "001"},
                                               {"001001000000000", "001001"},
                                               {"001001001000000", "001001001"},
                                               {"001001001001000", "001001001001"}}));
    // Candidates of units outside the subtree, and those of no unit, stay.
    EXPECT_EQ(candidates(), (QMap<QString, QString>{{"c0", "001000000000000"},
                                                    {"c1", "001001000000000"},
                                                    {"c2", "001001001000000"},
                                                    {"c3", "001001001001000"},
                                                    {"orphan", "001002005000000"}}));
}

TEST_F(UnitCodEditTest, TheNewCodeIsTheNextFreeGroupBelowTheSuperior)
{
    // In the first case the unit itself still occupies 001002, so it moves on to 001003 and does
    // not get its old code back. In the second, 001001002 contains the text 001002 but does not
    // begin with it, so it is no descendant and the move is allowed. In the deep case, 001001 is
    // taken and the unit becomes 001002; the codes below get shorter, from 15 characters to 12. In
    // the last, the unit is asked for as 00100A although it is stored as 00100a.
    const struct {
        const char *what;
        QStringList units;
        QStringList candidateCodes;
        QString unit, superior;
        QMap<QString, QString> moved; // old DmLevCod -> new DmLevCod
    } cases[] = {
        {"under its present superior",
         {"001", "001001", "001002", "001002001"},
         {},
         "001002",
         "001",
         {{"001002", "001003"}, {"001002001", "001003001"}}},
        {"under a unit whose code contains the unit's",
         {"001", "001001", "001001002", "001002"},
         {},
         "001002",
         "001001002",
         {{"001002", "001001002001"}}},
        // A group that only candidates still carry is not handed out again.
        {"past a group left to orphaned candidates",
         {"001", "001001", "001002"},
         {"001001001000000"},
         "001002",
         "001001",
         {{"001002", "001001002"}}},
        {"a deep subtree under the top unit",
         {"001", "001001", "001001001", "001001001001", "001001001001001"},
         {},
         "001001001",
         "001",
         {{"001001001", "001002"}, {"001001001001", "001002001"}, {"001001001001001", "001002001001"}}},
        {"codes stored in lower case",
         {"001", "00100a", "00100a001", "001009"},
         {},
         "00100A",
         "001009",
         {{"00100a", "001009001"}, {"00100a001", "001009001001"}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one database, so each starts by clearing what the one before moved.
        sql("delete from A01");
        sql("delete from KDTB76");
        for (const QString &lev : c.units)
            unit(lev);
        int n = 0;
        for (const QString &code : c.candidateCodes)
            candidate(QString::number(++n), code);
        const UnitMovePlan plan = moveUnit(db(), c.unit, c.superior);
        ASSERT_FALSE(plan.refused()) << plan.refusal.toStdString();
        // Collects the plan as old to new, so a unit recoded without being listed in the case
        // fails the comparison, as does a listed one that was left out.
        QMap<QString, QString> moved;
        for (const UnitRecode &r : plan.rows) {
            moved.insert(r.oldLevCod, r.newLevCod);
            // Both new codes have to agree: the full code is the level code filled with zeros to
            // 15.
            EXPECT_EQ(r.newCod, r.newLevCod + QString(15 - r.newLevCod.size(), u'0'));
        }
        EXPECT_EQ(moved, c.moved);
        for (const UnitRecode &r : plan.rows)
            EXPECT_EQ(units().value(r.newCod), r.newLevCod);
        // A new code that met an existing one could lose a unit; the unchanged count rules that
        // out.
        EXPECT_EQ(units().size(), c.units.size());
    }
}

TEST_F(UnitCodEditTest, RefusedMovesChangeNothing)
{
    // At 15 characters this is the fifth and last level, which makes the subtree of 001002 too
    // deep for any place below level one.
    const QString deepest = "001002001001001";
    // The order of the checks shows in the data. 00100200100a is in no table, yet it is refused as
    // a descendant because it begins with 001002. 001001001 does not exist either, but the length
    // decides first: the new code of 001002001 would have 12 characters and its deepest unit 18.
    // The superior 002, also absent, passes the length check and ends with the refusal for having
    // no code to give.
    const struct {
        QString unit, superior, refusal;
    } cases[] = {
        {"", "001001", "请选择要调整的单位！"},
        {"  ", "001001", "请选择要调整的单位！"},
        {"001", "002", "请选择要调整的单位！"},
        {"001002", "", "请选择要设置的上级单位！"},
        {"001002", "001002", "被调整单位与将要设置的上级单位不能为同一单位！"},
        {"001002", "001002001", "被调整单位不能将其下级单位调整为该单位的上级单位！"},
        {"001002", "001002001001", "被调整单位不能将其下级单位调整为该单位的上级单位！"},
        {"001002", "00100200100a", "被调整单位不能将其下级单位调整为该单位的上级单位！"},
        {"001077", "001001", "单位代码表中没有被调整的单位，不能调整！"},
        // The subtree of 001002 reaches the fifth level: 18 characters below any unit of level 2.
        {"001002", "001001", "调整后被调整单位或其下级单位的代码将超过五级（15位），不能调整到该上级单位之下！"},
        {"001002001", "001001001", "调整后被调整单位或其下级单位的代码将超过五级（15位），不能调整到该上级单位之下！"},
        {"001001", "001003", "该上级单位之下已没有可用的单位代码，不能调整！"},
        {"001001", "002", "该上级单位之下已没有可用的单位代码，不能调整！"},
    };
    // 001003ZZZ takes the last group below 001003. The search goes on from the highest group and
    // does not return to gaps, so moving there is refused although 001003001 is unused.
    for (const char *lev : {"001", "001001", "001002", "001002001", "001002001001", "001003", "001003ZZZ"})
        unit(lev);
    unit(deepest);
    candidate("c1", "001002001001001");
    candidate("c2", "001001000000000");
    const auto unitsBefore = units();
    const auto candidatesBefore = candidates();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.unit.toStdString() + " under " + c.superior.toStdString());
        // No box is scripted, since moveUnit is expected to hand its refusal back as text and
        // leave showing it to the window.
        ScriptedMessages boxes;
        const UnitMovePlan plan = moveUnit(db(), c.unit, c.superior);
        EXPECT_EQ(plan.refusal, c.refusal);
        EXPECT_TRUE(plan.rows.isEmpty());
        EXPECT_EQ(units(), unitsBefore);
        EXPECT_EQ(candidates(), candidatesBefore);
    }
}

// A trigger that fails the update of the second moved unit's candidates.
void failSecondCandidateUpdate(UnitCodEditTest &t)
{
    // The condition fits smallTree() with 001002 moved under 001001. Candidate c2 gets
    // 001001001000000 and passes; c3 would get this code and fails, when part of the work is
    // already done.
    t.sql("create trigger fail_move before update of A0115A on A01 when new.A0115A = '001001001001000' "
          "begin select raise(abort, '磁盘已满'); end");
}

TEST_F(UnitCodEditTest, AFailurePartWayLeavesEverythingAsItWas)
{
    smallTree();
    failSecondCandidateUpdate(*this);
    const auto unitsBefore = units();
    const auto candidatesBefore = candidates();
    EXPECT_THROW(moveUnit(db(), "001002", "001001"), platform::db::DbError);
    EXPECT_EQ(units(), unitsBefore);
    EXPECT_EQ(candidates(), candidatesBefore);
    // A transaction left open would take in later statements on the same connection, so the
    // failure must also bring the depth back to zero.
    EXPECT_EQ(platform::db::transactionDepth(db()), 0);
}

TEST_F(UnitCodEditTest, TheWindowListsTheUnitsToMoveAndTheSuperiors)
{
    smallTree();
    unit("002", "外单位");
    open();
    EXPECT_EQ(win->windowTitle(), kCaption);
    // Shorter level codes come first, so 002 stands before 001001. The user's own unit 001 is
    // missing here because it cannot be moved, but the list of superiors below contains it.
    EXPECT_EQ(entries(cmbUnitName()),
              (QStringList{"002|外单位", "001001|单位001001", "001002|单位001002", "001002001|单位001002001"}));
    EXPECT_EQ(entries(cmbSuperiorUnit()), (QStringList{"001|单位001", "002|外单位", "001001|单位001001",
                                                       "001002|单位001002", "001002001|单位001002001"}));
    EXPECT_EQ(cmbUnitName()->currentIndex(), 0);
    EXPECT_EQ(cmbSuperiorUnit()->currentIndex(), 0);
    EXPECT_EQ(cmdOK()->text(), "确定");
    EXPECT_EQ(cmdExit()->text(), "返回");
}

TEST_F(UnitCodEditTest, AListThatCannotBeReadIsReportedAndTheWindowStillOpens)
{
    unit("001");
    // Makes the queries on the unit table fail. The window has two lists to fill, which is why two
    // reports are scripted.
    sql("alter table KDTB76 rename to KDTB76_gone");
    ScriptedMessages boxes;
    boxes.expect("FillControl:").expect("FillControl:");
    win = std::make_unique<frmUnitCodEdit>(state);
    win->LoadForm();
    EXPECT_FALSE(win->IsLoadError);
    EXPECT_EQ(cmbUnitName()->count(), 0);
    EXPECT_EQ(cmbSuperiorUnit()->count(), 0);
}

TEST_F(UnitCodEditTest, AMoveAsksThenSavesAndRefillsTheLists)
{
    smallTree();
    open();
    choose(cmbUnitName(), "001002");
    choose(cmbSuperiorUnit(), "001001");
    ScriptedMessages boxes;
    // The question must come before the success notice; the full comparison below also fixes their
    // buttons, icon and title.
    boxes.expect(kQuestion, Answer::Yes).expect("保存成功！");
    cmdOK()->click();
    EXPECT_EQ(boxes.shown(),
              (QList<MessageRequest>{{kQuestion, Buttons::YesNo, Icon::Information, kCaption, 1}, info("保存成功！")}));
    EXPECT_EQ(candidates().value("c3"), "001001001001000");
    // The lists were read again after the move: the names are unchanged, but 001002 now appears as
    // 001001001, and the selection is back on the first entry.
    EXPECT_EQ(entries(cmbUnitName()),
              (QStringList{"001001|单位001001", "001001001|单位001002", "001001001001|单位001002001"}));
    EXPECT_EQ(cmbUnitName()->currentIndex(), 0);
    EXPECT_EQ(entries(cmbSuperiorUnit()).size(), 4);
    EXPECT_EQ(cmbSuperiorUnit()->currentIndex(), 0);
}

TEST_F(UnitCodEditTest, AnsweringNoOrARefusalChangesNothing)
{
    smallTree();
    open();
    const auto unitsBefore = units();
    choose(cmbUnitName(), "001002");
    // This superior lies below the unit, so the move is bound to be refused. Answering No must end
    // it before that refusal is shown.
    choose(cmbSuperiorUnit(), "001002001");
    {
        ScriptedMessages boxes;
        boxes.expect(kQuestion, Answer::No);
        cmdOK()->click();
    }
    {
        ScriptedMessages boxes;
        boxes.expect(kQuestion, Answer::Yes).expect("被调整单位不能将其下级单位调整为该单位的上级单位！");
        cmdOK()->click();
        EXPECT_EQ(boxes.shown().last(), info("被调整单位不能将其下级单位调整为该单位的上级单位！"));
    }
    // A superior that is gone by the time of the move has no code to give.
    choose(cmbSuperiorUnit(), "001001");
    // Removed after the lists were filled, so the window still offers the unit. The move has to
    // work from the database and not from the list.
    sql("delete from KDTB76 where DmLevCod = '001001'");
    {
        ScriptedMessages boxes;
        boxes.expect(kQuestion, Answer::Yes).expect("该上级单位之下已没有可用的单位代码，不能调整！");
        cmdOK()->click();
    }
    // The one missing unit is the row this test deleted itself.
    EXPECT_EQ(units().size(), unitsBefore.size() - 1);
    EXPECT_EQ(units().value("001002000000000"), "001002");
}

TEST_F(UnitCodEditTest, AFailedMoveShowsItsTextAndNoSuccess)
{
    smallTree();
    open();
    choose(cmbUnitName(), "001002");
    choose(cmbSuperiorUnit(), "001001");
    failSecondCandidateUpdate(*this);
    const auto unitsBefore = units();
    const auto candidatesBefore = candidates();
    ScriptedMessages boxes;
    boxes.expect(kQuestion, Answer::Yes).expectDbFailure("磁盘已满");
    cmdOK()->click();
    ASSERT_EQ(boxes.shown().size(), 2);
    EXPECT_EQ(boxes.shown().last().icon, Icon::Critical);
    EXPECT_EQ(boxes.shown().last().title, kCaption);
    EXPECT_EQ(units(), unitsBefore);
    EXPECT_EQ(candidates(), candidatesBefore);
    // The lists were not refilled after the failure, so the chosen unit is still selected for
    // another try.
    EXPECT_EQ(cmbUnitName()->currentText(), "001002|单位001002");
}

TEST_F(UnitCodEditTest, AFailureWhileTheNewCodeIsSoughtIsAFailureNotAFullLevel)
{
    smallTree();
    open();
    choose(cmbUnitName(), "001002");
    choose(cmbSuperiorUnit(), "001001");
    const auto unitsBefore = units();
    // The units are read, but the candidates' codes, which a free code must avoid, cannot be.
    sql("alter table A01 rename to A01_away");
    ScriptedMessages boxes;
    boxes.expect(kQuestion, Answer::Yes).expect("单位没有调整：数据库操作失败。数据库中的数据没有任何改变。");
    cmdOK()->click();
    ASSERT_EQ(boxes.shown().size(), 2);
    EXPECT_EQ(boxes.shown().last().title, kCaption);
    // The box text stays general, and the database's own message goes into the details.
    EXPECT_TRUE(boxes.shown().last().details.contains("no such table: A01"));
    sql("alter table A01_away rename to A01");
    EXPECT_EQ(units(), unitsBefore);
}

TEST_F(UnitCodEditTest, WithOnlyThisUnitThereIsNothingToMove)
{
    unit("001", "某研究所");
    // Registered under the menu name so that the main window can open the form itself, as a child
    // of its window area.
    state.Windows.install("MnuUnitCodEdit", makeWindow<frmUnitCodEdit>());
    FrmMain *w = makeMain();
    ASSERT_TRUE(w->LoadForm());
    w->show();
    w->openFeatureWindow("MnuUnitCodEdit");
    auto *form = w->findChild<frmUnitCodEdit *>();
    ASSERT_NE(form, nullptr);
    EXPECT_NE(qobject_cast<QMdiSubWindow *>(form->parentWidget()), nullptr);
    // The menu entry is disabled while its window is open and enabled again once the window is
    // gone.
    EXPECT_FALSE(w->menuItem("MnuUnitCodEdit")->isEnabled());
    EXPECT_EQ(child<QComboBox>(*form, "cmbUnitName")->count(), 0);
    EXPECT_EQ(child<QComboBox>(*form, "cmbSuperiorUnit")->count(), 1);
    // With nothing to choose, the focus starts on the button that leaves the window.
    EXPECT_EQ(form->focusWidget(), child<QPushButton>(*form, "cmdExit"));
    {
        ScriptedMessages boxes;
        // The question is asked even with an empty list; the missing selection is refused after
        // the Yes.
        boxes.expect(kQuestion, Answer::Yes).expect("请选择要调整的单位！");
        child<QPushButton>(*form, "cmdOK")->click();
        EXPECT_EQ(boxes.shown().last(), info("请选择要调整的单位！"));
    }
    child<QPushButton>(*form, "cmdExit")->click();
    // The closed window may still wait for its deferred deletion, which has to run before
    // findChild() can come back empty.
    flushDeletes();
    EXPECT_EQ(w->findChild<frmUnitCodEdit *>(), nullptr);
    EXPECT_TRUE(w->menuItem("MnuUnitCodEdit")->isEnabled());
}

TEST_F(UnitCodEditTest, TheFocusStartsOnTheUnitToMove)
{
    smallTree();
    state.Windows.install("MnuUnitCodEdit", makeWindow<frmUnitCodEdit>());
    FrmMain *w = makeMain();
    ASSERT_TRUE(w->LoadForm());
    w->show();
    w->openFeatureWindow("MnuUnitCodEdit");
    auto *form = w->findChild<frmUnitCodEdit *>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->focusWidget(), child<QComboBox>(*form, "cmbUnitName"));
    // Coming back to the window from another one starts over at the unit to move.
    child<QPushButton>(*form, "cmdOK")->setFocus();
    auto *area = w->findChild<QMdiArea *>();
    ASSERT_NE(area, nullptr);
    QMdiSubWindow *own = area->activeSubWindow();
    ASSERT_NE(own, nullptr);
    QMdiSubWindow *other = area->addSubWindow(new QWidget);
    other->show();
    area->setActiveSubWindow(other);
    // Going to the other window and back activates this one again, which is what resets the focus.
    area->setActiveSubWindow(own);
    EXPECT_EQ(form->focusWidget(), child<QComboBox>(*form, "cmbUnitName"));
}

} // namespace
