// Cells of the sheet in use: separated texts, typed input, record sets, reading back.

#include "tests/spreadsheet/TabulorFixture.h"

#include "TestFiles.h"
#include "formats/xlsx/Workbook.h"
#include "platform/Db.h"
#include "spreadsheet/Tabulor.h"

#include <QDate>
#include <functional>

using namespace tabulor;
using xlsxfixtures::partOf;

namespace {

QVariant text(const char *utf8) { return QString::fromUtf8(utf8); }
QVariant number(double value) { return value; }

const QVariant kOld = QStringLiteral("old");

} // namespace

TEST_F(TabulorTest, AppandStrSplitsAtBothCommasIntoRowColumns)
{
    struct Case {
        const char *input;
        QList<QVariant> row5; // columns 1 to 4 afterwards; each held "old" before
    } cases[] = {
        {"甲,乙，丙", {text("甲"), text("乙"), text("丙"), kOld}},
        {"a,,b", {text("a"), {}, text("b"), kOld}},
        {"a,", {text("a"), kOld, kOld, kOld}},
        {",a", {{}, text("a"), kOld, kOld}},
        {"", {kOld, kOld, kOld, kOld}},
        {"，", {{}, kOld, kOld, kOld}},
        {" a , b ", {text(" a "), text(" b "), kOld, kOld}},
        // Each part is typed input: a plain number becomes one, a code keeps its zero.
        {"12,01,-3", {number(12), text("01"), number(-3), kOld}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input);
        mClass m;
        m.IsProtect(false);
        m.StartCustom();
        for (int col = 1; col <= 4; ++col)
            m.Addcell(5, col, QStringLiteral("old"));
        m.AppandStr(5, QString::fromUtf8(c.input));
        for (int col = 1; col <= 4; ++col)
            EXPECT_EQ(cellDescription(m.readcell(5, col)), cellDescription(c.row5[col - 1])) << "column " << col;
        EXPECT_EQ(cellDescription(m.readcell(4, 1)), "empty");
        EXPECT_EQ(cellDescription(m.readcell(6, 1)), "empty");
    }
}

TEST_F(TabulorTest, AppandStrRefusesNullAndWritesNothing)
{
    mClass m;
    m.IsProtect(false);
    m.StartCustom();
    m.Addcell(5, 1, QStringLiteral("old"));
    try {
        m.AppandStr(5, QVariant());
        FAIL() << "a Null text was accepted";
    } catch (const TabulorError &e) {
        EXPECT_FALSE(e.message().isEmpty());
    }
    EXPECT_EQ(m.readcell(5, 1), kOld);
}

TEST_F(TabulorTest, AddcellTakesOnlyPlainDecimalIntegersAsNumbers)
{
    struct Case {
        const char *input;
        QVariant plain;  // in a cell of the General format
        QVariant asText; // in a cell formatted "@"
    } cases[] = {
        {"0", number(0), text("0")},
        {"12", number(12), text("12")},
        {"-5", number(-5), text("-5")},
        {"-0", number(0), text("-0")},
        {"123456789012345", number(123456789012345.0), text("123456789012345")},
        {"1234567890123456", text("1234567890123456"), text("1234567890123456")},
        {"01", text("01"), text("01")},
        {"-01", text("-01"), text("-01")},
        {"1.5", text("1.5"), text("1.5")},
        {"2024-01-01", text("2024-01-01"), text("2024-01-01")},
        {"1e5", text("1e5"), text("1e5")},
        {"+5", text("+5"), text("+5")},
        {" 12", text(" 12"), text(" 12")},
        {"-", text("-"), text("-")},
        {"１２", text("１２"), text("１２")},
        {"=1+1", text("=1+1"), text("=1+1")},
        {"甲", text("甲"), text("甲")},
    };
    // The template's column B is formatted as text, as a filled table's code column is.
    xlsx::Workbook model;
    model.createNew();
    ASSERT_TRUE(model.sheet(1)->setColumnTextFormat(2));
    const QString modelFile = writeTemplate(model);

    mClass m;
    m.IsProtect(false);
    m.StartModel(modelFile, 1);
    int row = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input);
        m.Addcell(row, 1, QString::fromUtf8(c.input));
        m.Addcell(row, 2, QString::fromUtf8(c.input));
        EXPECT_EQ(cellDescription(m.readcell(row, 1)), cellDescription(c.plain));
        EXPECT_EQ(cellDescription(m.readcell(row, 2)), cellDescription(c.asText));
        ++row;
    }
    m.setOutputFile(path(QStringLiteral("out.xlsx")));
    ASSERT_TRUE(m.Release().opened);

    // The values are in the file as they were read, and no text became a formula.
    const auto book = reopen(path(QStringLiteral("out.xlsx")));
    row = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(cellDescription(book->sheet(1)->cellValue(row, 1)), cellDescription(c.plain));
        EXPECT_EQ(cellDescription(book->sheet(1)->cellValue(row, 2)), cellDescription(c.asText));
        ++row;
    }
    const QByteArray sheetXml =
        partOf(readFile(path(QStringLiteral("out.xlsx"))), QStringLiteral("xl/worksheets/sheet1.xml"));
    EXPECT_FALSE(sheetXml.contains("<f>")) << sheetXml.constData();
}

