/*
 * Tests the row and column arithmetic behind cell areas: column letters, parsing and printing of
 * areas, and how areas and formula references follow inserted or deleted rows. An area is written
 * as first row, first column, last row, last column, counted from 1. A 0 in both row fields means
 * whole columns, and in both column fields whole rows.
 */
#include "formats/xlsx/CellArea.h"
#include "tests/formats/xlsx/XlsxFixtures.h"

#include <gtest/gtest.h>

using namespace xlsx;

TEST(CellArea, NamesAndNumbersOfColumns)
{
    // Letters count in base 26 without a zero digit: AA is 26 + 1 = 27 and AAA is 676 + 26 + 1 =
    // 703.
    const struct {
        int column;
        const char *name;
    } cases[] = {{1, "A"}, {26, "Z"}, {27, "AA"}, {52, "AZ"}, {703, "AAA"}, {16384, "XFD"}};
    for (const auto &c : cases) {
        EXPECT_EQ(columnName(c.column), QLatin1String(c.name));
        EXPECT_EQ(columnNumber(QString::fromLatin1(c.name)), c.column);
    }
    // 0 is no valid column, so it can stand for a failed lookup. XFE would be 16385, one past the
    // last column.
    EXPECT_EQ(columnName(0), QString());
    EXPECT_EQ(columnName(16385), QString());
    EXPECT_EQ(columnNumber(u"XFE"), 0);
    EXPECT_EQ(columnNumber(u"A1"), 0);
}

TEST(CellArea, ParsesAreasOfEveryKind)
{
    // The printed name is the normal form: dollar signs go and swapped corners are put in order,
    // so "C3:A1" comes back as "A1:C3".
    const struct {
        const char *text;
        std::optional<CellArea> area;
        const char *name;
    } cases[] = {
        {"B7", CellArea{7, 2, 7, 2}, "B7"},
        {"$A$1:$C$3", CellArea{1, 1, 3, 3}, "A1:C3"},
        {"C3:A1", CellArea{1, 1, 3, 3}, "A1:C3"},
        {"$1:$3", CellArea{1, 0, 3, 0}, "1:3"},
        {"A:C", CellArea{0, 1, 0, 3}, "A:C"},
        {"A1048576", CellArea{1048576, 1, 1048576, 1}, "A1048576"},
        {"A1048577", std::nullopt, ""},
        {"A0", std::nullopt, ""},
        {"A01", std::nullopt, ""},
        {"A1:3", std::nullopt, ""},
        {"1", std::nullopt, ""},
        {"", std::nullopt, ""},
        {"#REF!", std::nullopt, ""},
    };
    for (const auto &c : cases) {
        const std::optional<CellArea> area = parseArea(QString::fromUtf8(c.text));
        EXPECT_EQ(area, c.area) << c.text;
        if (area)
            EXPECT_EQ(areaName(*area), QLatin1String(c.name)) << c.text;
    }
}

TEST(CellArea, ShiftsAreasWhenRowsMove)
{
    // A positive delta inserts that many rows at the given row, a negative one deletes from it
    // downwards. The block at 3 by -2 loses rows 3 and 4, and its remaining rows 5 and 6 become 3
    // and 4.
    const CellArea merge{7, 1, 7, 3};
    const CellArea block{4, 1, 6, 2};
    const struct {
        CellArea area;
        int row;
        int delta;
        std::optional<CellArea> expected;
    } cases[] = {
        {merge, 5, 1, CellArea{8, 1, 8, 3}},   // below the insertion: moves down
        {merge, 7, 1, CellArea{8, 1, 8, 3}},   // inserted at its row: moves down
        {merge, 8, 1, merge},                  // above the insertion: stays
        {block, 5, 2, CellArea{4, 1, 8, 2}},   // spanning the insertion: grows
        {block, 5, -1, CellArea{4, 1, 5, 2}},  // a row inside deleted: shrinks
        {block, 3, -2, CellArea{3, 1, 4, 2}},  // its first row deleted with one above
        {block, 6, -3, CellArea{4, 1, 5, 2}},  // its last row deleted with two below
        {block, 4, -3, std::nullopt},          // all of it deleted
        {block, 1, -2, CellArea{2, 1, 4, 2}},  // rows above deleted: moves up
        {CellArea{0, 1, 0, 3}, 1, -5, CellArea{0, 1, 0, 3}}, // whole columns never move
    };
    for (const auto &c : cases)
        EXPECT_EQ(shiftArea(c.area, c.row, c.delta), c.expected)
            << areaName(c.area).toStdString() << " at " << c.row << " by " << c.delta;
    // A5 lies on the deleted row and drops out of the list.
    EXPECT_EQ(shiftAreaList(QStringLiteral("A1:B2 A5 C8:D9"), 5, -1), QStringLiteral("A1:B2 C7:D8"));
}

TEST(CellArea, ShiftsOnlyThisSheetsReferencesInFormulas)
{
    const struct {
        const char *formula;
        const char *expected;
    } cases[] = {
        {"数据!$A$1:$C$7", "数据!$A$1:$C$8"},
        {"数据!$1:$3", "数据!$1:$3"},
        {"数据!$5:$9", "数据!$6:$10"},
        {"'My sheet'!$A$5,数据!$B$5", "'My sheet'!$A$5,数据!$B$6"},
        {"其他!$A$5", "其他!$A$5"},
        {"SUM(数据!B4:B6)", "SUM(数据!B4:B7)"},
        {"\"数据!A9\"&数据!A9", "\"数据!A9\"&数据!A10"},
        {"数据!$A:$C", "数据!$A:$C"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(shiftFormulaRows(QString::fromUtf8(c.formula), QStringLiteral("数据"), 5, 1),
                  QString::fromUtf8(c.expected))
            << c.formula;
    // The sheet name is passed plain, while the formula doubles its apostrophe.
    EXPECT_EQ(shiftFormulaRows(QStringLiteral("'It''s'!$A$9"), QStringLiteral("It's"), 5, 2),
              QStringLiteral("'It''s'!$A$11"));
    // Both rows go, so only the sheet prefix survives before the error.
    EXPECT_EQ(shiftFormulaRows(QStringLiteral("数据!$A$5:$C$6"), QStringLiteral("数据"), 5, -2),
              QStringLiteral("数据!#REF!"));
    EXPECT_EQ(quotedSheetName(QStringLiteral("数据")), QStringLiteral("数据"));
    EXPECT_EQ(quotedSheetName(QStringLiteral("My sheet")), QStringLiteral("'My sheet'"));
    // Unquoted, this name would read as a cell.
    EXPECT_EQ(quotedSheetName(QStringLiteral("A1")), QStringLiteral("'A1'"));
}
