/*
 * Tests xlsx workbooks from the outside: a book is created empty or opened from hand-built bytes,
 * edited through its sheets and saved, and the result is judged by opening it again or by looking
 * into the zip parts. The look into the parts matters because a reader and a writer that share a
 * mistake would still agree with each other. Rows, columns and sheets count from 1, while the
 * activeTab of a fixture counts from 0. The tests share no state, and those that need a disk work
 * in a temporary folder of their own.
 */
#include "FileSizeLimit.h"
#include "formats/xlsx/CellText.h"
#include "formats/xlsx/Workbook.h"
#include "tests/formats/xlsx/XlsxFixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

using namespace xlsx;
using namespace xlsxfixtures;

namespace {

// Names the first sheet's part both in a workbook from createNew and in the fixtures, which number
// sheet parts by position.
const QString kSheet1 = QStringLiteral("xl/worksheets/sheet1.xml");

// A file that cannot be opened reads as empty. The failed-save test compares against the bytes of
// a successful save, so a file that vanished still shows up as a difference.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(Workbook, NewWorkbookHasOneSheetStylesAndSharedStrings)
{
    Workbook book;
    EXPECT_FALSE(book.isOpen());
    book.createNew();
    ASSERT_TRUE(book.isOpen());
    EXPECT_EQ(book.sheetCount(), 1);
    EXPECT_EQ(book.activeSheet(), 1);
    // ASSERT rather than EXPECT, because the next line dereferences the pointer.
    ASSERT_NE(book.sheet(1), nullptr);
    EXPECT_EQ(book.sheet(1)->name(), QStringLiteral("Sheet1"));
    const QByteArray bytes = saved(book);
    // Looked up in the zip itself, so a part left out is noticed even where reopening would
    // succeed without it.
    for (const char *part : {"[Content_Types].xml", "_rels/.rels", "xl/workbook.xml", "xl/_rels/workbook.xml.rels",
                             "xl/worksheets/sheet1.xml", "xl/styles.xml", "xl/sharedStrings.xml"})
        EXPECT_TRUE(hasPart(bytes, QString::fromLatin1(part))) << part;
    auto again = opened(bytes);
    EXPECT_EQ(again->sheetCount(), 1);
    // A cell that was never written reads as an invalid QVariant, not as an empty string.
    EXPECT_FALSE(again->sheet(1)->cellValue(1, 1).isValid());
}

// Every text comes back exactly as written, and none becomes a formula.
TEST(Workbook, TextsRoundTripExactly)
{
    // Each text carries a risk of its own: blanks at the edges, a CR that XML parsers turn into
    // LF, control characters XML 1.0 does not allow, texts that already look like an escape, texts
    // that look like a formula, number or date, a character outside the basic plane, and one of
    // exactly the greatest length.
    const QString cases[] = {
        QStringLiteral("  前后空格  "),
        QStringLiteral(" "),
        QStringLiteral("第一行\r\n第二行"),
        QStringLiteral("单独\r回车"),
        QStringLiteral("a\nb\tc"),
        QString(QChar(0x07)) + QStringLiteral("响铃") + QChar(0x1B),
        QStringLiteral("_x000D_"),
        QStringLiteral("x_x0041_y"),
        QStringLiteral("=1+1"),
        QStringLiteral("+SUM(A1)"),
        QStringLiteral("01"),
        QStringLiteral("1990-03-01"),
        QStringLiteral("中华人民共和国，全角ＡＢＣ"),
        QStringLiteral("😀 emoji"),
        QString(kMaxCellText, QChar(u'字')),
    };
    Workbook book;
    book.createNew();
    Worksheet *sheet = book.sheet(1);
    int row = 1;
    for (const QString &text : cases)
        ASSERT_TRUE(sheet->setText(row++, 2, text)) << sheet->errorString().toStdString();
    const QByteArray bytes = saved(book);
    auto again = opened(bytes);
    row = 1;
    for (const QString &text : cases) {
        const QVariant value = again->sheet(1)->cellValue(row++, 2);
        // The type is checked apart from the text: a QDate in a QVariant would also turn into
        // "1990-03-01" and pass the next check.
        EXPECT_EQ(value.typeId(), QMetaType::QString);
        EXPECT_EQ(value.toString(), text) << "row " << row - 1;
    }
    // Stored as shared texts, never as a formula; CR as an escape, edge blanks preserved.
    const QByteArray sheetXml = partOf(bytes, kSheet1);
    EXPECT_FALSE(sheetXml.contains("<f>"));
    const QByteArray strings = partOf(bytes, QStringLiteral("xl/sharedStrings.xml"));
    // A raw CR LF would come back from an XML parser as a lone LF, so the CR is stored as _x000D_
    // and the LF stays as it is.
    EXPECT_TRUE(strings.contains("第一行_x000D_\n第二行"));
    EXPECT_TRUE(strings.contains("<t xml:space=\"preserve\">  前后空格  </t>"));
    // A text that happens to read _x000D_ gets its first underscore escaped as _x005F_; without
    // that it would come back as a CR.
    EXPECT_TRUE(strings.contains("_x005F_x000D_"));
    EXPECT_TRUE(strings.contains("_x0007_"));
}

TEST(Workbook, RefusesATextOverTheCellLimitAndLeavesTheCell)
{
    Workbook book;
    book.createNew();
    Worksheet *sheet = book.sheet(1);
    ASSERT_TRUE(sheet->setText(1, 1, QStringLiteral("原值")));
    // One character over the limit. The round trip above accepts a text of exactly kMaxCellText,
    // so the two tests together pin the boundary.
    EXPECT_FALSE(sheet->setText(1, 1, QString(kMaxCellText + 1, QLatin1Char('x'))));
    EXPECT_TRUE(sheet->errorString().contains(QStringLiteral("32767")));
    EXPECT_EQ(sheet->cellValue(1, 1).toString(), QStringLiteral("原值"));
}

TEST(Workbook, ReadsNumbersBooleansSharedAndInlineTexts)
{
    auto book = opened(workbookBytes(dataSheetSource()));
    Worksheet *sheet = book->sheet(1);
    ASSERT_NE(sheet, nullptr);
    // A1 and A4 point into the shared strings while A5 holds its text inline; both ways have to
    // give the same kind of value.
    EXPECT_EQ(sheet->cellValue(1, 1), QVariant(QStringLiteral("名单")));
    EXPECT_EQ(sheet->cellValue(4, 1), QVariant(QStringLiteral("甲")));
    EXPECT_EQ(sheet->cellValue(5, 1), QVariant(QStringLiteral("乙")));
    EXPECT_EQ(sheet->cellValue(4, 2), QVariant(4.0));
    EXPECT_EQ(sheet->cellValue(6, 2), QVariant(6.5));
    EXPECT_EQ(sheet->cellValue(4, 3), QVariant(true));
    EXPECT_EQ(sheet->cellValue(6, 3), QVariant(false));
    // Two kinds of gap: row 2 is not in the sheet at all, while row 5 exists but has no cell in
    // column C.
    EXPECT_FALSE(sheet->cellValue(2, 1).isValid());
    EXPECT_FALSE(sheet->cellValue(5, 3).isValid());
    EXPECT_EQ(book->sheet(2)->cellValue(5, 1), QVariant(55.0));
}

// Number cells as other programs write them: plain decimals, blanks around, a leading
// plus or zeros, and texts that are no number at all, which read back as the text.
TEST(Workbook, NumberCellsReadAsNumbersOrTheirText)
{
    // The stored text goes into the cell's v element unchanged. A comma makes "1,5" a text,
    // neither 1.5 nor 15, and an empty element counts as no value.
    const struct {
        const char *stored;
        QVariant value;
    } cases[] = {
        {"12", 12.0},
        {"-0.5", -0.5},
        {"0.1", 0.1},
        {"1e5", 1e5},
        {"-1.2345678901234567e-300", -1.2345678901234567e-300},
        {"1.7976931348623157e308", 1.7976931348623157e308},
        {"007", 7.0},
        {" 7 ", 7.0},
        {"+3", 3.0},
        {"12a", QStringLiteral("12a")},
        {"-", QStringLiteral("-")},
        {"1,5", QStringLiteral("1,5")},
        {"", QVariant()},
    };
    QByteArray body = "<sheetData>";
    int row = 0;
    for (const auto &c : cases) {
        ++row;
        // Every case is written twice, in column A without a type and in column B with t="n".
        // Number is the default type, so both must read the same.
        body += "<row r=\"" + QByteArray::number(row) + "\"><c r=\"A" + QByteArray::number(row) + "\"><v>" +
                c.stored + "</v></c><c r=\"B" + QByteArray::number(row) + "\" t=\"n\"><v>" + c.stored +
                "</v></c></row>";
    }
    body += "</sheetData>";
    WorkbookSource source;
    source.sheets = {{QStringLiteral("数"), body, {}}};
    const auto book = opened(workbookBytes(source));
    Worksheet &sheet = *book->sheet(1);
    row = 0;
    for (const auto &c : cases) {
        ++row;
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(sheet.cellValue(row, 1), c.value);
        EXPECT_EQ(sheet.cellValue(row, 2), c.value);
        // Reading a whole row must agree with reading its cells one at a time.
        EXPECT_EQ(sheet.rowValues(row, 2), QList<QVariant>({c.value, c.value}));
    }
}

TEST(Workbook, WritesNumbersThatReadBackExactly)
{
    Workbook book;
    book.createNew();
    // 123456789012345 lies below 2^53 and so is a whole number a double holds exactly; the
    // fractions need enough digits written out to return as the same double.
    const double numbers[] = {0, -1, 123456789012345, 0.1, 1e-300, 3.141592653589793};
    int row = 1;
    for (double n : numbers)
        ASSERT_TRUE(book.sheet(1)->setNumber(row++, 1, n));
    // The loop left row at 7, below the six numbers, so the refused NaN is not aimed at a cell
    // checked later.
    EXPECT_FALSE(book.sheet(1)->setNumber(row, 1, std::nan("")));
    auto again = opened(saved(book));
    row = 1;
    for (double n : numbers)
        EXPECT_EQ(again->sheet(1)->cellValue(row++, 1), QVariant(n));
}

TEST(Workbook, SheetsByNumberInWorkbookOrderAndTheActiveSheet)
{
    WorkbookSource source = dataSheetSource();
    // Counts from 0, so 1 means the second sheet and activeSheet() answers 2.
    source.activeTab = 1;
    auto book = opened(workbookBytes(source));
    EXPECT_EQ(book->sheetCount(), 2);
    EXPECT_EQ(book->sheetName(1), QStringLiteral("数据"));
    EXPECT_EQ(book->sheetName(2), QStringLiteral("其他"));
    EXPECT_EQ(book->activeSheet(), 2);
    EXPECT_EQ(book->sheet(2)->number(), 2);
    EXPECT_EQ(book->sheet(3), nullptr);
    EXPECT_EQ(book->sheet(0), nullptr);
    // The message belongs to the latest failed lookup, so sheet(0) has to come after sheet(3).
    EXPECT_TRUE(book->errorString().contains(QStringLiteral("第 0 张")));
    ASSERT_TRUE(book->setActiveSheet(1));
    // A refused number must not disturb the choice made just before; the saved book still opens on
    // sheet 1.
    EXPECT_FALSE(book->setActiveSheet(3));
    const QByteArray bytes = saved(*book);
    EXPECT_EQ(opened(bytes)->activeSheet(), 1);
    // Only the active tab is marked selected.
    const auto first = xmlOf(bytes, kSheet1);
    EXPECT_TRUE(first.root().child("sheetViews").child("sheetView").attribute("tabSelected").as_bool());
    const auto second = xmlOf(bytes, QStringLiteral("xl/worksheets/sheet2.xml"));
    // A sheet without sheetViews passes too: pugixml answers a missing child with a null node,
    // whose attribute reads as false.
    EXPECT_FALSE(second.root().child("sheetViews").child("sheetView").attribute("tabSelected").as_bool());
}

TEST(Workbook, SaveDropsTheCalculationChainAndKeepsUnknownPartsByteForByte)
{
    const QByteArray original = workbookBytes(dataSheetSource());
    auto book = opened(original);
    // Row 2 is not in the fixture, so this edit has to add a row between 1 and 4. It changes the
    // first sheet alone, which lets the second serve as the untouched one below.
    ASSERT_TRUE(book->sheet(1)->setText(2, 1, QStringLiteral("新")));
    const QByteArray bytes = saved(*book);
    EXPECT_FALSE(hasPart(bytes, QStringLiteral("xl/calcChain.xml")));
    // The content type and the relationship must go along with the part, or they would point at
    // something no longer in the package.
    EXPECT_FALSE(partOf(bytes, QStringLiteral("[Content_Types].xml")).contains("calcChain"));
    EXPECT_FALSE(partOf(bytes, QStringLiteral("xl/_rels/workbook.xml.rels")).contains("calcChain"));
    EXPECT_EQ(partOf(bytes, QStringLiteral("xl/printerSettings/printerSettings1.bin")), printerSettingsBytes());
    EXPECT_EQ(partOf(bytes, QStringLiteral("customXml/item1.xml")), customXmlBytes());
    // A sheet nobody changed is written as it came.
    EXPECT_EQ(partOf(bytes, QStringLiteral("xl/worksheets/sheet2.xml")),
              partOf(original, QStringLiteral("xl/worksheets/sheet2.xml")));
    EXPECT_EQ(opened(bytes)->sheet(1)->cellValue(2, 1), QVariant(QStringLiteral("新")));
}

TEST(Workbook, OpensFromFileAndNamesAMissingOne)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("模板.xlsx"));
    Workbook book;
    EXPECT_FALSE(book.openFile(path));
    EXPECT_TRUE(book.errorString().contains(QStringLiteral("模板.xlsx")));
    EXPECT_FALSE(book.isOpen());
    // The same Workbook is used again, so a failed open must not keep a later one from working.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(workbookBytes(dataSheetSource()));
    // Closing writes out what QFile still buffers; opening the path before that could meet an
    // incomplete file.
    f.close();
    ASSERT_TRUE(book.openFile(path)) << book.errorString().toStdString();
    EXPECT_EQ(book.sheetCount(), 2);
}

