/*
 * Runs the unit code functions against a small test database and checks the codes, SQL and message
 * boxes they produce. A level code is built from groups of three characters, and a unit code is
 * that level code padded with zeros to fifteen. The fixture empties the candidate table A01 and
 * the unit table KDTB76, and each test then stores the rows it needs before calling a function.
 * Because the next free group depends on both tables, leftover rows in either one would change the
 * results. Functions that work on text alone are tested without the database.
 */
#include "core/common/UnitCodes.h"

#include "ScriptedMessages.h"
#include "TestHome.h"
#include "platform/Db.h"
#include "platform/MessageBox.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace quendal;

namespace {

// An empty next means that the code has no successor.
struct NextCodeCase {
    const char *code;
    const char *next;
};

// Each pair runs as a test of its own, so one wrong successor does not hide the others.
class NextCode : public ::testing::TestWithParam<NextCodeCase> {};

TEST_P(NextCode, CountsInThirtySixSymbols)
{
    const QString code = QString::fromUtf8(GetParam().code);
    EXPECT_EQ(GetNextCode(code), QString::fromUtf8(GetParam().next));
}

// Digits come before letters, so 009 goes to 00A, and Z carries to the left: 00Z gives 010 and 0ZZ
// gives 100. The input is trimmed and raised to upper case first, which turns " 01a " into 01B.
// The length stays the same, so ZZZ has no successor instead of growing to 1000.
INSTANTIATE_TEST_SUITE_P(UnitCodes, NextCode,
                         ::testing::Values(NextCodeCase{"000", "001"}, NextCodeCase{"009", "00A"},
                                           NextCodeCase{"00Z", "010"}, NextCodeCase{"0ZZ", "100"},
                                           NextCodeCase{"999", "99A"}, NextCodeCase{"00Y", "00Z"},
                                           NextCodeCase{"00a", "00B"}, NextCodeCase{" 01a ", "01B"},
                                           NextCodeCase{"9", "A"}, NextCodeCase{"", ""}, NextCodeCase{"   ", ""},
                                           NextCodeCase{"ZZZ", ""}, NextCodeCase{"Z", ""},
                                           // No successor rather than the code itself or a skipped symbol.
                                           NextCodeCase{"00-", ""}, NextCodeCase{"0-9", ""}, NextCodeCase{"0 1", ""},
                                           NextCodeCase{"00中", ""}, NextCodeCase{"00\t", ""}));

struct Unit {
    const char *lev;
    const char *name;
};

class UnitCodesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::setApplicationTitle("测试系统");
        db = home.db();
        // Both tables are emptied because a stored unit or a candidate's unit code can take a
        // group and so move the next free code.
        platform::db::exec(db, "delete from A01");
        platform::db::exec(db, "delete from KDTB76");
    }
    // A unit as stored: the code's letters as given, DmCod padded from the level code.
    void addUnit(const QString &lev, const QString &name = QStringLiteral("单位"))
    {
        // For level code 001 twelve zeros are added, giving 001000000000000; a level code of
        // fifteen characters gets none.
        platform::db::exec(db, "insert into KDTB76(DmCod,DmCpt,DmLevCod) values(?,?,?)",
                           {lev + QString(15 - lev.size(), u'0'), name, lev});
    }
    // The unit code is a QVariant so that a test can store NULL as well as an empty text.
    void addCandidate(const QString &id, const QVariant &unitCode)
    {
        platform::db::exec(db, "insert into A01(A00,A0101,A0115A) values(?,?,?)", {id, "某人", unitCode});
    }
    // Runs the condition as a where clause with its values bound in order, so the SQL and the
    // values are tested together. The result is a set because the query asks for no order.
    QSet<QString> candidatesWhere(const SqlCondition &c)
    {
        QSet<QString> ids;
        platform::db::RowSet rs = platform::db::query(db, "select A00 from A01 where " + c.sql, c.values);
        for (; !rs.eof(); rs.moveNext())
            ids << rs.text("A00");
        return ids;
    }
    // Members are destroyed in reverse order, so the connection handle below goes before the home
    // it came from. Keep this order.
    TestHome home;
    QSqlDatabase db;
};

