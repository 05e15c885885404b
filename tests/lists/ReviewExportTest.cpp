// The review tables written into their templates: the ticked rows in the order shown,
// without gaps, the footer right below, the group's caption, the output's name, empty
// values, rows as tall as their texts, a missing template, the template left as it was,
// an independent reader, and the table on paper.
#include "FileSizeLimit.h"
#include "GeneratedDatabase.h"
#include "ListRows.h"
#include "WindowChild.h"
#include "tests/lists/ReviewFixture.h"

#include "lists/ReviewTableExport.h"
#include "tests/lists/WorkbookOnPaper.h"

#include "formats/ooxml/Package.h"
#include "formats/xlsx/CellText.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>

using namespace quendal;
using namespace reviewfixture;
using Mode = ReviewTableWindow::Mode;

namespace {

struct ReviewExportTest : ReviewTest {
    ReviewExportTest() { state.ListType = 3; }

    void threeCandidates()
    {
        addCandidate(
            1, {{"A0101", "张三"}, {"A0137", "001"}, {"A0115", "某研究所"}, {"A0104", "1980-06-01"}, {"A0122", "01"}});
        addCandidate(2, {{"A0101", "李四"}, {"A0137", "002"}, {"A0122", "01"}});
        addCandidate(3, {{"A0101", "王五"}, {"A0137", "003"}, {"A0122", "01"}});
        insert("B01", {{"A00", candidateId(3)}, {"B0102", "第一行\r\n第二行"}});
    }
    QString exportNow()
    {
        child<QPushButton>(*win, "cmdExportToFile")->click();
        return launcher.opened.isEmpty() ? QString() : launcher.opened.last();
    }
    static QVariant cell(xlsx::Workbook &book, int row, int column) { return book.sheet(1)->cellValue(row, column); }
    static QString text(xlsx::Workbook &book, int row, int column) { return cell(book, row, column).toString(); }
};

} // namespace

TEST_F(ReviewExportTest, EveryRowTickedFillsTheDataRowsAndTheFooterFollows)
{
    threeCandidates();
    open(Mode::Comprehensive);
    const QString file = exportNow();
    EXPECT_TRUE(boxes.shown().isEmpty());
    EXPECT_EQ(QFileInfo(file).fileName(), "综合评审表_20240506-093015.xlsx");
    EXPECT_EQ(QFileInfo(file).absolutePath(), QDir(documentsFolder()).absolutePath());
    std::unique_ptr<xlsx::Workbook> book = lastOutput();
    xlsx::Worksheet &sheet = *book->sheet(1);
    EXPECT_EQ(text(*book, 4, 1), "001");
    EXPECT_EQ(text(*book, 4, 2), "张三");
    EXPECT_EQ(text(*book, 4, 3), "某研究所");
    EXPECT_EQ(cell(*book, 4, 4), QVariant(44.0)) << "a plain number is a number";
    EXPECT_EQ(cell(*book, 4, 7), QVariant(0.0));
    EXPECT_EQ(text(*book, 4, 13), "人文社会科学");
    EXPECT_EQ(text(*book, 5, 2), "李四");
    EXPECT_EQ(text(*book, 6, 2), "王五");
    EXPECT_EQ(text(*book, 6, 12), "第一行\r\n第二行");
    // An empty list value (" " in the list) leaves the cell empty.
    EXPECT_FALSE(cell(*book, 5, 3).isValid());
    EXPECT_EQ(text(*book, 7, 1), "评审组长（签字）：") << "the footer follows the table";
    EXPECT_FALSE(cell(*book, 8, 1).isValid());
    // Every filled row has the data row's formats.
    for (int row = 5; row <= 6; ++row)
        for (int column = 1; column <= 13; ++column)
            EXPECT_EQ(sheet.cellStyle(row, column), sheet.cellStyle(4, column)) << row << "," << column;
}

// The fixture's documents folder is the test home's own, not the program's answer: a
// workbook written anywhere else is missed there.
TEST_F(ReviewExportTest, AWorkbookInAnotherDocumentsFolderIsNotFoundWhereTheTestsLook)
{
    threeCandidates();
    const ScopedDocuments elsewhere(home.file(QStringLiteral("elsewhere")));
    open(Mode::Comprehensive);
    const QString file = exportNow();
    EXPECT_TRUE(boxes.shown().isEmpty());
    EXPECT_EQ(QFileInfo(file).absolutePath(), elsewhere.expectedFolder());
    EXPECT_NE(QFileInfo(file).absolutePath(), QDir(documentsFolder()).absolutePath());
    EXPECT_EQ(documents(), QStringList());
}