// A save that cannot finish (here: a full disk) leaves the earlier file and no other.
TEST(Workbook, FailedSaveKeepsTheEarlierFile)
{
    QTemporaryDir dir;
    // A folder of its own, so that the listing below shows just what the saves put there.
    const QString folder = dir.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/名单.xlsx");
    Workbook book;
    book.createNew();
    ASSERT_TRUE(book.sheet(1)->setText(1, 1, QStringLiteral("第一版")));
    ASSERT_TRUE(book.saveToFile(path)) << book.errorString().toStdString();
    const QByteArray first = readFile(path);

    // Texts that do not compress make the second version far larger than the first.
    quint32 x = 12345;
    // 400 rows of 40 characters are 16000 characters, or 48000 bytes in UTF-8. With 2000 possible
    // characters each carries about 11 bits, so some 22000 bytes remain even when packed well. The
    // fixed seed gives the same texts on every run.
    for (int row = 1; row <= 400; ++row) {
        QString text;
        for (int i = 0; i < 40; ++i) {
            x = x * 1103515245u + 12345u;
            text += QChar(u'一' + (x >> 8) % 2000);
        }
        ASSERT_TRUE(book.sheet(1)->setText(row, 2, text));
    }
    // A1 tells the versions apart when the surviving file is opened again at the end.
    ASSERT_TRUE(book.sheet(1)->setText(1, 1, QStringLiteral("第二版")));
    {
        // 4096 bytes above the first file is far less than the new texts need, so the save runs
        // out of room. The inner block destroys the limit before the checks and the save that
        // follow.
        FileSizeLimit limit(rlim_t(first.size() + 4096));
        ASSERT_TRUE(limit.isSet());
        EXPECT_FALSE(book.saveToFile(path));
    }
    EXPECT_FALSE(book.errorString().isEmpty());
    EXPECT_EQ(readFile(path), first);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("名单.xlsx")});
    EXPECT_EQ(opened(first)->sheet(1)->cellValue(1, 1), QVariant(QStringLiteral("第一版")));

    // A folder that does not exist.
    EXPECT_FALSE(book.saveToFile(dir.filePath(QStringLiteral("missing/名单.xlsx"))));
    EXPECT_TRUE(book.errorString().contains(QStringLiteral("名单.xlsx")));
}

