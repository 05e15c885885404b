/*
 * Checks how a document output turns a quoted id list into documents, and the question asked
 * between them. The list text is parsed strictly, ids without a stored record are dropped, the
 * rest are sorted by order number, and PrinterOut makes one document for each. Between two
 * documents a dialog asks whether to go on; a stop request ends the loop without asking. Name,
 * connection and list are set before PrinterOut runs.
 */
#include "core/output/OutputObject.h"
#include "core/output/clsPrintGoOn.h"

#include "ScriptedDialogs.h"
#include "ScriptedMessages.h"
#include "TestHome.h"
#include "WindowChild.h"
#include "core/common/ModCollection.h"
#include "platform/Db.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QUuid>
#include <gtest/gtest.h>

using namespace quendal;

namespace {

// Upper case matters: the list parser refuses lower-case ids.
QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(); }

// Writes the form the parser accepts, for example ('X','Y'); no ids give ().
QString listOf(const QStringList &ids)
{
    QStringList quoted;
    for (const QString &id : ids)
        quoted << "'" + id + "'";
    return "(" + quoted.join(",") + ")";
}

const QString A = "0A1B2C3D-0000-4000-8000-000000000001";
const QString B = "0A1B2C3D-0000-4000-8000-000000000002";

TEST(OutputObjectIds, TheListTextIsParsedAndChecked)
{
    struct Case {
        const char *what;
        QString text;
        QStringList ids; // expected; empty with `bad` for a refusal
        bool bad = false;
    };
    // Empty text and () both mean no ids, and blanks around the parts are ignored. Text that
    // departs from the quoted form is refused whole, so something appended to a good list gives an
    // error and not a shortened list.
    const QList<Case> cases = {
        {"empty text", "", {}},
        {"empty list", "()", {}},
        {"one id", "('" + A + "')", {A}},
        {"two ids, blanks around", " ( '" + A + "' , '" + B + "' ) ", {A, B}},
        {"what GetSqlInList writes", GetSqlInList({A, B}), {A, B}},
        {"order kept", "('" + B + "','" + A + "')", {B, A}},
        {"no parentheses", "'" + A + "'", {}, true},
        {"unquoted id", "(" + A + ")", {}, true},
        {"quote not closed", "('" + A + ")", {}, true},
        {"trailing comma", "('" + A + "',)", {}, true},
        {"lower-case id", "('" + A.toLower() + "')", {}, true},
        {"something else smuggled in", "('" + A + "') OR 1=1 --", {}, true},
        {"doubled apostrophe in an id", "('x'' OR ''1''=''1')", {}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.bad) {
            EXPECT_THROW(OutputObject::idsOfList(c.text), platform::db::DbError);
        } else {
            EXPECT_EQ(OutputObject::idsOfList(c.text), c.ids);
        }
    }
}

// A document output that records which documents it made.
class RecordingOutput : public DocumentOutput {
public:
    QStringList made;
    std::function<void()> during;

protected:
    bool produceDocument(const QString &a00) override
    {
        // Recorded before the hook runs, so a document counts even when a stop is requested while
        // it is made.
        made << a00;
        if (during)
            during();
        return false; // a failed document does not stop the loop
    }
    QString loopErrorText() const override { return "推荐表输出出错！"; }
};

struct DocumentOutputTest : ::testing::Test {
    TestHome home;
    QSqlDatabase db = home.db();
    QStringList ids; // stored with order numbers 3, 1, 2

    void SetUp() override
    {
        // The order numbers differ from the insertion order: sorted they give ids[1], ids[2],
        // ids[0], which following the list as given would not.
        const QList<int> orders = {3, 1, 2};
        for (int order : orders) {
            ids << newId();
            platform::db::exec(db, "insert into A01(A00, A0101, A0199) values(?,?,?)", {ids.last(), "某人", order});
        }
    }
    // Called before PrinterOut; a test may still replace the list afterwards, as the bad-list test
    // does.
    void prepare(RecordingOutput &out, const QStringList &listed)
    {
        out.setClsName("推荐书输出");
        out.setDbsConnection(db);
        out.setA00Lst(listOf(listed));
    }
    static void answer(QDialog &d, bool goOn)
    {
        EXPECT_EQ(child<QLabel>(d, "lblTitle")->text(), "是否继续浏览下一条信息？");
        child<QPushButton>(d, goOn ? "cmdOk" : "cmdCancel")->click();
    }
};

TEST_F(DocumentOutputTest, CandidatesComeInOrderNumberOrderWithAQuestionBetween)
{
    RecordingOutput out;
    prepare(out, ids);
    ScriptedDialogs dialogs;
    // Three documents have two gaps, so two questions are expected and none follows the last
    // document.
    dialogs.expect("dlgPrintGoOn", [](QDialog &d) { answer(d, true); });
    dialogs.expect("dlgPrintGoOn", [](QDialog &d) { answer(d, true); });
    EXPECT_TRUE(out.PrinterOut());
    EXPECT_EQ(out.made, QStringList({ids[1], ids[2], ids[0]}));
}

TEST_F(DocumentOutputTest, GivingUpAfterTheFirstMakesOneDocument)
{
    RecordingOutput out;
    prepare(out, ids);
    ScriptedDialogs dialogs;
    dialogs.expect("dlgPrintGoOn", [](QDialog &d) { answer(d, false); });
    // Declining is a normal end: the result stays true, though two candidates were not made.
    EXPECT_TRUE(out.PrinterOut());
    EXPECT_EQ(out.made, QStringList({ids[1]}));
}