TEST_F(ReviewExportTest, UntickedRowsLeaveNoGapAndTheFooterStaysRightBelow)
{
    threeCandidates();
    open(Mode::Comprehensive);
    tick(1, false);
    exportNow();
    std::unique_ptr<xlsx::Workbook> book = lastOutput();
    EXPECT_EQ(text(*book, 4, 2), "张三");
    EXPECT_EQ(text(*book, 5, 2), "王五");
    EXPECT_EQ(text(*book, 6, 1), "评审组长（签字）：");
    EXPECT_FALSE(cell(*book, 7, 1).isValid());
    // The footer's merges moved up with it, none was lost.
    QStringList footerMerges;
    for (const xlsx::CellArea &area : book->sheet(1)->mergedAreas())
        if (area.firstRow >= 4)
            footerMerges << QStringLiteral("%1:%2-%3").arg(area.firstRow).arg(area.firstColumn).arg(area.lastColumn);
    footerMerges.sort();
    EXPECT_EQ(footerMerges, (QStringList{"6:1-5", "6:12-13", "6:6-11"}));
}

TEST_F(ReviewExportTest, TheGroupTableCarriesTheCaptionAndStartsAtRowFive)
{
    threeCandidates();
    addCandidate(4, {{"A0101", "赵六"}, {"A0122", "02"}});
    open(Mode::Group);
    const QString file = exportNow();
    EXPECT_EQ(QFileInfo(file).fileName(), "分组评审表_人文社会科学_20240506-093015.xlsx");
    std::unique_ptr<xlsx::Workbook> book = lastOutput();
    EXPECT_EQ(text(*book, 2, 1), "分组：");
    EXPECT_EQ(text(*book, 2, 2), "人文社会科学");
    EXPECT_EQ(text(*book, 5, 2), "张三");
    EXPECT_EQ(text(*book, 7, 2), "王五");
    EXPECT_EQ(text(*book, 7, 12), "第一行\r\n第二行");
    EXPECT_FALSE(cell(*book, 5, 13).isValid()) << "the group table has no 分组 column";
    EXPECT_EQ(text(*book, 8, 1), "评审组长（签字）：");
}

TEST_F(ReviewExportTest, RowsTakeTheLinesOfTheirDeedsAndADeedBeyondTheTallestRowIsCut)
{
    // The data's 10-point Song face sets a Chinese character in 10 points; a column w units
    // wide is 5w points, less a little room at its edges; a line takes 10.5 points.
    const int lengths[] = {10, 100, 400, 1000, 4000};
    int n = 0;
    for (const int length : lengths) {
        ++n;
        // Short names: the deed is the tallest text of its row but for the group's caption
        // "人文社会科学", two lines of the comprehensive table's last column.
        addCandidate(n, {{"A0101", QStringLiteral("张%1").arg(n)}, {"A0122", "01"}});
        insert("B01", {{"A00", candidateId(n)}, {"B0102", QString(length, QChar(0x4E8B))}});
    }
    for (const Mode mode : {Mode::Comprehensive, Mode::Group}) {
        SCOPED_TRACE(mode == Mode::Comprehensive ? "comprehensive" : "group");
        open(mode);
        exportNow();
        std::unique_ptr<xlsx::Workbook> book = lastOutput();
        xlsx::Worksheet &sheet = *book->sheet(1);
        const int r0 = mode == Mode::Comprehensive ? 4 : 5;
        const int perLine = int((sheet.columnWidth(12) * 5 - 2) / 10);
        for (int i = 0; i < n; ++i) {
            SCOPED_TRACE(lengths[i]);
            const QString deed = text(*book, r0 + i, 12);
            const double height = sheet.rowHeight(r0 + i) > 0 ? sheet.rowHeight(r0 + i) : 14;
            const int lines = std::max((lengths[i] + perLine - 1) / perLine, mode == Mode::Comprehensive ? 2 : 1);
            if (lines * 10.5 < xlsx::kMaxRowHeight) {
                EXPECT_EQ(deed.size(), lengths[i]) << "the text stays whole";
                EXPECT_GE(height, lines * 10.5);
                EXPECT_LT(height, (lines + 1) * 10.5) << "at most a line to spare";
            } else {
                EXPECT_EQ(height, xlsx::kMaxRowHeight);
                EXPECT_TRUE(deed.endsWith(QStringLiteral("…")));
                const int shown = int(xlsx::kMaxRowHeight / 10.5);
                EXPECT_LE(deed.size(), shown * perLine) << "no more than the row shows";
                EXPECT_GE(deed.size(), (shown - 1) * perLine) << "as much as it shows";
            }
        }
        win->close();
    }
}

TEST_F(ReviewExportTest, ASortedListIsWrittenInTheOrderShown)
{
    threeCandidates();
    open(Mode::Comprehensive);
    list()->sortByColumn(0, Qt::DescendingOrder);
    exportNow();
    std::unique_ptr<xlsx::Workbook> book = lastOutput();
    EXPECT_EQ(text(*book, 4, 1), "003");
    EXPECT_EQ(text(*book, 5, 1), "002");
    EXPECT_EQ(text(*book, 6, 1), "001");
}

