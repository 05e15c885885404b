// The exported workbook as independent readers see it: LibreOffice converting it to
// CSV and printing it to PDF, and openpyxl reading values and number formats. Each test
// skips when its reader is not installed. On paper: A4 lying on its side, one page wide,
// text of 8 points or more, whatever one value's length.

#include "ListRows.h"
#include "tests/lists/ListExportFixture.h"

#include "OfficeConversion.h"
#include "TestFiles.h"
#include "lists/ListViewToExcel.h"
#include "tests/formats/report/PdfReadback.h"
#include "tests/formats/xlsx/XlsxFixtures.h"
#include "tests/lists/WorkbookOnPaper.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

using namespace quendal;

namespace {

// Debian's own Python, where the system's openpyxl is; another python3 on the path may
// lack it.
QString python()
{
    if (QFileInfo::exists(QStringLiteral("/usr/bin/python3")))
        return QStringLiteral("/usr/bin/python3");
    // Empty when no such program is found, which hasOpenpyxl() takes as "not installed".
    return QStandardPaths::findExecutable(QStringLiteral("python3"));
}

bool hasOpenpyxl()
{
    if (python().isEmpty())
        return false;
    QByteArray out;
    QString log;
    // Importing the module is the whole check: Python ends with an error when it cannot be found.
    return runProgram(python(), {QStringLiteral("-c"), QStringLiteral("import openpyxl")}, &out, &log);
}

} // namespace

class ListExportReadersTest : public ListExportTest {
protected:
    // The export of a small list with every awkward text, ticked rows only.
    QString exportSample()
    {
        // Each text would change if a reader took it for a value: "01" would lose its zero, "=1+1"
        // would be calculated, "1990-03" could turn into a date. The blanks round 张三 and the lone
        // blank in 王五's row test the trimming, and 李四 is left unticked so that the numbering has a
        // row to pass over.
        auto lv = makeList({"姓名", "代码", "出生日期", "公式"}, {
                                                                     {{" 张三 ", "01", "1990-03-01", "=1+1"}, true},
                                                                     {{"李四", "x", "y", "z"}},
                                                                     {{"王五", " ", "1990-03", "-5"}, true},
                                                                 });
        ListViewToExcel(lv.get(), true, QStringLiteral("一览表输出"));
        EXPECT_EQ(launcher.opened.size(), 1);
        // value(0) gives an empty string when nothing was opened, where first() would not be
        // allowed; the callers assert on that before going on.
        return launcher.opened.value(0);
    }

    // LibreOffice converting file into outDir with filter; false with its log when it fails.
    bool convert(const QString &filter, const QString &file, const QString &outDir, QString *log)
    {
        const OfficeConversion run = convertWithOffice({file}, filter, outDir, 180000, dir.path());
        *log = run.finished ? run.log : QStringLiteral("timed out");
        return run.ok();
    }
};

