#include "editor/FieldChecks.h"

#include "PlatformPrinters.h"
#include "ScriptedMessages.h"
#include "TestHome.h"
#include "platform/Clock.h"
#include "platform/Db.h"
#include "tests/editor/EditorTestData.h"

#include <gtest/gtest.h>

using namespace dossora;
namespace db = platform::db;

namespace {

// Today is 20 May 2026 for every rule test.
class FixedClock {
public:
    FixedClock() { platform::Clock::set(QDateTime(QDate(2026, 5, 20), QTime(10, 0))); }
    ~FixedClock() { platform::Clock::reset(); }
};

struct RuleCase {
    const char *type;
    const char *style;
    const char *check;
    const char *value;
    const char *message; // empty: passes
};

} // namespace

TEST(CheckFieldRule, AppliesLengthAndRangeRulesByTypeAndStyle)
{
    FixedClock clock;
    const RuleCase cases[] = {
        // lengths, whatever the type
        {"varchar", "", "L 15,18", "110101620315123", ""},
        {"varchar", "", "L 15,18", "11010119620315123X", ""},
        {"varchar", "", "L 15,18", "1101011962031512", "栏目长度应该为15或18位。"},
        {"datetime", "", "l 6", "12345", "栏目长度应该为6位。"},
        {"varchar", "", "L 15,18", "", "栏目长度应该为15或18位。"},
        // text ranges
        {"varchar", "", "b 1900,2050", "1995", ""},
        {"varchar", "", "b 1900,2050", "1899", "栏目应该在1900至2050之间。"},
        {"Varchar", "", "B 1900,2050", "2050", ""},
        {"varchar", "", "B 1,100", "5", "栏目应该在1至100之间。"}, // text order: "5" > "100"
        {"varchar", "", "B 1900", "1800", ""},                     // a range needs two values
        {"varchar", "yyyy", "B 1900,2099", "2026", ""},
        {"varchar", "yyyy", "B 1900,2099", "2027", "栏目应该在1900至2026之间。"},
        // date ranges: the value in the field's style, the upper bound today
        {"datetime", "yyyy.mm", "B 1900.01,2099.12", "2026年05月", ""},
        {"datetime", "yyyy.mm", "B 1900.01,2099.12", "2026年06月", "栏目应该在1900.01至2026.05之间。"},
        {"datetime", "yyyy.mm", "B 1900.01,2099.12", "2026.06", "栏目应该在1900.01至2026.05之间。"},
        {"DateTime", "yyyy-mm-dd", "B 1900-01-01,2099-12-31", "1962年03月15日", ""},
        {"datetime", "yyyy-mm-dd", "B 1900-01-01,2099-12-31", "1899年12月31日",
         "栏目应该在1900-01-01至2026-05-20之间。"},
        {"datetime", "yyyy-mm-dd", "B 1900-01-01,2099-12-31", "2026年05月21日",
         "栏目应该在1900-01-01至2026-05-20之间。"},
        {"datetime", "yyyy.mm.dd", "B 1900.01.01,2099.12.31", "2026年05月20日", ""},
        {"datetime", "yyyy.mm", "B 1900.01", "2099年01月", ""},                 // one value: not applied
        {"datetime", "yyyy.mm", "B 1900.01,2000.01,2099.12", "2099年01月", ""}, // three values: not applied
        {"datetime", "yyyy", "B 1900,2050", "2050年01月", ""},                  // no date style: bound kept, not today
        {"int", "", "B 1,100", "500", ""},                                      // no range for other types
        // no rule
        {"varchar", "", "X 1,2", "anything", ""},
        {"varchar", "", "L15", "x", ""},
        {"varchar", "", "", "x", ""},
    };
    for (const RuleCase &c : cases) {
        cFieldItem item;
        item.setItemDesc("栏目");
        item.setFieldType(c.type);
        item.setStyle(c.style);
        item.setCheck(QString::fromUtf8(c.check));
        EXPECT_EQ(CheckFieldRule(item, QString::fromUtf8(c.value)), QString::fromUtf8(c.message))
            << c.type << " " << c.style << " " << c.check << " " << c.value;
    }
}