TEST_F(ReviewExportTest, TheTemplatesStayAsTheyWere)
{
    threeCandidates();
    const QByteArray colligate = TestHome::fileDigest(templatePath("SyndicColligate.xlsx"));
    const QByteArray group = TestHome::fileDigest(templatePath("SyndicGroup.xlsx"));
    open(Mode::Comprehensive);
    exportNow();
    exportNow(); // a second output in the same second gets a name of its own
    open(Mode::Group);
    exportNow();
    EXPECT_EQ(launcher.opened.size(), 3);
    EXPECT_EQ(documents().size(), 3);
    EXPECT_EQ(TestHome::fileDigest(templatePath("SyndicColligate.xlsx")), colligate);
    EXPECT_EQ(TestHome::fileDigest(templatePath("SyndicGroup.xlsx")), group);
}

TEST_F(ReviewExportTest, AMissingTemplateIsShownAndNothingIsSavedOrOpened)
{
    threeCandidates();
    struct Case {
        Mode mode;
        QString file, title;
    };
    for (const Case &c : {Case{Mode::Comprehensive, "SyndicColligate.xlsx", "综合评审表输出到 EXCEL"},
                          Case{Mode::Group, "SyndicGroup.xlsx", "分组评审表输出到 EXCEL"}}) {
        SCOPED_TRACE(c.file.toStdString());
        ASSERT_TRUE(QFile::remove(templatePath(c.file)));
        open(c.mode);
        boxes.expect(c.file);
        exportNow();
        const platform::MessageRequest box = boxes.shown().last();
        EXPECT_EQ(box.title, c.title);
        EXPECT_EQ(box.icon, platform::Icon::Critical);
    }
    EXPECT_TRUE(launcher.opened.isEmpty());
    EXPECT_TRUE(documents().isEmpty());
}

TEST_F(ReviewExportTest, AFailureHalfWayKeepsNoFile)
{
    // A template whose sheet has a formula below the data row refuses the row insertion
    // after the caption was written: the session is ended, nothing is saved.
    threeCandidates();
    xlsx::Workbook book;
    ASSERT_TRUE(book.openFile(templatePath("SyndicGroup.xlsx")));
    QByteArray sheet = book.sheet(1)->bytes();
    sheet.replace("</sheetData>", "<row r=\"20\"><c r=\"A20\"><f>1+1</f><v>2</v></c></row></sheetData>");
    // Rebuild the package with the edited sheet through the ooxml layer.
    ooxml::Package package;
    QFile in(templatePath("SyndicGroup.xlsx"));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    ASSERT_TRUE(package.open(in.readAll()));
    in.close();
    ASSERT_TRUE(package.replacePart("xl/worksheets/sheet1.xml", sheet));
    ASSERT_TRUE(QFile::remove(templatePath("SyndicGroup.xlsx")));
    ASSERT_TRUE(package.saveToFile(templatePath("SyndicGroup.xlsx")));

    open(Mode::Group);
    boxes.expect("公式");
    exportNow();
    EXPECT_EQ(boxes.shown().last().title, "分组评审表输出到 EXCEL");
    EXPECT_TRUE(launcher.opened.isEmpty());
    EXPECT_TRUE(documents().isEmpty());
}

TEST_F(ReviewExportTest, AFullDiskIsSaidInChineseAndKeepsNoFile)
{
    threeCandidates();
    open(Mode::Comprehensive);
    boxes.expect("评审表没有生成：磁盘已满。请腾出磁盘空间后再试。");
    {
        const FileSizeLimit full(1024);
        ASSERT_TRUE(full.isSet());
        exportNow();
    }
    const platform::MessageRequest box = boxes.shown().last();
    EXPECT_EQ(box.title, "综合评审表输出到 EXCEL");
    EXPECT_TRUE(box.details.contains("File too large")) << box.details.toStdString();
    EXPECT_TRUE(launcher.opened.isEmpty());
    EXPECT_TRUE(documents().isEmpty());
}

TEST_F(ReviewExportTest, AWorkbookTheDesktopCannotOpenStaysAndIsNamed)
{
    threeCandidates();
    open(Mode::Comprehensive);
    struct RefusingLauncher : RecordingLauncher {
        bool openFile(const QString &path) override
        {
            RecordingLauncher::openFile(path);
            return false;
        }
    } refusing;
    boxes.expect("综合评审表_20240506-093015.xlsx");
    exportNow();
    EXPECT_EQ(boxes.shown().last().icon, platform::Icon::Information);
    EXPECT_EQ(documents(), QStringList{"综合评审表_20240506-093015.xlsx"});
}

