// The list copied into a new workbook: both layouts, texts kept as text, every column,
// the order shown, the file it goes to, and what happens when it cannot be written or
// opened.

#include "ListRows.h"
#include "tests/lists/ListExportFixture.h"

#include "FileSizeLimit.h"
#include "NoSpaceLeft.h"
#include "TestFiles.h"
#include "core/common/ModTreeViewOrListView.h"
#include "lists/ListViewToExcel.h"

#include "formats/xlsx/Styles.h"
#include "tests/formats/xlsx/XlsxFixtures.h"

#include <QApplication>
#include <QFileInfo>
#include <QHeaderView>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace quendal;
using platform::Icon;

namespace {

const QString kSheet1 = QStringLiteral("xl/worksheets/sheet1.xml");

// These two build expected values in the notation of cellKind(), so text("1") and number(1) do not
// compare equal.
std::string text(const char *utf8) { return "text \"" + std::string(utf8) + "\""; }
std::string number(int n) { return "number " + std::to_string(n); }
const std::string kEmpty = "empty";

// The kinds of cells (1, 1) to (rows, columns), row by row.
std::vector<std::vector<std::string>> sheetCells(xlsx::Workbook &book, int rows, int columns)
{
    std::vector<std::vector<std::string>> cells;
    for (int r = 1; r <= rows; ++r) {
        std::vector<std::string> row;
        for (int c = 1; c <= columns; ++c)
            row.push_back(cellKind(book.sheet(1)->cellValue(r, c)));
        cells.push_back(row);
    }
    return cells;
}

// Every cell element of the sheet carries a format of its own, and that format is text.
void expectEveryCellText(const QByteArray &zip, xlsx::Workbook &book)
{
    // Goes to the raw XML because cell values alone do not show whether a cell has a style of its
    // own or only takes that of its column.
    const auto doc = xlsxfixtures::xmlOf(zip, kSheet1);
    int cells = 0;
    for (pugi::xml_node row : doc.root().child("sheetData").children("row"))
        for (pugi::xml_node c : row.children("c")) {
            ++cells;
            // An ASSERT leaves only this helper, and needs it to return void; the calling test
            // goes on.
            ASSERT_TRUE(c.attribute("s")) << c.attribute("r").value();
            EXPECT_EQ(book.numberFormatId(c.attribute("s").as_int()), xlsx::kTextNumberFormat)
                << c.attribute("r").value();
            // An f element holds a formula. A text such as "=1+1" must be stored as a plain value
            // without one, or a spreadsheet program would calculate it.
            EXPECT_FALSE(c.child("f")) << c.attribute("r").value();
        }
    // Without this, a sheet with no cells would pass, as the loops would check nothing.
    EXPECT_GT(cells, 0);
}

// Records the path like its base, then reports that the file could not be opened. A test only has
// to declare one for the export to use it in place of the fixture's launcher.
class RefusingLauncher : public RecordingLauncher {
public:
    bool openFile(const QString &path) override
    {
        RecordingLauncher::openFile(path);
        return false;
    }
};

// Notes the cursor at the moment the workbook is handed to the desktop.
class CursorNotingLauncher : public RecordingLauncher {
public:
    bool openFile(const QString &path) override
    {
        const QCursor *cursor = QApplication::overrideCursor();
        // No override cursor counts as the ordinary arrow, so an export that never set the busy
        // cursor is told apart from one that did.
        shapeAtOpen = cursor ? cursor->shape() : Qt::ArrowCursor;
        return RecordingLauncher::openFile(path);
    }
    Qt::CursorShape shapeAtOpen = Qt::ArrowCursor;
};

} // namespace

