// A list filled into a sheet row after row, as the list export does: its rows are written
// below the sheet's last row and saved as text. The same fill into a template with a
// spacer row far below writes every row among the sheet's XML rows instead; after the
// spacer goes, both must give the same workbook, and an independent reader must see the
// same cells, text formats, widths, print set-up and caption rows in both.

#include "tests/spreadsheet/TabulorFixture.h"

#include "TestFiles.h"
#include "formats/xlsx/CellText.h"
#include "spreadsheet/Tabulor.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

using namespace tabulor;
using xlsxfixtures::partOf;

namespace {

constexpr int kSpacerRow = 5000;
constexpr int kListRows = 400;
constexpr int kColumns = 5;

// A list row's texts: codes and dates that must stay text, texts to escape, repeats, a
// blank cell, now and then a long text and seldom one too long for a column.
QStringList listTexts(int n)
{
    return {QStringLiteral("0%1").arg(n % 7), n % 5 == 0 ? QString() : QStringLiteral("1990-03-%1").arg(n % 28 + 1),
            n % 97 == 0  ? QStringLiteral("第一研究所第二研究室第三课题组").repeated(3)
            : n % 3 == 0 ? QStringLiteral("=1+%1").arg(n)
                         : QStringLiteral("张三&李四<%1>").arg(n),
            n % 50 == 0 ? QStringLiteral("第一研究所第二研究室第三课题组") : QStringLiteral("室%1").arg(n % 11)};
}

} // namespace

class ListFillTest : public TabulorTest {
protected:
    ListFillTest()
    {
        xlsx::Workbook model;
        model.createNew();
        model.sheet(1)->setRowHeight(kSpacerRow, 20);
        spacerTemplate = writeTemplate(model, QStringLiteral("spacer.xlsx"));
    }

    // The list export's steps: columns as text, captions, numbered rows, printed one page
    // wide with the captions on every page, boxed, fitted columns and rows, A1 selected.
    QString fillList(bool amongXmlRows, const QString &name)
    {
        mClass m;
        m.StartModel(spacerTemplate, 1);
        if (!amongXmlRows)
            m.Deleterow(kSpacerRow, kSpacerRow);
        m.formatColumnsAsText(1, kColumns);
        m.Addcell(1, 1, QStringLiteral("序号"));
        const QStringList captions = {QStringLiteral("代码"), QStringLiteral("出生日期"), QStringLiteral("备注"),
                                      QStringLiteral("单位")};
        for (int c = 0; c < captions.size(); ++c)
            m.Addcell(1, c + 2, captions[c]);
        for (int n = 1; n <= kListRows; ++n) {
            m.addNumber(n + 1, 1, n);
            const QStringList texts = listTexts(n);
            for (int c = 0; c < texts.size(); ++c)
                m.Addcell(n + 1, c + 2, texts[c]);
        }
        // A cell written again with a shorter text: the column fits the text it ends with.
        m.Addcell(3, 5, QStringLiteral("一段比这一列其他文字都长得多的说明文字"));
        m.Addcell(3, 5, QStringLiteral("短"));
        if (amongXmlRows)
            m.Deleterow(kSpacerRow, kSpacerRow);
        m.printOnePageWide(1);
        m.boxTable(1, kListRows + 1, kColumns);
        m.fitColumns(40, 8);
        m.fitRowHeights(1, kListRows + 1, kColumns, false);
        m.selectCell(1, 1);
        m.IsProtect(false);
        return m.Release(path(name)).file;
    }

    QString spacerTemplate;
};

