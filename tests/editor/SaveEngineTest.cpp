/*
 * Drives SaveEngine::Save against a test database, then reads the tables back to see what was
 * stored. A save is built from a Request (set, person, record number, order field), the panel's
 * controls and the field items of the set, so the helpers below build those inputs. The Result
 * tells whether the save went through, which number the record received and which control should
 * take the focus. Refused and failed saves must show one message box, scripted before the call,
 * and leave the rows as they were.
 */
#include "editor/SaveEngine.h"

#include "DatabaseFaults.h"
#include "ScriptedMessages.h"
#include "TestHome.h"
#include "editor/FieldModel.h"
#include "platform/Db.h"
#include "tests/editor/EditorTestData.h"

#include <gtest/gtest.h>

using namespace dossora;
using namespace editortest;
namespace db = platform::db;

namespace {

// DealType 0 is used here for a candidate without a row in A01, and the tests on existing rows
// pass 3. PersonType 2 is the value the first test expects back in A0136, as no control there
// supplies that column.
SaveEngine::Request request(const QString &table, const QString &person, int dealType = 0, qint16 id = 0,
                            bool mult = false, const QString &order = QString())
{
    SaveEngine::Request r;
    r.DealType = dealType;
    r.PersonType = 2;
    r.WhInfo.setTabId(table);
    r.WhInfo.setPersonID(person);
    r.WhInfo.setId(id);
    r.WhInfo.setIsMult(mult);
    r.WhInfo.setFldOrder(order);
    return r;
}

// The id is the number the window gives the record, whether or not a row with it exists. With two
// rows stored, id 3 adds a record and id 2 changes one. A0201 is the field the set is numbered by
// after the save.
SaveEngine::Request studyRequest(qint16 id) { return request("A02", kPerson, 3, id, true, "A0201"); }

// The controls of the study panel for one record.
QList<FieldControl> study(const QString &start, const QString &school)
{
    // Control names are table, column and "_v", which is how a control finds its field and column.
    // The second month stays at its empty picture, which is accepted because that field is not
    // required.
    return {maskedBox("A02_A0201_v", kMonthMask, start), maskedBox("A02_A0201A_v", kMonthMask, kEmptyMonth),
            textBox("A02_A0202_v", school), textBox("A02_A0203_v", ""), textBox("A02_A0204_v", "")};
}

// "number:start:school" of the candidate's study records, by number.
QStringList studies(const QSqlDatabase &conn, const QString &person = kPerson)
{
    // Sorting by the stored number makes each string show both number and place, so a duplicate or
    // missing number after a renumbering shows up in a plain list comparison.
    db::RowSet rs = db::query(conn, "select A0299, A0201, A0202 from A02 where A00 = ? order by A0299", {person});
    QStringList rows;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        rows << rs.text("A0299") + ":" + rs.text("A0201") + ":" + rs.text("A0202");
    return rows;
}

QList<FieldControl> basicControls(const QString &name, const QString &birth, const QString &id)
{
    // The birth date has to agree with the identity number or the save is refused: 110101 620315
    // 123 carries 62-03-15, which matches 1962年03月15日. The postcode is left at its empty picture,
    // to show how an empty masked text is stored.
    return {textBox("A01_A0101_v", name), maskedBox("A01_A0104_v", kDayMask, birth), textBox("A01_A0131_v", id),
            maskedBox("A01_A0117_v", "######", "______"), maskedBox("A01_A0108_v", kMonthMask, "1985年07月")};
}

} // namespace