TEST_F(ReviewExportTest, AnIndependentReaderSeesTheValuesMergesAndFormats)
{
    // Debian's python3, where the system's openpyxl is, before any other on the path.
    const QString python = QFileInfo::exists("/usr/bin/python3") ? QStringLiteral("/usr/bin/python3")
                                                                 : QStandardPaths::findExecutable("python3");
    QProcess probe;
    probe.start(python, {"-c", "import openpyxl"});
    if (python.isEmpty() || !probe.waitForFinished(60000) || probe.exitCode() != 0)
        GTEST_SKIP() << "openpyxl is not installed";
    threeCandidates();
    open(Mode::Group);
    tick(1, false);
    const QString file = exportNow();
    ASSERT_FALSE(file.isEmpty());
    const QString script = QStringLiteral(R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
print(ws['B2'].value)
for r in (5, 6):
    print('|'.join('' if c.value is None else str(c.value) for c in ws[r][:11]))
# This reader leaves a carriage return in the file's escaped form.
print(repr(ws['L6'].value.replace('_x000D_', '\r')))
print(ws['A7'].value)
print(' '.join(sorted(str(m) for m in ws.merged_cells.ranges)))
print(ws['A5'].number_format, ws['D5'].number_format, ws['C5'].alignment.wrap_text, ws['D5'].border.left.style)
print(ws.protection.sheet, ws.page_setup.orientation, ws.print_title_rows)
)");
    QProcess reader;
    reader.start(python, {"-c", script, file});
    ASSERT_TRUE(reader.waitForFinished(60000));
    ASSERT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    const QStringList lines = QString::fromUtf8(reader.readAllStandardOutput()).split('\n');
    ASSERT_GE(lines.size(), 8);
    EXPECT_EQ(lines[0], "人文社会科学");
    EXPECT_EQ(lines[1], "001|张三|某研究所|44|||0|0|0|0|");
    EXPECT_EQ(lines[2], "003|王五|||||0|0|0|0|");
    EXPECT_EQ(lines[3], "'第一行\\r\\n第二行'");
    EXPECT_EQ(lines[4], "评审组长（签字）：");
    EXPECT_EQ(lines[5], "A1:L1 A3:L3 A7:E7 B2:F2 F7:J7 K7:L7");
    EXPECT_EQ(lines[6], "@ General True thin");
    EXPECT_EQ(lines[7], "False landscape $1:$4");
}

namespace {

// An ordinary deed of 200 to 400 characters: sentences with Chinese punctuation and Latin
// words, between two markers of its own ("Aq07" first, "Zq07" last) that show where its
// first and last printed lines are.
QString ordinaryDeed(int n)
{
    static const QStringList sentences = {
        QStringLiteral("针对储能电池领域人才培养的薄弱环节，开发了应用软件平台，成果已在多家单位推广应用。"),
        QStringLiteral("聚焦先进陶瓷领域成本过高的难题，形成了系列行业标准。"),
        QStringLiteral("主持完成了interdisciplinary methodology项目，取得了显著的社会效益和经济效益。"),
        QStringLiteral("围绕海洋工程领域长期存在的技术瓶颈，突破了多项关键技术，整体达到国际先进水平。"),
        QStringLiteral("培养了一批青年骨干（其中博士研究生十二名），相关工作得到了同行专家的高度评价。"),
    };
    QString deed = QStringLiteral("Aq%1").arg(n, 2, 10, QChar(u'0'));
    const int length = 200 + (n * 37) % 200;
    for (int i = n; deed.size() < length; ++i)
        deed += sentences[i % sentences.size()];
    return deed + QStringLiteral("Zq%1").arg(n, 2, 10, QChar(u'0'));
}

// The longest texts the fields allow: a name of 20 characters, a unit of 100 with Latin
// words, a deed of 4000 whose first 51 lines are short.
void addLongestCandidate(ReviewTest &t, int n)
{
    t.addCandidate(n, {{"A0101", QStringLiteral("欧阳VelmarArvesh测试员欧阳员")},
                       {"A0115", QStringLiteral("贵阳市Velmar Arvesh interdisciplinary研究院第一研究所信息与电子工程研究中心")
                                     .leftJustified(100, u'所')},
                       {"A0122", "01"}});
    QStringList lines;
    for (int i = 1; i <= 51; ++i)
        lines << QStringLiteral("第%1行：短行Velmar").arg(i);
    QString deed = lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    while (deed.size() < 4000)
        deed += QStringLiteral("候选人长期从事信息与电子工程研究，主持完成了interdisciplinary methodology项目。");
    t.insert("B01", {{"A00", candidateId(n)}, {"B0102", deed.left(4000)}});
}

} // namespace

