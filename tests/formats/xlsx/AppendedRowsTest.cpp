// Rows written below a sheet's last row are kept as plain cells until the sheet is saved
// or an operation needs them as XML. Each case runs the same steps twice: once on a new
// sheet, where the rows are appended, and once with a spacer row far below, so that the
// same rows are XML rows from the start (the spacer is deleted before the steps go on).
// Both must save the same sheet and shared texts, byte for byte, and read back the same.

#include "formats/xlsx/Styles.h"
#include "formats/xlsx/Workbook.h"
#include "tests/formats/xlsx/XlsxFixtures.h"

#include <functional>
#include <gtest/gtest.h>

using namespace xlsx;
using namespace xlsxfixtures;

namespace {

const QString kSheet1 = QStringLiteral("xl/worksheets/sheet1.xml");
const QString kStrings = QStringLiteral("xl/sharedStrings.xml");
constexpr int kSpacerRow = 1000;

// Texts that need escaping in XML or in a cell, repeated ones, wide ones, a formula-like one.
void fill(Worksheet &sheet)
{
    const QStringList texts = {
        QStringLiteral("01"),         QStringLiteral("a&b<c>\"d\""), QStringLiteral("=1+1"),
        QStringLiteral(" 张三 "),     QStringLiteral("_x0041_"),     QStringLiteral("两行\n文字"),
        QStringLiteral("第一研究所"), QStringLiteral("01"),          QString(QChar(0x01)) + "x"};
    ASSERT_TRUE(sheet.setColumnTextFormat(2));
    const int textFormat = sheet.columnStyle(2);
    for (int r = 1; r <= 6; ++r) {
        ASSERT_TRUE(sheet.setNumber(r, 1, r * 1.5));
        ASSERT_TRUE(sheet.setText(r, 2, texts[(r - 1) % texts.size()], textFormat));
        ASSERT_TRUE(sheet.setText(r, 4, texts[(r + 2) % texts.size()]));
    }
    // Out of order within a row and across rows.
    ASSERT_TRUE(sheet.setText(2, 3, QStringLiteral("后写")));
    ASSERT_TRUE(sheet.setText(8, 2, QStringLiteral("跳过一行")));
    ASSERT_TRUE(sheet.setText(7, 1, QStringLiteral("回头")));
    ASSERT_TRUE(sheet.setCellStyle(5, 5, textFormat));
}

using Steps = std::function<void(Worksheet &)>;

struct Saved {
    QByteArray zip;
    std::unique_ptr<Workbook> book;
};

// A new workbook: steps run on appended rows, or on XML rows when the spacer row is there.
Saved build(const Steps &steps, bool xmlRows)
{
    Saved result;
    auto book = std::make_unique<Workbook>();
    book->createNew();
    Worksheet &sheet = *book->sheet(1);
    if (xmlRows) {
        EXPECT_TRUE(sheet.setRowHeight(kSpacerRow, 20));
    }
    fill(sheet);
    if (xmlRows) {
        EXPECT_TRUE(sheet.deleteRows(kSpacerRow, kSpacerRow));
    }
    steps(sheet);
    result.zip = saved(*book);
    result.book = opened(result.zip);
    return result;
}

struct Case {
    const char *name;
    Steps steps;
};

} // namespace