// The next order number is one above the highest stored: 1 in an empty table, and 8 once the
// existing row holds 7.
TEST(SaveEngine, ANewCandidateRecordGetsTheNextOrderNumberAndItsKind)
{
    TestHome home;
    QSqlDatabase conn = home.db();
    const cFieldItems items = GetFieldItems(conn, "A01");

    SaveEngine::Result r = SaveEngine::Save(conn, request("A01", kPerson),
                                            basicControls("张三", "1962年03月15日", "110101620315123"), &items);
    ASSERT_TRUE(r.saved);
    EXPECT_EQ(r.orderNumber, 1);
    EXPECT_TRUE(r.nameRead);
    EXPECT_EQ(r.personName, "张三");
    // typeof shows the storage class that toString() would hide, and "is null" tells stored empty
    // text from Null, since both read back as an empty string.
    db::RowSet row = db::query(conn,
                               "select A0101, A0104, typeof(A0104), A0131, A0117, A0117 is null, A0108, A0136, "
                               "typeof(A0136), A0199 from A01 where A00 = ?",
                               {kPerson});
    ASSERT_EQ(row.recordCount(), 1);
    EXPECT_EQ(row.at(0, 0).toString(), "张三");
    EXPECT_EQ(row.at(0, 1).toString(), "1962-03-15");
    EXPECT_EQ(row.at(0, 2).toString(), "text");
    EXPECT_EQ(row.at(0, 3).toString(), "110101620315123");
    EXPECT_EQ(row.at(0, 4).toString(), ""); // an empty masked text is written as empty text
    EXPECT_EQ(row.at(0, 5).toInt(), 0);
    // A month without a day is stored as the first of that month.
    EXPECT_EQ(row.at(0, 6).toString(), "1985-07-01");
    EXPECT_EQ(row.at(0, 7).toInt(), 2);
    EXPECT_EQ(row.at(0, 8).toString(), "integer");
    EXPECT_EQ(row.at(0, 9).toInt(), 1);

    // Raising the one stored number to 7 separates "highest plus one", which gives 8, from "row
    // count plus one", which would give 2.
    db::exec(conn, "update A01 set A0199 = 7");
    r = SaveEngine::Save(conn, request("A01", kOther), basicControls("李四", "1970年01月02日", "110101700102123"),
                         &items);
    ASSERT_TRUE(r.saved);
    EXPECT_EQ(r.orderNumber, 8);
    EXPECT_EQ(db::scalar(conn, "select A0199 from A01 where A00 = ?", {kOther}).toInt(), 8);
}

TEST(SaveEngine, AnExistingCandidateRecordIsUpdatedColumnByColumn)
{
    TestHome home;
    QSqlDatabase conn = home.db();
    // The stored values differ from what a new record would get, so a column that the update
    // wrongly touches is noticed.
    db::exec(conn,
             "insert into A01 (A00, A0101, A0104, A0108, A0136, A0140, A0199) "
             "values (?, '张三', '1962-03-15', '1985-07-01', 3, '某大学', 4)",
             {kPerson});
    cFieldItems items = GetFieldItems(conn, "A01");
    // The control A01_A0136_v needs a field to resolve to, because a value control without one
    // ends the save with an error.
    addItem(items, "A01", "A0136", "类别", "int");

    // An emptied masked date becomes Null; an emptied whole number keeps its value;
    // fields without a control keep theirs.
    const QList<FieldControl> controls{textBox("A01_A0101_v", "张三丰"),
                                       maskedBox("A01_A0104_v", kDayMask, "1962年03月15日"),
                                       textBox("A01_A0131_v", "110101620315123"),
                                       maskedBox("A01_A0108_v", kMonthMask, kEmptyMonth), textBox("A01_A0136_v", "")};
    const SaveEngine::Result r = SaveEngine::Save(conn, request("A01", kPerson, 3), controls, &items);
    ASSERT_TRUE(r.saved);
    EXPECT_EQ(r.personName, "张三丰");
    db::RowSet row =
        db::query(conn, "select A0101, A0108 is null, A0136, A0140, A0199 from A01 where A00 = ?", {kPerson});
    EXPECT_EQ(row.at(0, 0).toString(), "张三丰");
    EXPECT_EQ(row.at(0, 1).toInt(), 1);
    // 3 is the value from the insert above. It also differs from the request's PersonType 2, so an
    // update does not write the person type into this column.
    EXPECT_EQ(row.at(0, 2).toInt(), 3);
    EXPECT_EQ(row.at(0, 3).toString(), "某大学");
    EXPECT_EQ(row.at(0, 4).toInt(), 4);
}

// Rules and columns come from the controls passed in, not from the field list. The required A0101
// has no value control here, so it raises no message although its column is Null.
TEST(SaveEngine, AnExistingCandidateRecordWithNothingToWriteIsSaved)
{
    TestHome home;
    QSqlDatabase conn = home.db();
    db::exec(conn, "insert into A01 (A00, A0101, A0199) values (?, NULL, 1)", {kPerson});
    const cFieldItems items = GetFieldItems(conn, "A01");
    // A trigger would fail any statement: none runs.
    db::exec(conn, "create trigger no_update before update on A01 begin select raise(abort, 'written'); end");
    // The name ends in "_c", not "_v", so the control gives no column to write. An update without
    // columns has to be skipped and still count as saved.
    const SaveEngine::Result r =
        SaveEngine::Save(conn, request("A01", kPerson, 3), {textBox("A01_A0101_c", "label")}, &items);
    EXPECT_TRUE(r.saved);
    EXPECT_EQ(r.personName, "");
}