// Some programs write the main namespace under a prefix; new elements take the same one.
TEST(Workbook, SheetsWithAPrefixedNamespace)
{
    QList<RawPart> parts = workbookParts(dataSheetSource());
    for (RawPart &p : parts)
        if (p.name == "xl/worksheets/sheet2.xml")
            p.data = "<x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                     "<x:sheetData><x:row r=\"2\"><x:c r=\"B2\" t=\"inlineStr\"><x:is><x:t>前缀</x:t></x:is></x:c>"
                     "</x:row></x:sheetData><x:pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" "
                     "header=\"0.3\" footer=\"0.3\"/></x:worksheet>";
    auto book = opened(zipOf(parts));
    Worksheet *sheet = book->sheet(2);
    EXPECT_EQ(sheet->cellValue(2, 2), QVariant(QStringLiteral("前缀")));
    // Moves the text from B2 to B3, where it is looked for after reopening.
    ASSERT_TRUE(sheet->insertRows(1));
    ASSERT_TRUE(sheet->setText(1, 1, QStringLiteral("新")));
    ASSERT_TRUE(sheet->mergeCells(CellArea{4, 1, 4, 2}));
    ASSERT_TRUE(sheet->protect({}));
    const QByteArray bytes = saved(*book);
    const QByteArray xml = partOf(bytes, QStringLiteral("xl/worksheets/sheet2.xml"));
    EXPECT_TRUE(xml.contains("<x:mergeCells")) << xml.constData();
    EXPECT_TRUE(xml.contains("<x:sheetProtection"));
    // The new text in A1 and the moved one in B3 set the corners; the merged area lies outside
    // them and does not widen the range.
    EXPECT_TRUE(xml.contains("<x:dimension ref=\"A1:B3\""));
    // This does not match "<x:mergeCells". The sheet declares no default namespace, so an element
    // without the prefix would belong to no namespace and not count as part of the sheet.
    EXPECT_FALSE(xml.contains("<mergeCells"));
    auto again = opened(bytes);
    EXPECT_EQ(again->sheet(2)->cellValue(3, 2), QVariant(QStringLiteral("前缀")));
    EXPECT_EQ(again->sheet(2)->cellValue(1, 1), QVariant(QStringLiteral("新")));
}
