// The review tables written into their templates: the ticked rows in the order shown,
// without gaps, the footer right below, the group's caption, the output's name, empty
// values, a missing template, the template left as it was, and an independent reader.
#include "ListRows.h"
#include "WindowChild.h"
#include "tests/lists/ReviewFixture.h"

#include "lists/ReviewTableExport.h"

#include "formats/ooxml/Package.h"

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

TEST_F(ReviewExportTest, RowsGrowToTheLinesTheirDeedsNeedUpToTheTallestRow)
{
    // The deeds column is 32 units wide: fifteen characters a line of 14.25 points.
    const struct {
        int characters;
        double height; // 0: the template's own height
    } cases[] = {{10, 0}, {100, 7 * 14.25}, {400, 27 * 14.25}, {1000, 409}};
    int n = 0;
    for (const auto &c : cases) {
        ++n;
        addCandidate(n, {{"A0101", QStringLiteral("候选人%1").arg(n)}, {"A0122", "01"}});
        insert("B01", {{"A00", candidateId(n)}, {"B0102", QString(c.characters, QChar(0x4E8B))}});
    }
    for (const Mode mode : {Mode::Comprehensive, Mode::Group}) {
        open(mode);
        exportNow();
        std::unique_ptr<xlsx::Workbook> book = lastOutput();
        const int r0 = mode == Mode::Comprehensive ? 4 : 5;
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(text(*book, r0 + i, 12).size(), cases[i].characters) << "the text stays whole";
            EXPECT_DOUBLE_EQ(book->sheet(1)->rowHeight(r0 + i), cases[i].height) << cases[i].characters;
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