// Both required fields are empty, and their lines are gathered into one box instead of stopping at
// the first. The focus goes to the control of the first line.
TEST(SaveEngine, RefusedRulesShowOneBoxAndWriteNothing)
{
    TestHome home;
    QSqlDatabase conn = home.db();
    addCandidate(conn, kPerson, "张三");
    addStudy(conn, kPerson, 1, "1990-09-01", "甲大学");
    const cFieldItems items = GetFieldItems(conn, "A02");

    ScriptedMessages boxes;
    // A part of the text is enough for the script; the whole text is compared further down.
    boxes.expect("起始年月 为必填项");
    const SaveEngine::Result r = SaveEngine::Save(conn, studyRequest(1), study(kEmptyMonth, ""), &items);
    EXPECT_FALSE(r.saved);
    EXPECT_EQ(r.focusControl, "A02_A0201_v");
    const platform::MessageRequest box = boxes.only();
    // The spacing is part of the expected text: the first required line has one space after the
    // caption, a later one has two.
    EXPECT_EQ(box.text, "起始年月 为必填项\r\n就读院校  为必填项");
    EXPECT_EQ(box.title, "错误信息");
    EXPECT_EQ(box.icon, platform::Icon::None);
    EXPECT_EQ(box.buttons, platform::Buttons::Ok);
    EXPECT_EQ(studies(conn), QStringList{"1:1990-09-01:甲大学"});
}

// Both saves send DealType 3. The first finds no row for the person and inserts one, the second
// finds that row and updates it, so the row count has to stay at 1.
TEST(SaveEngine, ASingleRecordSetIsInsertedThenUpdatedInItsShownColumns)
{
    TestHome home;
    QSqlDatabase conn = home.db();
    addCandidate(conn, kPerson, "张三");
    const cFieldItems items = GetFieldItems(conn, "A13");
    // The empty number A1301 is left out of the insert and therefore reads back as Null. The
    // half-ticked check box is stored as 2.
    const QList<FieldControl> controls{textBox("A13_A1302_v", "12"), textBox("A13_A1301_v", ""),
                                       memoBox("A13_A1305_v", "概述"), checkBox("A13_A1304_v", Qt::PartiallyChecked)};
    ASSERT_TRUE(SaveEngine::Save(conn, request("A13", kPerson, 3), controls, &items).saved);
    db::RowSet row = db::query(conn,
                               "select A1302, typeof(A1302), A1301 is null, A1305, A1304, typeof(A1304) "
                               "from A13 where A00 = ?",
                               {kPerson});
    ASSERT_EQ(row.recordCount(), 1);
    EXPECT_EQ(row.at(0, 0).toInt(), 12);
    EXPECT_EQ(row.at(0, 1).toString(), "integer");
    EXPECT_EQ(row.at(0, 2).toInt(), 1);
    EXPECT_EQ(row.at(0, 3).toString(), "概述");
    EXPECT_EQ(row.at(0, 4).toInt(), 2);
    EXPECT_EQ(row.at(0, 5).toString(), "integer");

    // One control is passed, so A1302 is the one column this update may change.
    const SaveEngine::Result r =
        SaveEngine::Save(conn, request("A13", kPerson, 3), {textBox("A13_A1302_v", "5")}, &items);
    EXPECT_TRUE(r.saved);
    // Numbering belongs to sets with several records, so a single-record set reports 0.
    EXPECT_EQ(r.recordNumber, 0);
    // Columns without a control keep their stored values.
    row = db::query(conn, "select A1302, A1305, A1304 from A13 where A00 = ?", {kPerson});
    ASSERT_EQ(row.recordCount(), 1);
    EXPECT_EQ(row.at(0, 0).toInt(), 5);
    EXPECT_EQ(row.at(0, 1).toString(), "概述");
    EXPECT_EQ(row.at(0, 2).toInt(), 2);
}