TEST_F(ListExportTest, AllRowsGoAsTextUnderTheCaptionsWithEveryColumnFitted)
{
    // The blanks round " 姓名 " are there to show that captions are copied as they are, while the
    // texts below them are trimmed: "  张三 " becomes "张三" and " " an empty cell.
    const QStringList captions = {"序号", " 姓名 ", "代码", "出生日期", "公式", "类别"};
    auto lv = makeList(captions, {
                                     {{"1", "  张三 ", "01", "1990-03-01", "=1+1", "1"}},
                                     {{"2", " ", "12", "", "+A1", "2"}, true},
                                 });
    // A hidden column of width 0 goes too.
    lv->header()->resizeSection(5, 0);
    lv->setColumnHidden(5, true);

    ListViewToExcel(lv.get(), false, QStringLiteral("人员维护"));

    EXPECT_TRUE(boxes.shown().isEmpty());
    ASSERT_EQ(launcher.opened, QStringList{expectedFile(QStringLiteral("人员维护"))});
    const QByteArray zip = openedBytes();
    const auto book = openedWorkbook();
    // One column and one row more than the list has: the empty ones at the edge prove that nothing
    // is written beyond the data. The tick on the second row changes nothing in this layout, and
    // no number column is added.
    const std::vector<std::vector<std::string>> expected = {
        {text("序号"), text(" 姓名 "), text("代码"), text("出生日期"), text("公式"), text("类别"), kEmpty},
        {text("1"), text("张三"), text("01"), text("1990-03-01"), text("=1+1"), text("1"), kEmpty},
        {text("2"), kEmpty, text("12"), kEmpty, text("+A1"), text("2"), kEmpty},
        {kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty},
    };
    EXPECT_EQ(sheetCells(*book, 4, 7), expected);
    expectEveryCellText(zip, *book);

    xlsx::Worksheet &sheet = *book->sheet(1);
    // The columns themselves are text too, not just the filled cells, so the empty cells of a
    // column come under the same format. Sheet column 6 is the hidden one, list column 5, which
    // still has to get a width above 0.
    for (int c = 1; c <= 6; ++c) {
        EXPECT_EQ(book->numberFormatId(sheet.columnStyle(c)), xlsx::kTextNumberFormat) << "column " << c;
        EXPECT_GT(sheet.columnWidth(c), 0) << "column " << c;
    }
    EXPECT_GT(sheet.columnWidth(4), sheet.columnWidth(1)); // "1990-03-01" against "2"
    EXPECT_EQ(sheet.selectedCell(), std::make_pair(1, 1));
    EXPECT_FALSE(sheet.isProtected());
}

TEST_F(ListExportTest, TickedRowsOnlyAreNumberedOneTwoWithoutGaps)
{
    QList<ListRow> rows;
    // Ticks rows 2 and 4, leaving a gap before, between and after them.
    for (int i = 1; i <= 5; ++i)
        rows.append({{QStringLiteral("%1").arg(i), QStringLiteral("人%1").arg(i), QStringLiteral("0%1").arg(i)},
                     i == 2 || i == 4});
    // The first caption is 行 and not 序号, so that the number column the export adds cannot be
    // mistaken for the list's own.
    auto lv = makeList({"行", "姓名", "代码"}, rows);

    ListViewToExcel(lv.get(), true, QStringLiteral("一览表输出"));

    ASSERT_EQ(launcher.opened, QStringList{expectedFile(QStringLiteral("一览表输出"))});
    const auto book = openedWorkbook();
    // The added numbers run 1, 2, while the list's own texts beside them stay "2" and "4".
    const std::vector<std::vector<std::string>> expected = {
        {text("序号"), text("行"), text("姓名"), text("代码")},
        {number(1), text("2"), text("人2"), text("02")},
        {number(2), text("4"), text("人4"), text("04")},
        {kEmpty, kEmpty, kEmpty, kEmpty},
    };
    EXPECT_EQ(sheetCells(*book, 4, 4), expected);
    // The number is a number in a text-formatted column, as a value set by the program is.
    expectEveryCellText(openedBytes(), *book);
}