TEST_F(ReviewExportTest, OnPaperOrdinaryCandidatesPrintThreeAPageAndTheLongestDeedEndsInAnEllipsis)
{
    if (!canPrintWorkbooks())
        GTEST_SKIP() << "LibreOffice or poppler's tools are not installed";
    constexpr int ordinary = 12;
    const QStringList numerals = {"一", "二", "三", "四", "五", "六", "七", "八", "九", "十", "甲", "乙"};
    for (int n = 1; n <= ordinary; ++n) {
        addCandidate(n, {{"A0101", QStringLiteral("张") + numerals[n - 1]},
                         {"A0115", QStringLiteral("沈阳信息技术研究中心第%1研究所").arg(n)},
                         {"A0122", "01"}});
        insert("B01", {{"A00", candidateId(n)}, {"B0102", ordinaryDeed(n)}});
    }
    addLongestCandidate(*this, ordinary + 1);
    open(Mode::Comprehensive);
    const QString file = exportNow();
    ASSERT_FALSE(file.isEmpty());
    QString log;
    const QString pdf = printWorkbook(file, home.file(QStringLiteral("paper")), &log);
    ASSERT_FALSE(pdf.isEmpty()) << log.toStdString();

    EXPECT_TRUE(pdfPageSize(pdf).contains(QStringLiteral("841.89 x 595"))) << pdfPageSize(pdf).toStdString();
    const QList<QVector<PdfWord>> pages = pdfPages(pdf);
    // Where each candidate's deed starts and ends: page and height on it.
    struct Mark {
        int page = -1;
        double y = 0;
    };
    QList<Mark> starts(ordinary + 1), ends(ordinary + 1);
    QList<int> perPage(pages.size(), 0);
    PdfWord ellipsis;
    int ellipsisPage = -1;
    for (qsizetype p = 0; p < pages.size(); ++p) {
        for (const PdfWord &w : pages[p]) {
            for (int n = 1; n <= ordinary; ++n) {
                if (w.text.contains(QStringLiteral("Aq%1").arg(n, 2, 10, QChar(u'0'))))
                    starts[n] = {int(p), w.yMin};
                if (w.text.contains(QStringLiteral("Zq%1").arg(n, 2, 10, QChar(u'0'))))
                    ends[n] = {int(p), w.yMin};
                if (w.text == QStringLiteral("张") + numerals[n - 1]) {
                    ++perPage[p];
                    EXPECT_GE(printedSize(w), 9.5) << "the data's 10 points, hardly scaled";
                }
            }
            if (w.text.contains(QStringLiteral("…"))) {
                EXPECT_EQ(ellipsisPage, -1) << "one text is cut";
                ellipsis = w;
                ellipsisPage = int(p);
            }
        }
    }
    // A deed's last line lies above the next deed's first, less than two lines apart: the
    // row shows every line and spares at most one.
    const double pitch = 10.5;
    for (int n = 1; n <= ordinary; ++n) {
        SCOPED_TRACE(n);
        ASSERT_GE(starts[n].page, 0);
        ASSERT_EQ(ends[n].page, starts[n].page) << "a row is never split";
        if (n < ordinary && starts[n + 1].page == ends[n].page) {
            EXPECT_GE(starts[n + 1].y - ends[n].y, pitch * 0.9);
            EXPECT_LT(starts[n + 1].y - ends[n].y, 2 * pitch + 4);
        }
    }
    for (int p = 0; p < starts[ordinary].page; ++p)
        EXPECT_GE(perPage[p], 3) << "page " << p + 1;
    // The longest deed shows what its row holds and ends in the ellipsis, on its last line.
    ASSERT_GE(ellipsisPage, 0);
    EXPECT_TRUE(ellipsis.text.endsWith(QStringLiteral("…"))) << ellipsis.text.toStdString();
    double lowest = 0;
    for (const PdfWord &w : pages[ellipsisPage])
        if (w.xMin >= ellipsis.xMin - 1 && w.text.contains(QStringLiteral("短行")))
            lowest = std::max(lowest, w.yMin);
    EXPECT_GE(ellipsis.yMin, lowest) << "nothing of the deed below the ellipsis";
    EXPECT_EQ(text(*lastOutput(), 4 + ordinary, 12).right(1), QStringLiteral("…"));
}

namespace {

// A link as citation sites give them: a path, then a key of letters, digits, "-" and "_".
QString citationLink(int seed, int keyLength)
{
    static const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_");
    QString key;
    quint32 x = quint32(seed) * 2654435761u + 12345u;
    for (int i = 0; i < keyLength; ++i) {
        x = x * 1103515245u + 12345u;
        key += alphabet.at(int((x >> 16) % quint32(alphabet.size())));
    }
    return QStringLiteral("https://kns.example.cn/kcms2/article/abstract?v=") + key +
           QStringLiteral("&uniplatform=NZKPT&language=CHS");
}

const QString kSentence = QStringLiteral("候选人长期从事新能源材料研究，主持完成多项省部级课题，成果已在多家单位推广应用。");

// The lines of a deed on paper: its words (those at or right of the deed's first word, in
// the region of its row), grouped by their height on the page.
struct PrintedDeed {
    QStringList lines;
    double lastBottom = 0;
};

PrintedDeed printedDeed(const QVector<PdfWord> &words, double left, double top, double bottom)
{
    QVector<PdfWord> inside;
    for (const PdfWord &w : words)
        if (w.xMin >= left - 1 && w.yMin >= top - 1 && w.yMin < bottom)
            inside.append(w);
    std::sort(inside.begin(), inside.end(), [](const PdfWord &a, const PdfWord &b) {
        return std::abs(a.yMin - b.yMin) > 1 ? a.yMin < b.yMin : a.xMin < b.xMin;
    });
    PrintedDeed deed;
    double lineTop = -100;
    for (const PdfWord &w : inside) {
        if (std::abs(w.yMin - lineTop) > 1) {
            deed.lines.append(QString());
            lineTop = w.yMin;
        }
        deed.lines.last() += w.text;
        deed.lastBottom = std::max(deed.lastBottom, w.yMax);
    }
    return deed;
}

QString withoutBreaks(QString text)
{
    text.remove(u' ');
    text.remove(u'\r');
    text.remove(u'\n');
    return text;
}

} // namespace