TEST_F(ListFillTest, RowsWrittenBelowTheSheetSaveTheSameWorkbookAsRowsAmongItsXmlRows)
{
    const QString appended = fillList(false, QStringLiteral("appended.xlsx"));
    const QString amongXml = fillList(true, QStringLiteral("xml.xlsx"));
    ASSERT_FALSE(appended.isEmpty());
    ASSERT_FALSE(amongXml.isEmpty());
    const QByteArray a = readFile(appended);
    const QByteArray x = readFile(amongXml);
    for (const char *part : {"xl/worksheets/sheet1.xml", "xl/sharedStrings.xml", "xl/styles.xml", "xl/workbook.xml"}) {
        SCOPED_TRACE(part);
        EXPECT_FALSE(partOf(a, part).isEmpty());
        EXPECT_EQ(partOf(a, part), partOf(x, part));
    }

    const auto book = reopen(appended);
    xlsx::Worksheet &sheet = *book->sheet(1);
    EXPECT_EQ(cellDescription(sheet.cellValue(kListRows + 1, 1)), "number 400");
    EXPECT_EQ(cellDescription(sheet.cellValue(2, 2)), "text \"01\"");
    EXPECT_EQ(cellDescription(sheet.cellValue(4, 4)), "text \"=1+3\"");
    EXPECT_EQ(cellDescription(sheet.cellValue(6, 3)), "empty");
    EXPECT_EQ(cellDescription(sheet.cellValue(kListRows + 2, 1)), "empty");
    EXPECT_EQ(sheet.columnWidth(5), xlsx::columnWidthFor(QStringLiteral("第一研究所第二研究室第三课题组")))
        << "fitted to the texts the cells end with";
}

TEST_F(ListFillTest, AnIndependentReaderSeesTheSameCellsFormatsWidthsAndPrintSetUp)
{
    const QString python = pythonWithOpenpyxl();
    if (python.isEmpty())
        GTEST_SKIP() << "openpyxl is not installed";
    const QString script = QStringLiteral(R"(
import json, sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
cells = [[[c.value, c.number_format] for c in row] for row in ws.iter_rows(min_row=1, max_row=ws.max_row, max_col=6)]
print(json.dumps({'cells': cells, 'rows': ws.max_row,
                  'widths': [ws.column_dimensions[k].width for k in 'ABCDE'],
                  'setup': [ws.page_setup.orientation, ws.page_setup.fitToWidth, ws.page_setup.fitToHeight,
                            ws.sheet_properties.pageSetUpPr.fitToPage],
                  'titles': ws.print_title_rows, 'active': ws.active_cell}, ensure_ascii=False))
)");
    const auto read = [&](const QString &file) {
        QProcess reader;
        reader.start(python, {"-c", script, file});
        EXPECT_TRUE(reader.waitForFinished(120000));
        EXPECT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
        return QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
    };
    const QJsonObject appended = read(fillList(false, QStringLiteral("appended.xlsx")));
    const QJsonObject amongXml = read(fillList(true, QStringLiteral("xml.xlsx")));
    EXPECT_EQ(appended, amongXml);

    EXPECT_EQ(appended.value("rows").toInt(), kListRows + 1);
    const QJsonArray rows = appended.value("cells").toArray();
    int written = 0;
    for (int r = 0; r < rows.size(); ++r)
        for (const QJsonValue &cell : rows.at(r).toArray()) {
            if (cell.toArray().at(0).isNull())
                continue;
            ++written;
            ASSERT_EQ(cell.toArray().at(1).toString(), "@") << "row " << r + 1;
        }
    EXPECT_GT(written, kListRows * 4);
    EXPECT_EQ(rows.at(1).toArray().at(0).toArray().at(0).toInt(), 1) << "the number stays a number";
    EXPECT_EQ(rows.at(1).toArray().at(1).toArray().at(0).toString(), "01");
    for (const QJsonValue &width : appended.value("widths").toArray())
        EXPECT_GT(width.toDouble(), 0);
    EXPECT_EQ(appended.value("setup").toArray(), (QJsonArray{"landscape", 1, 0, true}));
    EXPECT_EQ(appended.value("titles").toString(), "$1:$1");
    EXPECT_EQ(appended.value("active").toString(), "A1");
}