// Each step starts from the rows the previous one left, so the steps cannot be reordered. After a
// save the person's records are numbered from 1 in the order of the order field, and
// Result::recordNumber gives the new number of the saved record, which can differ from the one
// requested.
TEST(SaveEngine, ASeveralRecordSetIsRenumberedInTheOrderOfItsOrderField)
{
    TestHome home;
    QSqlDatabase conn = home.db();
    addCandidate(conn, kPerson, "张三");
    addCandidate(conn, kOther, "李四", 2);
    addStudy(conn, kPerson, 1, "1990-09-01", "甲");
    addStudy(conn, kPerson, 2, "1995-09-01", "乙");
    // The second person's row shows that renumbering stays within one person; it is checked at the
    // end.
    addStudy(conn, kOther, 1, "1980-09-01", "他");
    const cFieldItems items = GetFieldItems(conn, "A02");

    // A new record, numbered 3 by the window, sorts first.
    SaveEngine::Result r = SaveEngine::Save(conn, studyRequest(3), study("1985年09月", "丙"), &items);
    ASSERT_TRUE(r.saved);
    EXPECT_EQ(r.recordNumber, 1);
    EXPECT_EQ(studies(conn), (QStringList{"1:1985-09-01:丙", "2:1990-09-01:甲", "3:1995-09-01:乙"}));

    // Record 3 moved to the front.
    r = SaveEngine::Save(conn, studyRequest(3), study("1980年01月", "乙"), &items);
    ASSERT_TRUE(r.saved);
    EXPECT_EQ(r.recordNumber, 1);
    EXPECT_EQ(studies(conn), (QStringList{"1:1980-01-01:乙", "2:1985-09-01:丙", "3:1990-09-01:甲"}));

    // A descending order field from the metadata; equal values keep the number order.
    SaveEngine::Request desc = studyRequest(2);
    desc.WhInfo.setFldOrder("A0201 desc");
    r = SaveEngine::Save(conn, desc, study("1990年09月", "丙"), &items);
    ASSERT_TRUE(r.saved);
    EXPECT_EQ(studies(conn), (QStringList{"1:1990-09-01:丙", "2:1990-09-01:甲", "3:1980-01-01:乙"}));
    EXPECT_EQ(r.recordNumber, 1);

    // Without an order field the record numbers keep the order.
    SaveEngine::Request byNumber = studyRequest(3);
    byNumber.WhInfo.setFldOrder("");
    ASSERT_TRUE(SaveEngine::Save(conn, byNumber, study("2000年01月", "乙"), &items).saved);
    EXPECT_EQ(studies(conn), (QStringList{"1:1990-09-01:丙", "2:1990-09-01:甲", "3:2000-01-01:乙"}));

    EXPECT_EQ(studies(conn, kOther), QStringList{"1:1980-09-01:他"});
}

// Inserting into the middle of a long set shifts about 150 rows by one, where any clash or gap
// between old and new numbers would show.
TEST(SaveEngine, RenumberingKeepsNumbersUniquePastTwoHundredRows)
{
    TestHome home;
    QSqlDatabase conn = home.db();
    addCandidate(conn, kPerson, "张三");
    addCandidate(conn, kOther, "李四", 2);
    {
        // One transaction holds all the seed rows, which spares a separate commit for each insert.
        // It ends with this block, before the save under test begins.
        db::Transaction t(conn);
        for (int i = 1; i <= 250; ++i)
            addStudy(conn, kPerson, i, QDate(1700, 1, 1).addMonths(i).toString("yyyy-MM-dd"), QString::number(i));
        // Three rows with equal dates belong to someone else and must keep 1, 2, 3.
        for (int i = 1; i <= 3; ++i)
            addStudy(conn, kOther, i, "1990-01-01", QString::number(i));
        t.commit();
    }
    const cFieldItems items = GetFieldItems(conn, "A02");
    // A new record sorting after row 100 (1708-05 is month 100 after 1700-01).
    const SaveEngine::Result r = SaveEngine::Save(conn, studyRequest(251), study("1708年05月", "new"), &items);
    ASSERT_TRUE(r.saved);
    // The new record ties with row 100 on 1708-05-01. Equal dates keep the number order and 251 is
    // above 100, so it lands directly behind, at 101.
    EXPECT_EQ(r.recordNumber, 101);
    // The comparison with 'new' yields 0 or 1 and puts the new row behind its tie. The result is
    // sorted without using A0299, so the loop can prove that the numbers run from 1 to 251 without
    // gap or duplicate.
    db::RowSet rs =
        db::query(conn, "select A0299, A0202 from A02 where A00 = ? order by A0201, A0202 = 'new'", {kPerson});
    ASSERT_EQ(rs.recordCount(), 251);
    for (int i = 0; i < 251; ++i)
        EXPECT_EQ(rs.at(i, 0).toInt(), i + 1) << rs.at(i, 1).toString().toStdString();
    EXPECT_EQ(rs.at(100, 1).toString(), "new");
    EXPECT_EQ(db::scalar(conn, "select group_concat(A0299) from A02 where A00 = ?", {kOther}).toString(), "1,2,3");
}