// Deeds as clerks write them, with links, long numbers, long Latin words and paths, on paper
// as LibreOffice prints the group table: each row holds every line its deed takes there (at
// most one to spare), nothing is lost, and a deed too long for the tallest row shows what the
// row holds and ends in "…" on its last line, inside the row.
TEST_F(ReviewExportTest, OnPaperEveryRowHoldsEveryLineOfItsDeedOrEndsInAnEllipsis)
{
    if (!canPrintWorkbooks())
        GTEST_SKIP() << "LibreOffice or poppler's tools are not installed";
    QString longRun;
    for (int i = 0; longRun.size() < 400; ++i)
        longRun += QStringLiteral("Zx%1").arg(i, 3, 10, QChar(u'0'));
    QString cutDeed = kSentence.repeated(20) + longRun.left(400);
    while (cutDeed.size() < 2370)
        cutDeed += kSentence;
    const struct {
        const char *what;
        QString deed;
    } deeds[] = {
        {"a link in the middle", kSentence.repeated(4) + QStringLiteral("详见") + citationLink(1, 130) + QStringLiteral("。") +
                                     kSentence.repeated(2)},
        {"two links", kSentence.repeated(3) + QStringLiteral("论文一：") + citationLink(2, 130) + QStringLiteral("；论文二：") +
                          citationLink(3, 140) + QStringLiteral("。") + kSentence.repeated(4)},
        {"a link of 400 characters", kSentence + citationLink(4, 350) + kSentence.repeated(2)},
        {"a link behind a blank", kSentence.repeated(2) + QStringLiteral("全文见 ") + citationLink(5, 200) +
                                      QStringLiteral(" 及 /data/archive/2021/report-final/appendix/tables.pdf")},
        {"long numbers", kSentence + QStringLiteral("专利号") + QString(150, QChar(u'7')) + QStringLiteral("，金额") +
                             QStringLiteral("1,234,567,890.12345678901234567890") + QStringLiteral("元，编号2021-2025-") +
                             QString(90, QChar(u'3')) + kSentence},
        {"long Latin words", QStringLiteral("Pneumonoultramicroscopicsilicovolcanoconiosis ").repeated(3) +
                                 QString(130, QChar(u'w')) + QStringLiteral(" Oskel Institute of Advanced Materials, ") +
                                 kSentence.repeated(2)},
        {"mixed paragraphs", (QStringLiteral("一、约翰·Smith合作（Velmar Arvesh）“interdisciplinary methodology”项目；") +
                              citationLink(6, 120) + QStringLiteral("\r\n二、DOI：10.1016/j.enbuild.2020.110312，") +
                              QStringLiteral("user.name@example.com；100%完成。\r\n")).repeated(3)},
        {"a run of signs", kSentence + QStringLiteral("a&b=c_d.e:f,g;h#i~j+k").repeated(12) + kSentence},
        {"a cut deed with an unbroken run", cutDeed},
        {"short", QStringLiteral("主持完成国家级课题一项。")},
    };
    const int n = int(std::size(deeds));
    for (int i = 0; i < n; ++i) {
        addCandidate(i + 1, {{"A0101", QStringLiteral("候选人%1").arg(i + 1)},
                             {"A0115", QStringLiteral("U%1").arg(i + 1, 2, 10, QChar(u'0'))},
                             {"A0122", "01"}});
        insert("B01", {{"A00", candidateId(i + 1)}, {"B0102", deeds[i].deed}});
    }
    open(Mode::Group);
    const QString file = exportNow();
    ASSERT_FALSE(file.isEmpty());
    std::unique_ptr<xlsx::Workbook> book = lastOutput();
    const xlsx::Worksheet &sheet = *book->sheet(1);
    constexpr int r0 = 5;
    // The deeds' 10-point face: a column w units wide holds w units, less its padding.
    const double room = (sheet.columnWidth(12) * 5 - xlsx::kCellPaddingPoints) / 5;
    QString log;
    const QString pdf = printWorkbook(file, home.file(QStringLiteral("paper")), &log);
    ASSERT_FALSE(pdf.isEmpty()) << log.toStdString();
    const QList<QVector<PdfWord>> pages = pdfPages(pdf);

    // Each row's top on paper: its unit, set at the top of its cell; the footer ends the last.
    struct Place {
        int page = -1;
        double y = 0, x = 0;
    };
    QList<Place> units(n + 1);
    for (qsizetype p = 0; p < pages.size(); ++p)
        for (const PdfWord &w : pages[p]) {
            for (int i = 0; i < n; ++i)
                if (w.text == QStringLiteral("U%1").arg(i + 1, 2, 10, QChar(u'0')))
                    units[i] = {int(p), w.yMin, w.xMin};
            if (w.text.startsWith(QStringLiteral("评审组长")))
                units[n] = {int(p), w.yMin, w.xMin};
        }
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(deeds[i].what);
        const QString stored = text(*book, r0 + i, 12);
        ASSERT_GE(units[i].page, 0);
        const QVector<PdfWord> &words = pages[units[i].page];
        // The deed's first word: its left edge is the deed column's.
        double left = 1e9;
        for (const PdfWord &w : words)
            if (std::abs(w.yMin - units[i].y) < 2 && w.xMin > units[i].x + 100)
                left = std::min(left, w.xMin);
        // The next row's top, or the page's footer.
        double bottom = units[i + 1].page == units[i].page ? units[i + 1].y : 1e9;
        for (const PdfWord &w : words)
            if (w.text.contains(QStringLiteral("页，共")))
                bottom = std::min(bottom, w.yMin);
        const PrintedDeed printed = printedDeed(words, left, units[i].y, bottom);
        const std::string seen = printed.lines.join(u'|').toStdString();
        const int fitted = xlsx::wrappedLineCount(stored, room);
        EXPECT_LE(printed.lines.size(), fitted) << "a line the row was not fitted for: " << seen;
        EXPECT_GE(printed.lines.size(), fitted - 1) << "more than a line to spare: " << seen;
        EXPECT_GE(sheet.rowHeight(r0 + i), fitted * xlsx::kLinePitchEm * 10) << "the row holds its lines";
        EXPECT_LE(printed.lastBottom, bottom) << "the last line inside its row: " << seen;
        EXPECT_EQ(printed.lines.join(QString()), withoutBreaks(stored)) << "nothing lost: " << seen;
        if (stored != deeds[i].deed) {
            EXPECT_TRUE(stored.endsWith(QStringLiteral("…")));
            EXPECT_TRUE(printed.lines.last().endsWith(QStringLiteral("…"))) << seen;
            EXPECT_TRUE(deeds[i].deed.startsWith(stored.chopped(1).trimmed()));
        }
    }
    EXPECT_NE(text(*book, r0 + 8, 12), deeds[8].deed) << "the longest deed is cut";
}