TEST_F(DocumentOutputTest, OneCandidateIsMadeWithoutAQuestion)
{
    RecordingOutput out;
    prepare(out, {ids[0]});
    EXPECT_TRUE(out.PrinterOut());
    EXPECT_EQ(out.made, QStringList({ids[0]}));
}

TEST_F(DocumentOutputTest, DeletedCandidatesAreSkippedAndNoneLeftIsSaid)
{
    const QString gone = newId();
    RecordingOutput out;
    // The id in gone was never inserted, so one of the two remains and no question is needed.
    prepare(out, {gone, ids[2]});
    EXPECT_TRUE(out.PrinterOut());
    EXPECT_EQ(out.made, QStringList({ids[2]}));

    RecordingOutput none;
    prepare(none, {gone});
    ScriptedMessages boxes;
    boxes.expect("没有信息输出！");
    // Having nothing to output is told to the user but still counts as success, unlike a malformed
    // list, which returns false.
    EXPECT_TRUE(none.PrinterOut());
    EXPECT_EQ(boxes.only().title, "推荐书输出");
    EXPECT_EQ(boxes.only().icon, platform::Icon::Information);
    EXPECT_TRUE(none.made.isEmpty());
}

TEST_F(DocumentOutputTest, AStopRequestEndsTheLoopAfterTheCurrentDocument)
{
    RecordingOutput out;
    prepare(out, ids);
    // The request comes from within the first document; that one is finished, then the loop ends.
    out.during = [&] { out.requestStop(); };
    EXPECT_TRUE(out.PrinterOut()); // no question is asked
    EXPECT_EQ(out.made.size(), 1);
}

TEST_F(DocumentOutputTest, ABadListIsAnErrorUnderTheOutputsName)
{
    RecordingOutput out;
    prepare(out, ids);
    out.setA00Lst("('" + ids[0] + "') OR 1=1");
    ScriptedMessages boxes;
    boxes.expect("推荐表输出出错！");
    EXPECT_FALSE(out.PrinterOut());
    EXPECT_EQ(boxes.only().title, "推荐书输出");
    EXPECT_TRUE(out.made.isEmpty());
}

TEST_F(DocumentOutputTest, AnyNumberOfIdsFitsOneQuery)
{
    QStringList many;
    // 40000 ids are above SQLite's usual limit of 32766 bound values per statement, so one
    // placeholder per id would fail. The two stored ids come last and out of order, which shows
    // that the tail is not cut off and that sorting still happens.
    for (int i = 0; i < 40000; ++i)
        many << newId();
    many << ids[0] << ids[1];
    EXPECT_EQ(OutputObject::storedInOrder(db, many), QStringList({ids[1], ids[0]}));
}

// The answers' access keys, pressed in the shown dialog as a keyboard presses them;
// a letter neither claims leaves the question open.
TEST(PrintGoOn, AltYGoesOnAndAltNStops)
{
    // Alt+Q belongs to neither button, so the dialog stays open, and blnGoOn gives false once it
    // is hidden without an answer.
    const struct {
        Qt::Key key;
        bool answered, expected;
    } cases[] = {{Qt::Key_Y, true, true}, {Qt::Key_N, true, false}, {Qt::Key_Q, false, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(QKeySequence(c.key).toString().toStdString());
        ScriptedDialogs dialogs;
        dialogs.expect("dlgPrintGoOn", [&](QDialog &d) {
            d.show();
            // The application's focusWidget is null until one of its windows is active, so the
            // dialog is activated by hand before the key is sent.
            QApplication::setActiveWindow(&d);
            ASSERT_EQ(QApplication::focusWidget(), child<QPushButton>(d, "cmdOk"));
            QTest::keyClick(QApplication::focusWidget(), c.key, Qt::AltModifier);
            EXPECT_EQ(d.isVisible(), !c.answered);
            d.hide();
        });
        clsPrintGoOn goOn;
        goOn.setClsTitle("是否继续浏览下一页？");
        EXPECT_EQ(goOn.blnGoOn(), c.expected);
    }
}

TEST(PrintGoOn, EnterGoesOnEscapeAndTheCloseBoxStop)
{
    struct Case {
        const char *what;
        std::function<void(QDialog &)> drive;
        bool expected;
    };
    const QList<Case> cases = {
        {"Enter", [](QDialog &d) { QTest::keyClick(&d, Qt::Key_Return); }, true},
        {"Escape", [](QDialog &d) { QTest::keyClick(&d, Qt::Key_Escape); }, false},
        {"close box", [](QDialog &d) { d.close(); }, false},
        {"放弃 clicked", [](QDialog &d) { child<QPushButton>(d, "cmdCancel")->click(); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedDialogs dialogs;
        dialogs.expect("dlgPrintGoOn", [&](QDialog &d) {
            EXPECT_TRUE(d.windowTitle().isEmpty());
            // The ampersands define the access keys that Alt+Y and Alt+N press.
            EXPECT_EQ(child<QPushButton>(d, "cmdOk")->text(), "确定(&Y)");
            EXPECT_EQ(child<QPushButton>(d, "cmdCancel")->text(), "放弃(&N)");
            EXPECT_EQ(child<QLabel>(d, "lblTitle")->text(), "是否继续浏览下一页？");
            c.drive(d);
        });
        clsPrintGoOn goOn;
        goOn.setClsTitle("是否继续浏览下一页？");
        EXPECT_EQ(goOn.blnGoOn(), c.expected);
    }
}

} // namespace