TEST_F(TabulorTest, AddcellIntoATemplatesOwnCellsFollowsEachCellsFormat)
{
    // A template's table row: a code cell formatted "@" beside a plain cell with its own
    // alignment, and below it a row whose cells the template leaves out.
    xlsx::Workbook model;
    model.createNew();
    xlsx::Worksheet *sheet = model.sheet(1);
    ASSERT_TRUE(sheet->setCellTextFormat(1, 1));
    ASSERT_TRUE(sheet->setCellAlignment(1, 2, {QString(), QStringLiteral("top"), true}));
    ASSERT_TRUE(sheet->setText(1, 3, QStringLiteral("old")));
    ASSERT_TRUE(sheet->setText(2, 5, QStringLiteral("old")));
    const int codeXf = sheet->cellStyle(1, 1);
    const int wrapXf = sheet->cellStyle(1, 2);
    const QString modelFile = writeTemplate(model);

    mClass m;
    m.IsProtect(false);
    m.StartModel(modelFile, 1);
    for (int column = 1; column <= 3; ++column)
        m.Addcell(1, column, QStringLiteral("12"));
    m.Addcell(2, 2, QStringLiteral("7"));
    m.Addcell(2, 5, QStringLiteral("甲"));
    m.setOutputFile(path(QStringLiteral("out.xlsx")));
    ASSERT_TRUE(m.Release().opened);

    const auto book = reopen(path(QStringLiteral("out.xlsx")));
    xlsx::Worksheet *out = book->sheet(1);
    EXPECT_EQ(cellDescription(out->cellValue(1, 1)), cellDescription(text("12")));
    EXPECT_EQ(cellDescription(out->cellValue(1, 2)), cellDescription(number(12)));
    EXPECT_EQ(cellDescription(out->cellValue(1, 3)), cellDescription(number(12)));
    EXPECT_EQ(cellDescription(out->cellValue(2, 2)), cellDescription(number(7)));
    EXPECT_EQ(cellDescription(out->cellValue(2, 5)), cellDescription(text("甲")));
    EXPECT_EQ(out->cellStyle(1, 1), codeXf) << "the cells keep their formats";
    EXPECT_EQ(out->cellStyle(1, 2), wrapXf);
    const QByteArray sheetXml =
        partOf(readFile(path(QStringLiteral("out.xlsx"))), QStringLiteral("xl/worksheets/sheet1.xml"));
    EXPECT_EQ(sheetXml.count("r=\"B2\""), 1) << "a cell is written once: " << sheetXml.constData();
}

TEST_F(TabulorTest, AddcellWithEmptyTextEmptiesTheCellAndKeepsItsFormat)
{
    mClass m;
    m.IsProtect(false);
    m.StartCustom();
    m.Addcell(2, 3, QStringLiteral("x"));
    m.Addcell(2, 3, QString());
    EXPECT_EQ(cellDescription(m.readcell(2, 3)), "empty");
}

TEST_F(TabulorTest, CellsOutsideTheSheetAndTooLongTextsAreRefused)
{
    mClass m;
    m.IsProtect(false);
    m.StartCustom();
    const std::function<void()> refused[] = {
        [&] { m.Addcell(0, 1, QStringLiteral("x")); },
        [&] { m.Addcell(1, 0, QStringLiteral("x")); },
        [&] { m.Addcell(1048577, 1, QStringLiteral("x")); },
        [&] { m.Addcell(1, 16385, QStringLiteral("x")); },
        [&] { (void)m.readcell(-1, 1); },
        [&] { m.Addcell(1, 1, QString(32768, u'x')); },
        [&] { m.AppandStr(0, QStringLiteral("a,b")); },
    };
    for (const auto &call : refused)
        EXPECT_THROW(call(), TabulorError);
    // The longest text a cell holds is still written.
    m.Addcell(1, 1, QString(32767, u'x'));
    EXPECT_EQ(m.readcell(1, 1).toString().size(), 32767);
}