// Real deeds: short paragraphs with Windows line ends and links of 200 to 400 characters
// that the office program breaks only at its own break points. On paper every row shows
// its deed to the last line, or ends in "…" on a line it shows whole.
TEST_F(ReviewExportTest, OnPaperRealDeedsWithLongLinksPrintWholeOrEndInAnEllipsis)
{
    if (!canPrintWorkbooks())
        GTEST_SKIP() << "LibreOffice or poppler's tools are not installed";
    constexpr int count = 10;
    generated::replaceDatabase(state.DbConnName, home.dbPath(), count, 36, generated::realTexts());
    const QStringList ids = [&] {
        QStringList out;
        const platform::db::RowSet rs = platform::db::query(db(), "select A00 from A01 order by A0199");
        for (int r = 0; r < rs.recordCount(); ++r)
            out << rs.at(r, 0).toString();
        return out;
    }();
    ASSERT_EQ(ids.size(), count);
    gendb::Rng rng(36);
    gendb::TextMaker maker(rng);
    for (int n = 1; n <= count; ++n) {
        // Between markers of its own, as the ordinary deeds above; each cites at least one link.
        const QString deed = QStringLiteral("Aq%1").arg(n, 2, 10, QChar(u'0')) +
                             maker.paragraphs(2 + n % 6, 1 << 20, true) + QStringLiteral("\r\n论文链接：") +
                             maker.citationLink() + QStringLiteral("。Zq%1").arg(n, 2, 10, QChar(u'0'));
        sql("update B01 set B0102 = ? where A00 = ?", {deed, ids[n - 1]});
    }
    open(Mode::Comprehensive);
    ASSERT_EQ(list()->rowCount(), count);
    const QString file = exportNow();
    ASSERT_FALSE(file.isEmpty());
    QString log;
    const QString pdf = printWorkbook(file, home.file(QStringLiteral("paper")), &log);
    ASSERT_FALSE(pdf.isEmpty()) << log.toStdString();
    const QList<QVector<PdfWord>> pages = pdfPages(pdf);

    struct Mark {
        int page = -1;
        double y = 0;
    };
    QList<Mark> starts(count + 2), ends(count + 2);
    QList<QList<PdfWord>> ellipses(pages.size());
    for (qsizetype p = 0; p < pages.size(); ++p) {
        for (const PdfWord &w : pages[p]) {
            for (int n = 1; n <= count; ++n) {
                if (w.text.contains(QStringLiteral("Aq%1").arg(n, 2, 10, QChar(u'0'))))
                    starts[n] = {int(p), w.yMin};
                if (w.text.contains(QStringLiteral("Zq%1").arg(n, 2, 10, QChar(u'0'))))
                    ends[n] = {int(p), w.yMin};
            }
            // The footer below the last row.
            if (w.text.startsWith(QStringLiteral("评审组长")))
                starts[count + 1] = {int(p), w.yMin};
            if (w.text.contains(QStringLiteral("…")))
                ellipses[p] << w;
        }
    }
    const double pitch = 10.5;
    std::unique_ptr<xlsx::Workbook> book = lastOutput();
    for (int n = 1; n <= count; ++n) {
        SCOPED_TRACE(n);
        ASSERT_GE(starts[n].page, 0);
        const Mark next = starts[n + 1];
        const bool nextOnPage = next.page == starts[n].page;
        if (ends[n].page >= 0) {
            ASSERT_EQ(ends[n].page, starts[n].page) << "a row is never split";
            // The last line lies a whole line above what follows the row.
            if (nextOnPage)
                EXPECT_GE(next.y - ends[n].y, pitch * 0.9) << "the last line is cut by the border";
            continue;
        }
        // Cut: the deed ends in "…", on a line the row shows whole.
        EXPECT_TRUE(text(*book, 3 + n, 12).endsWith(QStringLiteral("…")));
        const PdfWord *sign = nullptr;
        for (const PdfWord &w : ellipses[starts[n].page]) {
            if (w.yMin >= starts[n].y && (!nextOnPage || w.yMin < next.y))
                sign = &w;
        }
        ASSERT_NE(sign, nullptr) << "a deed cut without a sign";
        if (nextOnPage)
            EXPECT_GE(next.y - sign->yMin, pitch * 0.9) << "the line of the sign is cut by the border";
    }
}