// raise(abort) undoes the failing statement but keeps what ran earlier in the same transaction.
// The old rows can therefore come back only if the save rolls back the whole transaction.
TEST(SaveEngine, AFailureMidSaveLeavesTheRowsAsTheyWere)
{
    // Each trigger fires after the save has already changed something. In the second case the
    // edited record moves to 1980 and becomes number 1, so the other record goes from 1 to 2 and
    // meets the condition.
    const char *const triggers[] = {
        // the insert fails after the delete ran
        "create trigger fail_save before insert on A02 begin select raise(abort, '强制失败'); end",
        // the renumbering fails half-way
        "create trigger fail_save before update of A0299 on A02 when new.A0299 = 2 "
        "begin select raise(abort, '强制失败'); end",
    };
    for (const char *trigger : triggers) {
        // Both triggers have the same name, so each one needs a database of its own.
        TestHome home;
        QSqlDatabase conn = home.db();
        addCandidate(conn, kPerson, "张三");
        addStudy(conn, kPerson, 1, "1990-09-01", "甲");
        addStudy(conn, kPerson, 2, "1995-09-01", "乙");
        const cFieldItems items = GetFieldItems(conn, "A02");
        db::exec(conn, trigger);

        ScriptedMessages boxes;
        // The database's words stand behind the details, under what was not done.
        boxes.expect("信息没有保存：数据库操作失败。数据库中的数据没有任何改变。");
        const SaveEngine::Result r = SaveEngine::Save(conn, studyRequest(2), study("1980年01月", "改"), &items);
        EXPECT_FALSE(r.saved) << trigger;
        const platform::MessageRequest box = boxes.only();
        EXPECT_EQ(box.details, "强制失败");
        EXPECT_EQ(box.title, "信息保存");
        EXPECT_EQ(box.icon, platform::Icon::None);
        EXPECT_EQ(box.buttons, platform::Buttons::Ok);
        EXPECT_EQ(studies(conn), (QStringList{"1:1990-09-01:甲", "2:1995-09-01:乙"})) << trigger;
        // A transaction left open would swallow later work on this connection, so the depth must
        // be back at zero.
        EXPECT_EQ(db::transactionDepth(conn), 0);
    }
}

TEST(SaveEngine, RunTimeErrorsAreShownUnderTheSaveTitle)
{
    // The controls of a case are added to a valid study panel, so the case itself is the one thing
    // wrong. "shown" is a part of the expected box text, and an empty one sets no demand on the
    // wording.
    struct Case {
        const char *what;
        QString table;
        QList<FieldControl> controls;
        bool withItems;
        const char *shown;
    };
    const Case cases[] = {
        {"a value control without its field", "A02", {textBox("A02_A0299X_v", "x")}, true, "A02_A0299X"},
        {"a panel without fields", "A02", {}, false, ""},
        {"a metadata name that is not a column", "A02", {textBox("A02_Bad_v", "x")}, true, "Bad"},
        {"a table that does not exist", "A77", {}, true, "A77"},
        {"an order field that is not a column", "A02", {}, true, "A0201x"},
    };
    for (const Case &c : cases) {
        TestHome home;
        QSqlDatabase conn = home.db();
        addCandidate(conn, kPerson, "张三");
        addStudy(conn, kPerson, 1, "1990-09-01", "甲");
        cFieldItems items = GetFieldItems(conn, "A02");
        // This gives the control A02_Bad_v a field to resolve to, so that case gets past the field
        // lookup and fails on the missing database column instead.
        addItem(items, "A02", "Bad", "坏字段", "varchar");
        SaveEngine::Request req = studyRequest(1);
        req.WhInfo.setTabId(c.table);
        // The case is recognised by the start of its description, so rewording that text means
        // changing this test too.
        if (QString(c.what).startsWith("an order field"))
            req.WhInfo.setFldOrder("A0201x");
        QList<FieldControl> controls = study("1991年09月", "乙");
        controls += c.controls;

        ScriptedMessages boxes;
        boxes.expect(c.shown);
        // A null pointer stands for a panel that has no fields loaded, and it has to end in a
        // message box like the other cases.
        EXPECT_FALSE(SaveEngine::Save(conn, req, controls, c.withItems ? &items : nullptr).saved) << c.what;
        EXPECT_EQ(boxes.only().title, "信息保存") << c.what;
        EXPECT_EQ(studies(conn), QStringList{"1:1990-09-01:甲"}) << c.what;
    }
}