TEST_F(ListExportTest, ASortedListGoesInTheOrderShown)
{
    // Added as b, c, a, which differs from both the ascending and the descending order, so an
    // export that ignored the sorting could not pass by chance.
    auto lv = makeList({"序号", "代码"}, {{{"1", "b"}}, {{"2", "c"}}, {{"3", "a"}}});
    setListColumnSorting(lv.get());
    lv->header()->setSortIndicator(1, Qt::DescendingOrder); // as a click on the caption does
    // The sorting must have taken effect before the export, or the test would only compare
    // unsorted with unsorted.
    ASSERT_EQ(shownRow(lv.get(), 0)->text(1), "c");

    ListViewToExcel(lv.get(), false, QStringLiteral("人员维护"));

    const auto book = openedWorkbook();
    QStringList column2;
    // Sheet row 2 holds shown row 0, because the captions take row 1.
    for (int r = 2; r <= 4; ++r)
        column2 << book->sheet(1)->cellValue(r, 2).toString();
    QStringList shown;
    for (int i = 0; i < lv->rowCount(); ++i)
        shown << shownRow(lv.get(), i)->text(1);
    // The first check ties the sheet to the list, the second ties the list to the order wanted;
    // either alone would let both be wrong together.
    EXPECT_EQ(column2, shown);
    EXPECT_EQ(shown, (QStringList{"c", "b", "a"}));
}