TEST_F(ListExportReadersTest, LibreOfficeReadsTheTextsAsTheyWereShown)
{
    if (officeProgram().isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    const QString file = exportSample();
    ASSERT_FALSE(file.isEmpty());
    const QString outDir = dir.filePath(QStringLiteral("csv"));
    QString log;
    // UTF-8 (76).
    ASSERT_TRUE(convert(QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"), file, outDir, &log))
        << log.toStdString();
    const QString csv =
        QString::fromUtf8(readFile(QDir(outDir).filePath(QStringLiteral("一览表输出_20240305-140709.csv"))));
    // Takes either kind of line end, and drops the empty piece after the last one so that only
    // real lines are compared.
    const QStringList lines = csv.split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts);
    // 李四 is missing and 王五 follows as number 2, not 3. The two commas after 王五 are the code of a
    // single blank, which became an empty cell.
    EXPECT_EQ(lines, (QStringList{QStringLiteral("序号,姓名,代码,出生日期,公式"),
                                  QStringLiteral("1,张三,01,1990-03-01,=1+1"), QStringLiteral("2,王五,,1990-03,-5")}))
        << csv.toStdString();
}

TEST_F(ListExportReadersTest, LibreOfficePrintsAWideListOnePageWideWithTheCaptionsOnEveryPage)
{
    if (officeProgram().isEmpty() || !havePopplerTools())
        GTEST_SKIP() << "LibreOffice or poppler's tools are not installed";
    // As wide as the candidate browser's list, and long enough for several pages.
    QStringList captions;
    // Fifteen columns of text do not fit a page at full width, so the page is filled only if the
    // export makes the columns give way.
    for (int c = 1; c <= 15; ++c)
        captions << QStringLiteral("第%1列").arg(c);
    QList<ListRow> rows;
    for (int r = 1; r <= 150; ++r) {
        QStringList texts;
        for (int c = 1; c <= 15; ++c)
            texts << QStringLiteral("第一研究所第%1室").arg(r);
        rows.append({texts});
    }
    auto lv = makeList(captions, rows);
    ListViewToExcel(lv.get(), false, QStringLiteral("人员维护"));
    ASSERT_EQ(launcher.opened.size(), 1);
    const QString outDir = dir.filePath(QStringLiteral("pdf"));
    QString log;
    ASSERT_TRUE(convert(QStringLiteral("pdf"), launcher.opened.first(), outDir, &log)) << log.toStdString();
    const QString pdf = QDir(outDir).filePath(QStringLiteral("人员维护_20240305-140709.pdf"));
    ASSERT_TRUE(QFileInfo::exists(pdf)) << log.toStdString();

    // The size reads like "841.89 x 595.28", so splitting at blanks puts the width at 0, the "x"
    // at 1 and the height at 2. At least three parts are asserted before they are indexed.
    const QStringList size = pdfPageSize(pdf).split(QLatin1Char(' '));
    ASSERT_GE(size.size(), 3) << pdfPageSize(pdf).toStdString();
    EXPECT_GT(size[0].toDouble(), size[2].toDouble()) << "landscape: " << pdfPageSize(pdf).toStdString();
    // pdftotext closes each page with a form feed; skipping empty parts keeps the piece after the
    // last one from counting as a page.
    const QStringList pages = pdfText(pdf).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_GE(pages.size(), 2) << "enough rows for the captions to repeat";
    for (qsizetype i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "page " << i + 1);
        // The closing 列 matters: "第1列" is not contained in "第11列" or "第15列", so finding it proves
        // that the first column is there, and "第15列" proves the last.
        EXPECT_TRUE(pages[i].contains(QStringLiteral("第1列")) && pages[i].contains(QStringLiteral("第15列")))
            << "every page shows the whole caption row";
    }
    // The texts wrap in columns that gave way to the page.
    EXPECT_TRUE(pages.last().contains(QStringLiteral("150室")));
}

TEST_F(ListExportReadersTest, OpenpyxlFindsTextFormatsAndTheNumbersAsNumbers)
{
    if (!hasOpenpyxl())
        GTEST_SKIP() << "openpyxl is not installed";
    const QString file = exportSample();
    ASSERT_FALSE(file.isEmpty());
    // Prints one JSON object: value, Python type and number format for each cell of the first five
    // columns, then the active cell and the formats of columns A to E. Five columns are the
    // running number and the four captions of the sample. Rows are read up to max_row, so a stray
    // row below the data would show in the count.
    const QString script =
        QStringLiteral("import json, sys, openpyxl\n"
                       "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                       "cells = [[{'v': c.value, 't': type(c.value).__name__, 'f': c.number_format} for c in row]\n"
                       "         for row in ws.iter_rows(min_row=1, max_row=ws.max_row, max_col=5)]\n"
                       "print(json.dumps({'cells': cells, 'active': ws.active_cell,\n"
                       "                  'cols': [ws.column_dimensions[k].number_format for k in 'ABCDE']}))\n");
    QByteArray out;
    QString log;
    ASSERT_TRUE(runProgram(python(), {QStringLiteral("-c"), script, file}, &out, &log)) << log.toStdString();
    const QJsonObject result = QJsonDocument::fromJson(out).object();
    const QJsonArray rows = result.value(QStringLiteral("cells")).toArray();
    // The caption row and the two ticked rows.
    ASSERT_EQ(rows.size(), 3) << out.toStdString();

    // Row and column count from 0 here, as the JSON arrays do, while the sheet itself counts from
    // 1: {1, 2} is cell C2, the "01" of 张三.
    struct Expected {
        int row, column;
        QString value; // empty: an empty cell
        QString type;
    } cells[] = {
        {0, 0, "序号", "str"},  {0, 1, "姓名", "str"},       {1, 0, "1", "int"},    {1, 1, "张三", "str"},
        {1, 2, "01", "str"},    {1, 3, "1990-03-01", "str"}, {1, 4, "=1+1", "str"}, {2, 0, "2", "int"},
        {2, 2, "", "NoneType"}, {2, 4, "-5", "str"},
    };
    for (const Expected &e : cells) {
        SCOPED_TRACE(testing::Message() << "row " << e.row << " column " << e.column);
        const QJsonObject cell = rows.at(e.row).toArray().at(e.column).toObject();
        // The type is what tells the number 1 from the text "1", as the value check below turns
        // both into the same string.
        EXPECT_EQ(cell.value("t").toString(), e.type);
        const QJsonValue v = cell.value("v");
        // A JSON number is turned into digits first, because toString() gives an empty string for
        // anything but a string. An empty cell arrives as null and so becomes "", the expected
        // value in that case.
        EXPECT_EQ(v.isDouble() ? QString::number(v.toInt()) : v.toString(), e.value);
        // An empty cell may be absent from the file, and openpyxl then reports its default format,
        // which says nothing about the export.
        if (e.type != "NoneType") {
            EXPECT_EQ(cell.value("f").toString(), "@");
        }
    }
    for (const QJsonValue &format : result.value("cols").toArray())
        EXPECT_EQ(format.toString(), "@");
    EXPECT_EQ(result.value("active").toString(), "A1");
}

namespace {

// Fifteen captions, the list's own 序号 among them. The paper test looks for 姓名 near the left edge
// and 推荐方式 at the right one, so those two must stay.
const QStringList kBrowserCaptions = {"序号", "姓名", "工作单位", "性别", "出生日期", "党派", "行政职务", "专业技术职务",
                                  "文化程度", "学位", "毕业时间", "参加工作时间", "从事专业", "人员序号", "推荐方式"};

// Rows of the browser's kind: forty ordinary ones and, with longValue, one whose unit takes
// the hundred characters its field allows.
QList<ListRow> ordinaryRows(bool longValue)
{
    const QStringList units = {"广州化学工程研究所环境科学工程技术中心", "烟台材料科学研究院", "洛阳市科学技术局",
                               "沈阳信息技术研究中心农业科学研究院"};
    const QStringList parties = {"中国共产党党员", "九三学社社员", "中国国民党革命委员会会员", "群众"};
    QList<ListRow> rows;
    for (int r = 1; r <= 40; ++r) {
        QString unit = units[r % units.size()];
        // Row 17 would otherwise take units[17 % 4], the second unit. leftJustified fills the text
        // up to 100 characters and does not shorten a longer one.
        if (longValue && r == 17)
            unit = QStringLiteral("贵阳市Velmar Arvesh interdisciplinary研究院第一研究所第三课题组").leftJustified(100, u'组');
        // The remainders keep each birth date a real one: years 1960 to 1989, months 01 to 09,
        // days 10 to 18. Row 17 gives 1977-09-18. Every row is ticked, so both layouts print the
        // same forty.
        rows.append({{QString::number(r), QStringLiteral("张%1").arg(r), unit, r % 2 ? "男" : "女",
                      QStringLiteral("19%1-0%2-1%3").arg(60 + r % 30).arg(r % 9 + 1).arg(r % 9), parties[r % 4],
                      "副所长", "高级工程师", "博士研究生毕业", "博士", "1990-07-01", "1990-08-01", "信息与电子工程",
                      QString::number(r), "1"},
                     true});
    }
    return rows;
}

} // namespace

TEST_F(ListExportReadersTest, BothListsPrintOnA4OnePageWideAtEightPointsOrMoreWithLinesRoundEveryCell)
{
    if (!canPrintWorkbooks())
        GTEST_SKIP() << "LibreOffice or poppler's tools are not installed";
    for (const bool longValue : {false, true}) {
        for (const bool onlyChecked : {false, true}) {
            SCOPED_TRACE(testing::Message() << (onlyChecked ? "一览表" : "人员维护") << (longValue ? ", long unit" : ""));
            // openedBytes() expects a single opened file, so the paths of the round before must
            // go.
            launcher.opened.clear();
            auto lv = makeList(kBrowserCaptions, ordinaryRows(longValue));
            // The flag becomes 0 or 1, as in "一览表-1", which gives each of the four rounds a
            // workbook name and an output folder of its own.
            const QString name = QStringLiteral("%1-%2").arg(onlyChecked ? "一览表" : "人员维护").arg(longValue);
            ListViewToExcel(lv.get(), onlyChecked, name);
            ASSERT_EQ(launcher.opened.size(), 1);
            QString log;
            const QString pdf = printWorkbook(launcher.opened.first(), dir.filePath(name), &log);
            ASSERT_FALSE(pdf.isEmpty()) << log.toStdString();

            // A4 on its side measures 841.89 by 595.28 points; the height is matched only to the
            // whole point.
            EXPECT_TRUE(pdfPageSize(pdf).contains(QStringLiteral("841.89 x 595"))) << pdfPageSize(pdf).toStdString();
            const QList<QVector<PdfWord>> pages = pdfPages(pdf);
            ASSERT_FALSE(pages.isEmpty());
            const QString last = QStringLiteral("推荐方式");
            for (qsizetype p = 0; p < pages.size(); ++p) {
                SCOPED_TRACE(testing::Message() << "page " << p + 1);
                // A word that is not on the page comes back with empty text, so that is asserted
                // before its size is measured.
                const PdfWord first = pdfWord(pages[p], QStringLiteral("姓名"));
                ASSERT_FALSE(first.text.isEmpty()) << "the caption row on every page";
                EXPECT_FALSE(pdfWord(pages[p], last).text.isEmpty()) << "one page wide: the last column too";
                EXPECT_GE(printedSize(first), 8.0);
            }
            // The long value is printed whole, wrapped in its cell.
            QString all;
            // The words are joined without blanks, so a text broken over several lines of its cell
            // can still be found in one piece.
            for (const QVector<PdfWord> &page : pages)
                for (const PdfWord &w : page)
                    all += w.text;
            // An ellipsis would mean that a value was cut short to fit.
            EXPECT_FALSE(all.contains(QStringLiteral("…")));
            if (longValue)
                EXPECT_TRUE(all.contains(QStringLiteral("interdisciplinary")));

            // Every cell of the table, empty ones too, has a thin line on each side.
            const auto book = openedWorkbook();
            const QByteArray styles = xlsxfixtures::partOf(openedBytes(), QStringLiteral("xl/styles.xml"));
            // The ticked layout puts its own number column before the fifteen of the list.
            const int columns = onlyChecked ? 16 : 15;
            // Rows 1, 9, 17, 25, 33 and 41 stand for the rest: the caption row, four between, and
            // the last of the forty data rows.
            for (int r = 1; r <= 41; r += 8)
                for (int c = 1; c <= columns; ++c)
                    EXPECT_EQ(borderSides(styles, book->sheet(1)->cellStyle(r, c)), "thin thin thin thin")
                        << r << "," << c;
        }
    }
}

TEST_F(ListExportReadersTest, TheNumberColumnHoldsFiveDigitNumbers)
{
    // The browser's own running numbers, as a 30,000-row list ends.
    QList<ListRow> rows;
    // Three rows are enough, since the width depends on the number of digits and not on the length
    // of the list.
    for (int r = 29998; r <= 30000; ++r)
        rows.append({{QString::number(r), QStringLiteral("张三")}});
    auto lv = makeList({"序号", "姓名"}, rows);
    ListViewToExcel(lv.get(), false, QStringLiteral("人员维护"));
    // The stored width is checked before the skip, so this half of the test runs without
    // LibreOffice too. With 2 points to spare the column needs 29.5 / 5.5, about 5.4 units.
    const auto book = openedWorkbook();
    ASSERT_TRUE(book);
    // Five digits of the 11-point face take 27.5 points; a column unit is 5.5 points.
    EXPECT_GE(book->sheet(1)->columnWidth(1) * 5.5, 27.5 + 2);
    if (!canPrintWorkbooks())
        GTEST_SKIP() << "LibreOffice or poppler's tools are not installed";
    QString log;
    const QString pdf = printWorkbook(launcher.opened.first(), dir.filePath(QStringLiteral("numbers")), &log);
    ASSERT_FALSE(pdf.isEmpty()) << log.toStdString();
    // value(0) is an empty page when the PDF has none; the number is then not found and the
    // assertion below fails.
    const QVector<PdfWord> words = pdfPages(pdf).value(0);
    const PdfWord number = pdfWord(words, QStringLiteral("29999"));
    // 张三 stands in each row, and any of them will do, because the column begins at the same place
    // in all three.
    const PdfWord name = pdfWord(words, QStringLiteral("张三"));
    ASSERT_FALSE(number.text.isEmpty());
    EXPECT_LT(number.xMax, name.xMin) << "the number ends before the next column's text";
}