// A Latin name is set smaller, down to 7 points, rather than split inside a word that a
// smaller size holds; a word wider than the name's column even at 7 points is split at the
// table's own size, and other names keep it. On paper each word that fits stands whole.
TEST_F(ReviewExportTest, ALongLatinNameIsSetSmallerRatherThanSplitInsideAWord)
{
    const struct {
        QString name;
        QStringList whole; // words printed whole
        bool smaller;
    } names[] = {
        {QStringLiteral("Quintessa Holloway"), {QStringLiteral("Quintessa"), QStringLiteral("Holloway")}, true},
        {QStringLiteral("约翰·Holloway"), {QStringLiteral("Holloway")}, true},
        {QStringLiteral("Maximilianus Quintessa"), {QStringLiteral("Quintessa")}, true},
        {QStringLiteral("Maximilianus"), {}, false},
        {QStringLiteral("欧阳Maximilianus典范测试员长"), {}, false},
        {QStringLiteral("张三"), {QStringLiteral("张三")}, false},
    };
    const int n = int(std::size(names));
    for (int i = 0; i < n; ++i) {
        addCandidate(i + 1, {{"A0101", names[i].name}, {"A0122", "01"}});
        insert("B01", {{"A00", candidateId(i + 1)}, {"B0102", QStringLiteral("主持完成国家级课题一项。")}});
    }
    open(Mode::Comprehensive);
    const QString file = exportNow();
    ASSERT_FALSE(file.isEmpty());
    std::unique_ptr<xlsx::Workbook> book = lastOutput();
    xlsx::Worksheet &sheet = *book->sheet(1);
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(names[i].name.toStdString());
        EXPECT_EQ(text(*book, 4 + i, 2), names[i].name) << "the name is never cut";
        const double size = book->fontSize(sheet.cellStyle(4 + i, 2));
        EXPECT_GE(size, 7);
        if (names[i].smaller)
            EXPECT_LT(size, 10);
        else
            EXPECT_EQ(size, 10);
        EXPECT_EQ(book->fontSize(sheet.cellStyle(4 + i, 3)), 10) << "the other columns keep their size";
    }
    if (!canPrintWorkbooks())
        GTEST_SKIP() << "LibreOffice or poppler's tools are not installed";
    QString log;
    const QString pdf = printWorkbook(file, home.file(QStringLiteral("paper")), &log);
    ASSERT_FALSE(pdf.isEmpty()) << log.toStdString();
    const QList<QVector<PdfWord>> pages = pdfPages(pdf);
    ASSERT_FALSE(pages.isEmpty());
    for (const auto &name : names) {
        for (const QString &word : name.whole) {
            SCOPED_TRACE(word.toStdString());
            const auto found = std::find_if(pages[0].begin(), pages[0].end(),
                                            [&](const PdfWord &w) { return w.text.contains(word); });
            ASSERT_NE(found, pages[0].end()) << "split inside the word";
            // The Song face sets a Latin letter in half an em.
            if (found->text == word && word.at(0).unicode() < 0x80) {
                EXPECT_GE((found->xMax - found->xMin) / word.size() * 2, 7 * 0.95) << "not below 7 points";
            }
        }
    }
}