TEST_F(ListExportTest, AnEmptyListGivesTheCaptionRowOnly)
{
    struct Case {
        bool onlyChecked;
        std::vector<std::string> row1;
    } cases[] = {
        {false, {text("姓名"), text("单位"), kEmpty}},
        {true, {text("序号"), text("姓名"), text("单位")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.onlyChecked);
        launcher.opened.clear();
        auto lv = makeList({"姓名", "单位"}, {});
        // The clock stands still, so both rounds ask for the same file name; the checks after the
        // loop depend on that.
        ListViewToExcel(lv.get(), c.onlyChecked, QStringLiteral("人员维护"));
        const auto book = openedWorkbook();
        EXPECT_EQ(sheetCells(*book, 2, 3), (std::vector<std::vector<std::string>>{c.row1, {kEmpty, kEmpty, kEmpty}}));
    }
    // Two exports in one second: the second takes the next free name.
    EXPECT_TRUE(QFileInfo::exists(expectedFile(QStringLiteral("人员维护"))));
    EXPECT_TRUE(QFileInfo::exists(QDir(documentsFolder()).filePath("人员维护_20240305-140709 (2).xlsx")));
}

TEST_F(ListExportTest, AnUnwritableDocumentsFolderShowsTheErrorAndLeavesNoFileAndOpensNothing)
{
    // A file where the documents folder should be: no folder can be made there.
    QDir().mkpath(QFileInfo(documentsFolder()).path());
    writeFile(documentsFolder(), "not a folder");
    // Taken after the blocking file is written, so that this file belongs to the expected state
    // and only what the export leaves behind makes a difference.
    const QStringList before = allFiles();
    boxes.expect(QStringLiteral("Documents"));
    auto lv = makeList({"姓名"}, {{{"张三"}}});

    ListViewToExcel(lv.get(), false, QStringLiteral("人员维护"));

    const platform::MessageRequest box = boxes.only();
    EXPECT_EQ(box.title, "输出到 EXCEL");
    EXPECT_EQ(box.icon, Icon::Critical);
    EXPECT_EQ(box.buttons, platform::Buttons::Ok);
    EXPECT_TRUE(launcher.opened.isEmpty());
    EXPECT_EQ(allFiles(), before);
    // The busy cursor has to be taken back on the way out through an error as well.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ListExportTest, AFullDiskIsSaidInChineseWithTheLibrarysWordsInTheDetails)
{
    const QStringList before = allFiles();
    boxes.expect(QStringLiteral("列表没有输出到工作簿：磁盘已满。请腾出磁盘空间后再试。"));
    auto lv = makeList({"姓名"}, {{{"张三"}}});
    {
        // A limit on file size plays the full disk: the write that passes 1024 bytes fails with
        // "File too large", which the clerk is to read as a full disk. The braces end the limit
        // before the checks and whatever they write.
        const FileSizeLimit full(1024);
        // Without the limit in force the export would simply succeed, and the failures below would
        // mislead.
        ASSERT_TRUE(full.isSet());
        ListViewToExcel(lv.get(), false, QStringLiteral("人员维护"));
    }
    const platform::MessageRequest box = boxes.only();
    EXPECT_EQ(box.title, "输出到 EXCEL");
    EXPECT_TRUE(box.details.contains("File too large")) << box.details.toStdString();
    EXPECT_TRUE(launcher.opened.isEmpty());
    EXPECT_EQ(allFiles(), before);
}

TEST_F(ListExportTest, AFullDocumentsFolderIsSaidOnceInTheClerksWordsWithTheFolderInTheDetails)
{
    // Qt's word for the full disk comes in Chinese, as in the program.
    const ChineseSystemTexts chinese;
    QDir().mkpath(documentsFolder());
    const QStringList before = allFiles();
    boxes.expect(QStringLiteral("列表没有输出到工作簿：磁盘已满。请腾出磁盘空间后再试。"));
    auto lv = makeList({"姓名"}, {{{"张三"}}});
    {
        const NoSpaceLeft full(documentsFolder());
        ListViewToExcel(lv.get(), false, QStringLiteral("人员维护"));
    }
    const platform::MessageRequest box = boxes.only();
    EXPECT_EQ(box.text, "列表没有输出到工作簿：磁盘已满。请腾出磁盘空间后再试。");
    // Counted, not just looked for, so that a message naming the folder twice fails as well.
    EXPECT_EQ(box.details.count(QDir::toNativeSeparators(documentsFolder())), 1) << box.details.toStdString();
    // The expected words are looked up through the same translation Qt uses, so they follow the
    // language installed above instead of being fixed here.
    EXPECT_TRUE(box.details.contains(QCoreApplication::translate("QIODevice", "No space left on device")))
        << box.details.toStdString();
    EXPECT_TRUE(launcher.opened.isEmpty());
    EXPECT_EQ(allFiles(), before) << "neither a workbook nor a partial file";
}

TEST_F(ListExportTest, AnExportEndedWhileTheWorkbookIsWrittenLeavesNoWorkbookAndTheNextTakesItsName)
{
    QDir().mkpath(documentsFolder());
    QList<ListRow> rows;
    // Two thousand rows of differing texts carry even the compressed file past 8 * 1024 = 8192
    // bytes. A shorter list might fit, and the export would then finish before the limit ended it.
    for (int i = 0; i < 2000; ++i)
        rows.append({{QStringLiteral("候选人%1").arg(i), QStringLiteral("某研究所第%1研究室").arg(i)}, false});
    auto lv = makeList({"姓名", "单位"}, rows);
    // The system ends the process once the file it writes grows past the limit, as a kill would.
    const int status = runEndedPastFileSize(8 * 1024, [&] { ListViewToExcel(lv.get(), false, QStringLiteral("人员维护")); });
    // WTERMSIG has a meaning only after WIFSIGNALED is true, hence the order. SIGXFSZ is the
    // signal for passing the size limit, so any other end, a crash included, fails here.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "the export ran to its end: " << status;
    // Hidden files must be asked for: the partial file begins with a dot and would otherwise be
    // missed.
    const QStringList left = QDir(documentsFolder()).entryList(QDir::Files | QDir::Hidden);
    ASSERT_EQ(left.size(), 1) << left.join(' ').toStdString();
    // The workbook is written under a hidden name, the final one with a dot before it and an
    // ending after it. Only the beginning is compared, as the ending is not fixed.
    EXPECT_TRUE(left.first().startsWith(".人员维护_20240305-140709.xlsx.")) << left.first().toStdString();

    ListViewToExcel(lv.get(), false, QStringLiteral("人员维护"));
    // Shows two things at once: the name is free, with no "(2)" added, and the partial file of the
    // ended export is gone.
    EXPECT_EQ(QDir(documentsFolder()).entryList(QDir::Files | QDir::Hidden),
              QStringList{"人员维护_20240305-140709.xlsx"});
    // The ended export ran in a process of its own, so the launcher here has recorded one path, as
    // openedWorkbook() requires.
    EXPECT_EQ(openedWorkbook()->sheetCount(), 1);
}

TEST_F(ListExportTest, AFileTheDesktopCannotOpenStaysAndTheMessageNamesIt)
{
    RefusingLauncher refusing;
    boxes.expect(QStringLiteral("人员维护_20240305-140709.xlsx"));
    auto lv = makeList({"姓名"}, {{{"张三"}}});

    ListViewToExcel(lv.get(), false, QStringLiteral("人员维护"));

    const platform::MessageRequest box = boxes.only();
    EXPECT_EQ(box.title, "输出到 EXCEL");
    EXPECT_EQ(box.icon, Icon::Information);
    EXPECT_EQ(refusing.opened, QStringList{expectedFile(QStringLiteral("人员维护"))});
    // Read straight from the disk, because openedWorkbook() asks the fixture's launcher, and the
    // path went to the refusing one.
    xlsx::Workbook book;
    ASSERT_TRUE(book.openFile(expectedFile(QStringLiteral("人员维护")))) << book.errorString().toStdString();
    EXPECT_EQ(book.sheet(1)->cellValue(2, 1), QVariant(QStringLiteral("张三")));
}

TEST_F(ListExportTest, TheBusyCursorShowsWhileTheExportRunsAndGoesAfterwards)
{
    CursorNotingLauncher noting;
    auto lv = makeList({"姓名"}, {{{"张三"}}});
    ListViewToExcel(lv.get(), false, QStringLiteral("人员维护"));
    EXPECT_EQ(noting.opened.size(), 1);
    // The file is handed over while the export is still running, so the wait cursor must be in
    // place at that moment and gone once the call returns.
    EXPECT_EQ(noting.shapeAtOpen, Qt::WaitCursor);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ListExportTest, TheSheetPrintsOnA4LandscapeOnePageWideWithTheCaptionRowOnEveryPage)
{
    for (const bool onlyChecked : {false, true}) {
        SCOPED_TRACE(onlyChecked ? "ticked rows" : "all rows");
        launcher.opened.clear();
        // The row is ticked so that both layouts have one row to print.
        auto lv = makeList({"姓名", "单位"}, {{{"张三", "第一研究所"}, true}});
        ListViewToExcel(lv.get(), onlyChecked, onlyChecked ? QStringLiteral("一览表") : QStringLiteral("人员维护"));
        const QByteArray zip = openedBytes();
        const auto book = openedWorkbook();
        ASSERT_TRUE(book);

        // The settings are checked twice: here as the workbook class reads them back, and below in
        // the raw XML, whose element names and order other programs depend on.
        EXPECT_EQ(book->sheet(1)->pageSetup(), (xlsx::PageSetup{true, true, 1, 0, xlsx::kPaperA4}));
        const auto sheetPart = xlsxfixtures::xmlOf(zip, kSheet1);
        const pugi::xml_node sheet = sheetPart.root();
        EXPECT_STREQ(sheet.first_child().name(), "sheetPr");
        // Without fitToPage, spreadsheet programs leave fitToWidth and fitToHeight unused and
        // print at the set scale.
        EXPECT_STREQ(sheet.child("sheetPr").child("pageSetUpPr").attribute("fitToPage").value(), "1");
        const pugi::xml_node page = sheet.child("pageSetup");
        EXPECT_STREQ(page.attribute("orientation").value(), "landscape");
        EXPECT_STREQ(page.attribute("fitToWidth").value(), "1");
        EXPECT_STREQ(page.attribute("fitToHeight").value(), "0") << "rows run over as many pages as they need";
        EXPECT_TRUE(sheet.child("pageMargins").next_sibling() == page) << "pageSetup follows the margins";

        // The caption row repeats: a print title local to the sheet.
        const auto workbookPart = xlsxfixtures::xmlOf(zip, QStringLiteral("xl/workbook.xml"));
        // _xlnm.Print_Titles is the built-in name under which a workbook keeps its repeated rows.
        // The search gives an empty node when it is missing, which the assertion catches.
        const pugi::xml_node name = workbookPart.root()
                                        .child("definedNames")
                                        .find_child_by_attribute("definedName", "name", "_xlnm.Print_Titles");
        ASSERT_TRUE(name);
        // localSheetId counts sheets from 0, so "0" is the first sheet; $1:$1 in the value is the
        // whole of row 1, the captions.
        EXPECT_STREQ(name.attribute("localSheetId").value(), "0");
        EXPECT_EQ(QString::fromUtf8(name.text().get()), QStringLiteral("Sheet1!$1:$1"));
    }
}