TEST(CheckFieldRule, ReadsTodayFromTheClock)
{
    cFieldItem item;
    item.setItemDesc("特贴年份");
    item.setFieldType("varchar");
    item.setStyle("yyyy");
    item.setCheck("B 1900,2099");
    platform::Clock::set(QDateTime(QDate(2030, 1, 1), QTime(0, 0)));
    EXPECT_EQ(CheckFieldRule(item, "2030"), "");
    platform::Clock::set(QDateTime(QDate(2029, 12, 31), QTime(23, 59)));
    EXPECT_EQ(CheckFieldRule(item, "2030"), "特贴年份应该在1900至2029之间。");
    platform::Clock::reset();
}

namespace {

struct CodeCase {
    const char *table;
    const char *typed;
    const char *caption; // expected result; empty: nothing found, the item keeps its code
    const char *code;
};

} // namespace

TEST(FindCodeValue, FindsOneSelectableCodeExactlyOrByItsCharacters)
{
    TestHome home;
    QSqlDatabase conn = home.db();
    db::exec(conn, "update GB2261 set DmAttr = 0 where DmCod = '9'");
    const CodeCase cases[] = {
        {"GB2261", "男", "男", "1"},
        {"GB2261", "2", "女", "2"},
        {"GB2261", "wzdxb", "未知的性别", "0"}, // shorthand, any case
        {"GB2261", "N", "", ""},                // two codes share the shorthand
        {"GB2261", "未说明的性别", "", ""},     // not selectable
        {"GB2261", "WSMDXB", "", ""},
        {"GB3304", "mg", "蒙古族", "02"},   // fuzzy: m…g in the shorthand MGZ
        {"GB3304", "蒙族", "蒙古族", "02"}, // fuzzy: in the caption
        {"GB3304", "MZ", "", ""},           // two exact shorthands, many fuzzy matches
        {"GB3304", "%", "", ""},            // a typed wildcard is a plain character
        {"GB3304", "", "", ""},
    };
    for (const CodeCase &c : cases) {
        cFieldItem item;
        item.setCodeTable(c.table);
        item.setDmcod("kept");
        item.setDmcpt("kept caption");
        const QString caption = FindCodeValue(conn, item, QString::fromUtf8(c.typed));
        EXPECT_EQ(caption, QString::fromUtf8(c.caption)) << c.typed;
        if (*c.caption) {
            EXPECT_EQ(item.Dmcod().toString(), QString::fromUtf8(c.code)) << c.typed;
            EXPECT_EQ(item.Dmcpt(), QString::fromUtf8(c.caption)) << c.typed;
        } else {
            EXPECT_EQ(item.Dmcod().toString(), "kept") << c.typed;
            EXPECT_EQ(item.Dmcpt(), "kept caption") << c.typed;
        }
    }
}

TEST(FindCodeValue, ShowsADatabaseErrorUnderItsTitleAndLeavesTheItem)
{
    TestHome home;
    QSqlDatabase conn = home.db();
    cFieldItem item;
    item.setCodeTable("NoSuchTable");
    item.setDmcod("kept");
    // Empty text: no query at all, so no error either.
    EXPECT_EQ(FindCodeValue(conn, item, ""), "");

    ScriptedMessages boxes;
    boxes.expect("NoSuchTable");
    EXPECT_EQ(FindCodeValue(conn, item, "男"), "");
    const platform::MessageRequest box = boxes.only();
    EXPECT_EQ(box.title, "信息校对");
    EXPECT_EQ(box.icon, platform::Icon::Exclamation);
    EXPECT_EQ(box.buttons, platform::Buttons::Ok);
    EXPECT_EQ(item.Dmcod().toString(), "kept");

    // A code table whose columns are not those of a code table fails in the query.
    item.setCodeTable("S_InfoTable");
    ScriptedMessages more;
    more.expect("");
    EXPECT_EQ(FindCodeValue(conn, item, "x"), "");
    EXPECT_EQ(more.only().title, "信息校对");
}
