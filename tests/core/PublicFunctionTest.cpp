/*
 * Checks the helpers that turn field values into text, pad codes to a length and build SQL that
 * replaces null. The value tests call the helpers directly, several of them from a table of inputs
 * and expected texts. GetFieldStr serves as the reference for GetFieldStrView, so a change to the
 * first has to be matched in the second. The last two tests work on the database of a TestHome:
 * one runs the built SQL, the other reaches the open connection through AppState by its name.
 */
#include "core/common/PublicFunction.h"

#include "TestHome.h"
#include "core/common/cError.h"
#include "core/shell/AppState.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace quendal;

TEST(PublicFunction, TrimSpacesRemovesOnlyPlainBlanks)
{
    EXPECT_EQ(trimSpaces("  ab c  "), "ab c");
    // Tab, line feed and the ideographic space U+3000 have to survive at both ends.
    // QString::trimmed() strips all three, so it can't stand in for trimSpaces.
    EXPECT_EQ(trimSpaces("\tab\n"), "\tab\n");
    EXPECT_EQ(trimSpaces(QStringLiteral("\u3000ab\u3000")), QStringLiteral("\u3000ab\u3000"));
    EXPECT_EQ(trimSpaces("   "), "");
}

TEST(PublicFunction, GetFieldStrByMode)
{
    struct Case {
        QVariant value;
        int mode;
        QString expected;
    };
    // Null and blank text give " " in mode 0, "0" in mode 1 and "" in mode 2. Mode 0 also trims, "
    // ab " to "ab", while modes 1 and 5 keep the blanks. Mode 2 rewrites a date as yyyy-MM-dd and
    // drops its time, so "2001-3-5" becomes "2001-03-05", but text such as "1990.03" passes
    // unchanged.
    const Case cases[] = {
        {QVariant(), 0, " "},
        {QVariant(), 1, "0"},
        {QVariant(), 2, ""},
        {QVariant(), 5, ""},
        {QVariant(QString()), 0, " "},
        {QString("   "), 0, " "},
        {QString("   "), 1, "0"},
        {QString("   "), 2, ""},
        {QString(" ab "), 0, "ab"},
        {QString(" ab "), 1, " ab "},
        {QString(" ab "), 5, " ab "},
        {QStringLiteral("\u3000ab"), 0, QStringLiteral("\u3000ab")},
        {QDate(2001, 3, 5), 2, "2001-03-05"},
        {QString("2001-03-05"), 2, "2001-03-05"},
        {QString("2001-3-5"), 2, "2001-03-05"},
        {QString(" 2001-03-05 10:20:30"), 2, "2001-03-05"},
        {QString("2001-03-05T10:20:30"), 2, "2001-03-05"},
        {QString("1990.03"), 2, "1990.03"},
        {QString("abc"), 2, "abc"},
        {QVariant(qlonglong(12)), 1, "12"},
        {QVariant(qlonglong(0)), 0, "0"},
        {QVariant(2.5), 0, "2.5"},
        {QString("x"), 5, "x"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GetFieldStr(c.value, c.mode), c.expected) << c.value.toString().toStdString() << " mode " << c.mode;
}

// A list's cells take GetFieldStrView's text: it has to be GetFieldStr's for every value and mode.
TEST(PublicFunction, GetFieldStrViewGivesGetFieldStrsText)
{
    // nullopt stands for a null field, apart from the empty text. "2001-02-30" looks like a date
    // but names no real day.
    const std::optional<QString> texts[] = {
        std::nullopt,      QString(""),           QString("   "),        QString(" ab "),
        QString("ab  "),   QStringLiteral("\u3000ab"), QString("2001-03-05"), QString(" 2001-03-05 "),
        QString("2001-3-5"), QString(" 2001-03-05 10:20:30"), QString("2001-03-05T10:20:30"), QString("2001-02-30"),
        QString("1990.03"), QString("abc"),       QString("0"),          QString("\t"),
    };
    for (const std::optional<QString> &text : texts) {
        for (int mode : {0, 1, 2, 5}) {
            SCOPED_TRACE((text ? "\"" + *text + "\"" : QString("Null")).toStdString() + " mode " + std::to_string(mode));
            // A QStringView owns no characters, so made and *text both have to stay in scope until
            // shown has been compared.
            QString made;
            const QStringView shown =
                GetFieldStrView(text ? std::optional<QStringView>(*text) : std::nullopt, mode, made);
            EXPECT_EQ(shown.toString(), GetFieldStr(text ? QVariant(*text) : QVariant(), mode));
        }
    }
}

TEST(PublicFunction, PadStrFillsToExactLength)
{
    // With true the fill goes to the left, with false to the right. " 001 " loses its blanks
    // first, then takes twelve zeros to reach 15 characters.
    EXPECT_EQ(PadStr(QString("12"), 5, "0", true), "00012");
    EXPECT_EQ(PadStr(QString(" 001 "), 15, "0", false), "001000000000000");
    EXPECT_EQ(PadStr(QString("abc"), 3, "0", true), "abc");
    // Only the first character of a longer fill is used, so the result keeps the exact length of
    // 3.
    EXPECT_EQ(PadStr(QString("7"), 3, "xy", true), "xx7");
    EXPECT_EQ(PadStr(qlonglong(7), 2, "0", true), "07");

    struct Bad {
        QVariant value;
        QString fill;
        int number;
    };
    // At length 3, four characters are too many and throw, whereas "abc" above fits exactly and
    // comes back unchanged. An empty fill throws the same number as the overlong text; null has
    // its own.
    const Bad bad[] = {
        {QString("abcd"), "0", ErrInvalidCall}, {QVariant(), "0", ErrInvalidNull}, {QString("1"), "", ErrInvalidCall}};
    for (const Bad &b : bad) {
        try {
            PadStr(b.value, 3, b.fill, true);
            ADD_FAILURE() << "no failure for " << b.value.toString().toStdString();
        } catch (const RunError &e) {
            EXPECT_EQ(e.number(), b.number);
        }
    }
}

TEST(PublicFunction, PadStrBySideRepeatsTheWholeFill)
{
    struct Case {
        QString text;
        int side;
        QString fill;
        int length;
        QString expected;
    };
    // Side 0 fills at the left, 1 at the right, and 2 leaves the text alone. The whole fill is
    // repeated once for each missing character: "7" lacks two of three, so "ab" goes in twice and
    // gives "abab7", longer than asked. Blanks count as characters, and overlong text is returned
    // without an error.
    const Case cases[] = {
        {"7", 0, "0", 3, "007"},    {"1234", 0, "0", 3, "1234"}, {"7", 1, "0", 3, "700"},  {"7", 2, "0", 3, "7"},
        {"7", 0, "ab", 3, "abab7"}, {"123", 0, "0", 3, "123"},   {" 7", 0, "0", 3, "0 7"}, {"", 0, "0", 3, "000"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PadStrBySide(c.text, c.side, c.fill, c.length), c.expected) << c.text.toStdString();
}

TEST(PublicFunction, GetIIfNullSqlGivesTheDefaultForNull)
{
    // The last argument decides whether the default is written as a bare number or as a quoted
    // text. The leading blank lets the result follow a word such as "select" directly.
    EXPECT_EQ(GetIIfNullSql("A0127", "", false), " IIf(A0127 is null,'',A0127)");
    EXPECT_EQ(GetIIfNullSql("A0127", "0", true), " IIf(A0127 is null,0,A0127)");
    EXPECT_EQ(GetIIfNullSql("A0128", "无", false), " IIf(A0128 is null,'无',A0128)");

    TestHome home;
    // The inner select yields one null and one real value, so both branches of the built
    // expression run. The apostrophe in "it's" has to be escaped in the SQL, or the statement
    // would not parse.
    const QString sql = "select" + GetIIfNullSql("v", "", false) + " as t," + GetIIfNullSql("v", "0", true) + " as n," +
                        GetIIfNullSql("v", "it's", false) + " as q from (select NULL as v union all select 'x')";
    platform::db::RowSet rs = platform::db::query(home.db(), sql);
    ASSERT_EQ(rs.recordCount(), 2);
    EXPECT_EQ(rs.at(0, 0).toString(), "");
    EXPECT_EQ(rs.at(0, 1).toInt(), 0);
    EXPECT_EQ(rs.at(0, 2).toString(), "it's");
    EXPECT_EQ(rs.at(1, 0).toString(), "x");
}

TEST(PublicFunction, GetRecordsetRunsOnTheSharedConnection)
{
    TestHome home;
    AppState app;
    // The state gets only a name; DbConn() has to find the connection that home opened under it.
    app.DbConnName = home.db().connectionName();
    platform::db::RowSet rs = GetRecordset(app.DbConn(), "select ? as a, NULL as b", {"x"});
    ASSERT_EQ(rs.recordCount(), 1);
    // The column is named a and read as "A", so the lookup must ignore case.
    EXPECT_EQ(rs.text("A"), "x");
    EXPECT_TRUE(rs.isNull("b"));
    EXPECT_THROW(GetRecordset(app.DbConn(), "select * from NoSuchTable"), platform::db::DbError);
}