TEST(AppendedRows, SaveAndReadBackAsXmlRowsDoAfterEveryOperation)
{
    const Case cases[] = {
        {"nothing more", [](Worksheet &) {}},
        {"insert among them", [](Worksheet &s) { EXPECT_TRUE(s.insertRows(3, 2)); }},
        {"delete among them", [](Worksheet &s) { EXPECT_TRUE(s.deleteRows(2, 3)); }},
        {"a row height", [](Worksheet &s) { EXPECT_TRUE(s.setRowHeight(4, 30)); }},
        {"copy and paste below",
         [](Worksheet &s) {
             EXPECT_TRUE(s.copyRows(2, 3));
             EXPECT_TRUE(s.pasteRows(12));
         }},
        {"merge emptying",
         [](Worksheet &s) {
             EXPECT_TRUE(s.mergeCells({2, 1, 3, 2}, true));
         }},
        {"clear an area",
         [](Worksheet &s) {
             EXPECT_TRUE(s.clearContents({2, 2, 4, 3}));
         }},
        {"a column as text", [](Worksheet &s) { EXPECT_TRUE(s.setColumnTextFormat(4)); }},
        {"a cell's own format removed", [](Worksheet &s) { EXPECT_TRUE(s.setCellStyle(5, 5, 0)); }},
        {"fit after a long text was replaced and one removed",
         [](Worksheet &s) {
             EXPECT_TRUE(s.setText(3, 4, QStringLiteral("一段很长很长很长很长的文字")));
             EXPECT_TRUE(s.setText(3, 4, QStringLiteral("短")));
             EXPECT_TRUE(s.clearContents({6, 2, 6, 2}));
             EXPECT_TRUE(s.fitColumns(1, 10));
         }},
        {"rows appended again after a height made them XML",
         [](Worksheet &s) {
             EXPECT_TRUE(s.setRowHeight(8, 25));
             EXPECT_TRUE(s.setText(9, 1, QStringLiteral("又一行")));
             EXPECT_TRUE(s.setNumber(10, 3, -0.25));
             EXPECT_TRUE(s.fitColumns(1, 10));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Saved appended = build(c.steps, false);
        const Saved xml = build(c.steps, true);
        ASSERT_TRUE(appended.book && xml.book);
        EXPECT_EQ(partOf(appended.zip, kSheet1), partOf(xml.zip, kSheet1));
        EXPECT_EQ(partOf(appended.zip, kStrings), partOf(xml.zip, kStrings));
        Worksheet &a = *appended.book->sheet(1);
        Worksheet &x = *xml.book->sheet(1);
        for (int r = 1; r <= 14; ++r) {
            EXPECT_EQ(a.rowValues(r, 6), x.rowValues(r, 6)) << "row " << r;
            EXPECT_EQ(a.rowValues(r, 6).value(3), a.cellValue(r, 4)) << "row " << r;
        }
        for (int r = 1; r <= 14; ++r)
            for (int col = 1; col <= 6; ++col) {
                SCOPED_TRACE(testing::Message() << "row " << r << " column " << col);
                EXPECT_EQ(a.cellValue(r, col), x.cellValue(r, col));
                EXPECT_EQ(a.cellStyle(r, col), x.cellStyle(r, col));
            }
    }
}

TEST(AppendedRows, CellsReadBackBeforeSavingAndTheTextsComeBackExactly)
{
    Workbook book;
    book.createNew();
    Worksheet &sheet = *book.sheet(1);
    fill(sheet);
    EXPECT_EQ(sheet.cellValue(1, 1), QVariant(1.5));
    EXPECT_EQ(sheet.cellValue(2, 3), QVariant(QStringLiteral("后写")));
    EXPECT_EQ(sheet.cellValue(8, 1), QVariant());
    EXPECT_EQ(book.numberFormatId(sheet.cellStyle(3, 2)), kTextNumberFormat);
    EXPECT_EQ(book.numberFormatId(sheet.cellStyle(5, 5)), kTextNumberFormat) << "a format without a value";
    EXPECT_EQ(sheet.cellStyle(5, 6), 0);
    for (int r = 1; r <= 8; ++r) {
        const QList<QVariant> values = sheet.rowValues(r, 5);
        ASSERT_EQ(values.size(), 5);
        for (int c = 1; c <= 5; ++c)
            EXPECT_EQ(values[c - 1], sheet.cellValue(r, c)) << "row " << r << " column " << c;
    }

    const QString beyondTheBasicPlane = QStringLiteral("𠀀𪚥<é>");
    ASSERT_TRUE(sheet.setText(9, 1, beyondTheBasicPlane));
    const auto again = opened(saved(book));
    Worksheet &read = *again->sheet(1);
    EXPECT_EQ(read.cellValue(9, 1), QVariant(beyondTheBasicPlane));
    EXPECT_EQ(read.cellValue(2, 2), QVariant(QStringLiteral("a&b<c>\"d\"")));
    EXPECT_EQ(read.cellValue(4, 2), QVariant(QStringLiteral(" 张三 ")));
    EXPECT_EQ(read.cellValue(5, 2), QVariant(QStringLiteral("_x0041_")));
    EXPECT_EQ(read.cellValue(6, 2), QVariant(QStringLiteral("两行\n文字")));
    EXPECT_EQ(read.cellValue(6, 4), QVariant(QString(QChar(0x01)) + "x"));
    EXPECT_EQ(read.cellValue(7, 1), QVariant(QStringLiteral("回头")));
    // One shared item for a text written twice.
    const auto strings = xmlOf(saved(book), kStrings);
    int items = 0;
    for (pugi::xml_node si : strings.root().children("si"))
        items += QString::fromUtf8(si.child("t").text().get()) == QLatin1String("01") ? 1 : 0;
    EXPECT_EQ(items, 1);
}

// Some programs write the main namespace under a prefix; appended rows take the same one.
TEST(AppendedRows, TakeThePrefixOfTheSheetsElements)
{
    auto book = opened(workbookBytesWith(
        dataSheetSource(), "xl/worksheets/sheet2.xml",
        "<x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<x:sheetData><x:row r=\"2\"><x:c r=\"B2\"><x:v>1</x:v></x:c></x:row></x:sheetData></x:worksheet>"));
    Worksheet &sheet = *book->sheet(2);
    ASSERT_TRUE(sheet.setText(5, 1, QStringLiteral("追加")));
    ASSERT_TRUE(sheet.setNumber(6, 3, 7));
    const QByteArray bytes = saved(*book);
    const QByteArray xml = partOf(bytes, QStringLiteral("xl/worksheets/sheet2.xml"));
    EXPECT_TRUE(xml.contains("<x:row r=\"5\"><x:c r=\"A5\" t=\"s\"><x:v>")) << xml.constData();
    EXPECT_TRUE(xml.contains("<x:row r=\"6\"><x:c r=\"C6\"><x:v>7</x:v></x:c></x:row></x:sheetData>"));
    EXPECT_TRUE(xml.contains("<x:dimension ref=\"A2:C6\""));
    const auto again = opened(bytes);
    EXPECT_EQ(again->sheet(2)->cellValue(5, 1), QVariant(QStringLiteral("追加")));
    EXPECT_EQ(again->sheet(2)->cellValue(6, 3), QVariant(7.0));
    EXPECT_EQ(again->sheet(2)->cellValue(2, 2), QVariant(1.0));
}