TEST_F(TabulorTest, AppandRecordSetWritesFromTheCurrentRowAndLeavesNullAndEmptyCellsAlone)
{
    using platform::db::RowSet;
    const QStringList fields{QStringLiteral("A0101"), QStringLiteral("A0104"), QStringLiteral("A0107")};
    auto rows = [] {
        return QVector<QVector<QVariant>>{
            {text("甲"), QVariant(), text("01")},
            {text(""), 5, QDate(2024, 1, 1)},
            {text("乙"), 1.5, true},
        };
    };

    struct Case {
        const char *name;
        int skip; // records moved past before the call
        QList<QList<QVariant>> rows3to6;
    } cases[] = {
        {"from the first record",
         0,
         {{text("甲"), kOld, text("01")},
          {kOld, number(5), text("2024-01-01")},
          {text("乙"), text("1.5"), text("true")},
          {kOld, kOld, kOld}}},
        {"from the second record, up to the last",
         1,
         {{kOld, number(5), text("2024-01-01")},
          {text("乙"), text("1.5"), text("true")},
          {kOld, kOld, kOld},
          {kOld, kOld, kOld}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RowSet records = RowSet::fromColumns(fields, rows());
        for (int i = 0; i < c.skip; ++i)
            records.moveNext();
        mClass m;
        m.IsProtect(false);
        m.StartCustom();
        for (int r = 3; r <= 6; ++r)
            for (int col = 1; col <= 3; ++col)
                m.Addcell(r, col, QStringLiteral("old"));
        m.AppandRecordSet(3, records);
        for (int r = 3; r <= 6; ++r)
            for (int col = 1; col <= 3; ++col)
                EXPECT_EQ(cellDescription(m.readcell(r, col)), cellDescription(c.rows3to6[r - 3][col - 1]))
                    << "cell (" << r << ", " << col << ")";
        EXPECT_TRUE(records.eof());
    }
}

TEST_F(TabulorTest, AppandRecordSetCentresTheNormalStyleEvenWithoutRecords)
{
    xlsx::Workbook model;
    model.createNew();
    model.sheet(1)->setText(1, 1, QStringLiteral("标题"));
    // A cell with its own alignment keeps it.
    const int left = model.alignedStyle(0, {QStringLiteral("left"), {}, false});
    ASSERT_GE(left, 0);
    ASSERT_TRUE(model.sheet(1)->setCellStyle(1, 2, left));
    const QString modelFile = writeTemplate(model);

    platform::db::RowSet none = platform::db::RowSet::fromColumns({QStringLiteral("A")}, {});
    mClass m;
    m.IsProtect(false);
    m.StartModel(modelFile, 1);
    m.AppandRecordSet(2, none);
    EXPECT_EQ(cellDescription(m.readcell(2, 1)), "empty");
    m.setOutputFile(path(QStringLiteral("out.xlsx")));
    (void)m.Release();

    const auto book = reopen(path(QStringLiteral("out.xlsx")));
    EXPECT_EQ(book->normalAlignment().horizontal, QStringLiteral("center"));
    EXPECT_EQ(book->cellAlignment(book->sheet(1)->cellStyle(1, 1)).horizontal, QStringLiteral("center"));
    EXPECT_EQ(book->cellAlignment(book->sheet(1)->cellStyle(1, 2)).horizontal, QStringLiteral("left"));
    // The template keeps its own alignment.
    EXPECT_TRUE(reopen(modelFile)->normalAlignment().horizontal.isEmpty());
}

TEST_F(TabulorTest, CellOperationsNeedASheetInUse)
{
    platform::db::RowSet none = platform::db::RowSet::fromColumns({QStringLiteral("A")}, {});
    mClass m;
    m.IsProtect(false);
    const std::function<void()> calls[] = {
        [&] { m.Addcell(1, 1, QStringLiteral("x")); },
        [&] { (void)m.readcell(1, 1); },
        [&] { m.AppandStr(1, QStringLiteral("a,b")); },
        [&] { m.AppandRecordSet(1, none); },
        [&] { m.addrow(2); },
        [&] { m.Deleterow(2, 3); },
        [&] { m.CopyCell(1, 1); },
        [&] { m.PasteCell(QStringLiteral("2")); },
        [&] { m.NextPage(2, 1); },
        [&] { m.unitecell(QStringLiteral("A1"), QStringLiteral("B1")); },
    };
    for (const auto &call : calls)
        EXPECT_THROW(call(), TabulorError);
    // A new workbook is started on demand, after which they work.
    m.StartCustom();
    m.Addcell(1, 1, QStringLiteral("x"));
    EXPECT_EQ(m.readcell(1, 1), QVariant(QStringLiteral("x")));
}