// One state of both tables together with the call made on it. An empty expected code means that
// none can be given out.
struct NewCodeCase {
    const char *what;
    QStringList units;      // level codes of the stored units
    QStringList candidates; // A0115A of stored candidates
    QString parent;         // argument: a unit code, or empty for a top-level unit
    QString expected;
};

TEST_F(UnitCodesTest, GetNewUnitCodeHandsOutTheGroupAfterTheLargestUsed)
{
    // Take the parent 001000000000000 with the units 001001, 001009 and 001009001. The groups used
    // below 001 are 001 and 009, the largest is 009, its successor is 00A, and the answer is
    // 00100A. Gaps are not filled: 002 to 008 stay unused. Candidates count in the same way, so
    // 001005002000000 takes group 005 although no such unit is stored.
    const QList<NewCodeCase> cases = {
        {"empty table, top level", {}, {}, "", "001"},
        {"top level after 001 and 002", {"001", "002", "001001"}, {}, "", "003"},
        {"top level compares groups in upper case", {"00a", "00B"}, {}, "", "00C"},
        {"top level after ZZZ", {"001", "ZZZ"}, {}, "", ""},
        {"parent without subordinates", {"001"}, {}, "001000000000000", "001001"},
        {"after 001009 and its subtree", {"001", "001001", "001009", "001009001"}, {}, "001000000000000", "00100A"},
        {"carry after 00Z", {"001", "00100Z"}, {}, "001000000000000", "001010"},
        {"groups used up", {"001", "001001", "001ZZZ"}, {}, "001000000000000", ""},
        {"groups compared in upper case", {"001", "00100a", "00100B"}, {}, "001000000000000", "00100C"},
        {"parent code in lower case", {"00a", "00a001"}, {}, "00A000000000000", "00A002"},
        {"fourth level gives a full code",
         {"001", "001001", "001001001", "001001001001"},
         {},
         "001001001001000",
         "001001001001001"},
        {"unknown parent", {"001", "001001"}, {}, "002000000000000", ""},
        {"blank parent code stands for the top level", {"001"}, {}, "   ", "002"},
        // Candidates left behind by a unit that no longer exists keep their group taken.
        {"orphaned candidate beside units", {"001", "001001"}, {"001003000000000"}, "001000000000000", "001004"},
        {"orphaned candidate deeper down", {"001"}, {"001005002000000"}, "001000000000000", "001006"},
        {"orphaned candidate in lower case", {"001", "00100A"}, {"00100b000000000"}, "001000000000000", "00100C"},
        {"candidates elsewhere do not count",
         {"001", "002"},
         {"002009000000000", "", "0020"},
         "001000000000000",
         "001001"},
        {"candidates of the parent itself", {"001"}, {"001000000000000"}, "001000000000000", "001001"},
        // "_" in a level code is a character, not a wildcard.
        {"level code holding a LIKE wildcard", {"0_1", "001", "001005"}, {}, "0_1000000000000", "0_1001"},
        {"unit code too short to hold a group", {"001"}, {"0010"}, "001000000000000", "001001"},
    };
    for (const NewCodeCase &c : cases) {
        SCOPED_TRACE(c.what);
        // SetUp runs once for the whole loop, so each case has to clear what the case before it
        // stored.
        platform::db::exec(db, "delete from A01");
        platform::db::exec(db, "delete from KDTB76");
        for (const QString &lev : c.units)
            addUnit(lev);
        // The counter only gives each candidate a different A00.
        int n = 0;
        for (const QString &code : c.candidates)
            addCandidate(QString::number(++n), code);
        // No box is scripted here: running out of groups or naming an unknown parent gives an
        // empty code in silence.
        ScriptedMessages boxes;
        EXPECT_EQ(GetNewUnitCode(db, c.parent), c.expected);
        EXPECT_TRUE(boxes.shown().isEmpty());
    }
}