// The number is limited to the signed 16-bit range. With 32767 already taken the next would be
// 32768, so the save is refused with a message naming the limit, and no second row is added.
TEST(SaveEngine, TheOrderNumberStaysWithinItsRange)
{
    TestHome home;
    QSqlDatabase conn = home.db();
    addCandidate(conn, kOther, "李四", 32767);
    const cFieldItems items = GetFieldItems(conn, "A01");
    ScriptedMessages boxes;
    boxes.expect("32767");
    EXPECT_FALSE(SaveEngine::Save(conn, request("A01", kPerson),
                                  basicControls("张三", "1962年03月15日", "110101620315123"), &items)
                     .saved);
    EXPECT_EQ(boxes.only().title, "信息保存");
    EXPECT_EQ(db::scalar(conn, "select count(*) from A01").toInt(), 1);
}

// Runs each kind of save against each database fault. The box text gives the plain reason and says
// that nothing changed, while the library's own wording belongs in the details.
TEST(SaveEngine, ASaveThatCannotWriteSaysWhatWasNotSavedAndWhyAndStoresNothing)
{
    ASSERT_TRUE(DiskFull::available());
    // The two A01 panels carry no identity number, so the identity check has nothing to compare
    // and the database fault is what stops the save.
    const struct {
        const char *what;
        SaveEngine::Request request;
        QString table;
        QList<FieldControl> controls;
    } paths[] = {
        {"a new candidate", request("A01", kPerson), "A01",
         {textBox("A01_A0101_v", "李四"), maskedBox("A01_A0104_v", kDayMask, "1962年03月15日")}},
        {"a changed basic record", request("A01", kPerson, 3), "A01",
         {textBox("A01_A0101_v", "张三丰"), maskedBox("A01_A0104_v", kDayMask, "1962年03月15日")}},
        {"a changed study record", studyRequest(1), "A02",
         {maskedBox("A02_A0201_v", kMonthMask, "1991年09月"), maskedBox("A02_A0201A_v", kMonthMask, kEmptyMonth),
          textBox("A02_A0202_v", "乙"), textBox("A02_A0203_v", ""), textBox("A02_A0204_v", "")}},
    };
    for (const auto &path : paths) {
        for (const DbFault &fault : dbFaults()) {
            SCOPED_TRACE(std::string(path.what) + " onto " + fault.name);
            TestHome home;
            QSqlDatabase conn = home.db();
            // A new candidate must not have a row yet, while the other two paths need one to
            // change.
            if (path.request.DealType != 0) {
                addCandidate(conn, kPerson, "张三");
                addStudy(conn, kPerson, 1, "1990-09-01", "甲");
            }
            // The metadata and the file digest are read before the fault is in place, since the
            // fault is meant to hit the save and not the preparation.
            const cFieldItems items = GetFieldItems(conn, path.table);
            const QByteArray before = TestHome::fileDigest(home.dbPath());

            ScriptedMessages boxes;
            boxes.expect("信息没有保存：" + fault.reason);
            {
                // The inner block limits the fault to the save, so the checks below run on a
                // working database.
                const ScopedDbFault inPlace(fault, conn);
                EXPECT_FALSE(SaveEngine::Save(conn, path.request, path.controls, &items).saved);
            }
            const platform::MessageRequest box = boxes.only();
            EXPECT_EQ(box.title, "信息保存");
            EXPECT_EQ(box.icon, platform::Icon::None);
            EXPECT_TRUE(box.text.contains("数据库中的数据没有任何改变。")) << box.text.toStdString();
            EXPECT_FALSE(box.text.contains(fault.libraryText)) << box.text.toStdString();
            EXPECT_TRUE(box.details.contains(fault.libraryText)) << box.details.toStdString();
            // Comparing the digest of the file is stricter than comparing rows: a save that wrote
            // and then reversed its change could still leave different bytes.
            EXPECT_EQ(TestHome::fileDigest(home.dbPath()), before);
            EXPECT_EQ(db::transactionDepth(conn), 0);
        }
    }
}