// Five groups of three fill the fifteen characters, so there is no room for a sixth. Unlike a full
// level, this case tells the user with a box and also returns an empty code.
TEST_F(UnitCodesTest, GetNewUnitCodeRefusesAParentAtTheFifthLevel)
{
    // The whole chain is stored so that the parent is found. An unknown parent would give an empty
    // code too, but without the box.
    for (const char *lev : {"001", "001001", "001001001", "001001001001", "001001001001001"})
        addUnit(lev);
    ScriptedMessages boxes;
    boxes.expect("超出了单位代码的级数范围!");
    EXPECT_EQ(GetNewUnitCode(db, "001001001001001"), "");
    // The whole request is compared, so a change of buttons, icon or title fails as well as a
    // change of text. The title is the box's own and not the application title set in SetUp.
    EXPECT_EQ(boxes.only(), (platform::MessageRequest{"超出了单位代码的级数范围!", platform::Buttons::Ok,
                                                      platform::Icon::Information, "提示", 1}));
}

// An empty code already means that no code is free, so a failed query has to arrive as an
// exception to be told apart from it.
TEST_F(UnitCodesTest, GetNewUnitCodeHandsADatabaseFailureToItsCallerAndShowsNothing)
{
    addUnit("001");
    ScriptedMessages boxes;
    // The unit table gone, and only the candidates' table gone: each is a failure, not a full level.
    platform::db::exec(db, "alter table A01 rename to A01_gone");
    // With the unit table intact, this failure can come only from looking up the groups that
    // candidates hold.
    EXPECT_THROW(GetNewUnitCode(db, "001000000000000"), platform::db::DbError);
    // A01 is put back first, so that the failures below come from the unit table alone.
    platform::db::exec(db, "alter table A01_gone rename to A01");
    platform::db::exec(db, "alter table KDTB76 rename to KDTB76_gone");
    EXPECT_THROW(GetNewUnitCode(db, ""), platform::db::DbError);
    EXPECT_THROW(GetNewUnitCode(db, "001000000000000"), platform::db::DbError);
    // The level code alone still reads as none.
    EXPECT_EQ(GetUnitLevCod(db, "001000000000000"), "");
    // Neither the exceptions nor the empty level code may bring up a box; reporting is left to the
    // caller.
    EXPECT_TRUE(boxes.shown().isEmpty());
}

// A NULL level code, an unknown unit and an empty argument all read as empty, so the result alone
// does not tell a caller which of them it was.
TEST_F(UnitCodesTest, GetUnitLevCodReadsTheTrimmedLevelCode)
{
    platform::db::exec(db, "insert into KDTB76(DmCod,DmCpt,DmLevCod) values"
                           "('001000000000000','本单位',' 001 '),('001001000000000','无代码',NULL)");
    EXPECT_EQ(GetUnitLevCod(db, "001000000000000"), "001");
    EXPECT_EQ(GetUnitLevCod(db, "001001000000000"), "");
    EXPECT_EQ(GetUnitLevCod(db, "002000000000000"), "");
    EXPECT_EQ(GetUnitLevCod(db, ""), "");
}

TEST(UnitCodeText, PaddingEntryCodesAndPatterns)
{
    // Blanks around a level code are dropped before padding. Sixteen characters give an empty code
    // and are not cut to fifteen, since a cut code would name another unit.
    const struct {
        QString lev, code;
    } pads[] = {{"001", "001000000000000"},
                {" 001002 ", "001002000000000"},
                {"001001001001001", "001001001001001"},
                {"", ""},
                {"  ", ""},
                {"0010010010010011", ""}};
    for (const auto &p : pads)
        EXPECT_EQ(unitCodeOf(p.lev), p.code) << p.lev.toStdString();

    // The code is the trimmed text before the first bar, or the whole entry when it has no bar.
    const struct {
        QString entry, code;
    } entries[] = {
        {"001002|某下级单位", "001002"}, {" 001 |本单位|附注", "001"}, {"001003", "001003"}, {"|无代码", ""}, {"", ""}};
    for (const auto &e : entries)
        EXPECT_EQ(unitEntryCode(e.entry), e.code) << e.entry.toStdString();

    // The wildcards and the backslash itself are escaped, so 0_1 matches only a real underscore.
    // An empty prefix becomes a bare % that matches any text, which is why unitTreeCondition has
    // to treat a blank level code separately.
    const struct {
        QString prefix, pattern;
    } patterns[] = {{"001", "001%"}, {"0_1", "0\\_1%"}, {"0%1", "0\\%1%"}, {"0\\1", "0\\\\1%"}, {"", "%"}};
    for (const auto &p : patterns)
        EXPECT_EQ(likePrefixPattern(p.prefix), p.pattern) << p.prefix.toStdString();

    // Ordering by length first lists the shorter level codes, and so the higher levels, before the
    // longer ones.
    EXPECT_EQ(unitComboSqlWhere("DmLevCod <> '001'"),
              "select DmLevCod,DmCpt from KDTB76 where DmLevCod <> '001' order by length(DmLevCod),DmCod");
}

// One set of candidates serves all conditions, so each case also shows who must be left out. NULL
// and empty unit codes appear in no result.
TEST_F(UnitCodesTest, MembershipConditionsSelectTheUnitOrItsTree)
{
    addCandidate("in001001", "001001000000000");
    addCandidate("in001", "001000000000000");
    addCandidate("in001002x", "001002001000000");
    addCandidate("lower", "00100a000000000");
    addCandidate("elsewhere", "002001000000000");
    addCandidate("wild", "0_1000000000000");
    addCandidate("none", QVariant());
    addCandidate("empty", "");

    // The tree of 001002 is matched by prefix, so it finds 001002001000000 but not the sibling
    // 001001000000000. For 0_1 an unescaped underscore would also let in the candidates of 001.
    const struct {
        const char *what;
        SqlCondition condition;
        QSet<QString> ids;
    } cases[] = {
        {"the unit alone", unitMemberCondition("001001000000000"), {"in001001"}},
        {"the top unit alone", unitMemberCondition("001000000000000"), {"in001"}},
        {"the unit alone, other case", unitMemberCondition("00100A000000000"), {"lower"}},
        {"the tree of 001", unitTreeCondition("001"), {"in001001", "in001", "in001002x", "lower"}},
        {"the tree of 001001", unitTreeCondition("001001"), {"in001001"}},
        {"not a sibling's tree", unitTreeCondition("001002"), {"in001002x"}},
        {"a leaf without candidates", unitTreeCondition("001003"), {}},
        {"wildcards stand for themselves", unitTreeCondition("0_1"), {"wild"}},
        {"a blank level code matches nobody", unitTreeCondition("  "), {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(candidatesWhere(c.condition), c.ids) << c.what;

    // The second argument replaces the column name, for queries that must qualify it; without it
    // the condition uses plain A0115A. The ESCAPE clause has to stay, because the bound pattern
    // relies on the backslash.
    const SqlCondition qualified = unitTreeCondition("001002", "A01.A0115A");
    EXPECT_EQ(qualified.sql, "A01.A0115A LIKE ? ESCAPE '\\'");
    EXPECT_EQ(qualified.values, QVariantList{"001002%"});
    EXPECT_EQ(unitMemberCondition("001001000000000").sql, "A0115A = ?");
}

} // namespace

// The sender's first group is dropped and the rest is put after the target: target 001002 and
// sender 001003001 give 001002 + 003001 = 001002003001. A sender with one group or none yields the
// target itself, and letters come out in upper case.
TEST(UnitCodes, ASendersLevelCodeIsRebasedUnderTheTarget)
{
    struct Case {
        const char *target;
        const char *sender;
        const char *levelCode;
        // In the last case nine characters plus nine make eighteen, so the level code is still
        // built but unitCodeOf returns nothing for it.
        const char *unitCode; // empty: beyond five levels
    };
    const Case cases[] = {
        {"001002", "001", "001002", "001002000000000"},
        {"001002", "001003", "001002003", "001002003000000"},
        {"001002", "001003001", "001002003001", "001002003001000"},
        {"001002", "", "001002", "001002000000000"},
        {"001", "001004", "001004", "001004000000000"},
        {"001a02", "001b0c", "001A02B0C", "001A02B0C000000"},
        {"001002003", "001004005006", "001002003004005006", ""},
    };
    for (const Case &c : cases) {
        const QString lev = rebasedLevelCode(c.target, c.sender);
        EXPECT_EQ(lev, QString::fromLatin1(c.levelCode)) << c.target << " " << c.sender;
        EXPECT_EQ(unitCodeOf(lev), QString::fromLatin1(c.unitCode)) << c.target << " " << c.sender;
    }
}
