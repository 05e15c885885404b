// The print service: the program's print defaults on every job, the system's printers as the
// destination unless a recorder stands in for printers and previews, the printer path writing
// through QPrinter, a refused job.
#include "PrintRecorder.h"
#include "ScriptedDialogs.h"
#include "platform/Events.h"
#include "platform/PrintService.h"
#include "platform/SystemPrinters.h"
#include "tests/formats/report/PdfReadback.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using platform::PrintPage;
using platform::PrintService;

namespace {

// A page of one line of text, which the recorder reads back as its one caption.
struct TextPage : PrintPage {
    // The lambda copies the parameter, not the member of the same name: the base is built first,
    // when the member does not exist yet. The paint thus stays valid apart from this object.
    TextPage(const QString &jobName, const QString &text)
        : PrintPage(jobName,
                    [text](QPainter &painter) {
                        painter.setFont(QFont(QStringLiteral("AR PL UMing CN"), 12));
                        // Measured from the device, so the line has the top quarter of the page at
                        // whatever resolution and orientation is in use.
                        painter.drawText(QRect(0, 0, painter.device()->width(), painter.device()->height() / 4),
                                         Qt::AlignLeft | Qt::AlignTop, text);
                    }),
          text(text)
    {
    }
    // The same text the paint draws, kept where textCaptions can read it without rendering
    // anything.
    QString text;
};

TextPage textPage(const QString &jobName, const QString &text) { return {jobName, text}; }

// Works only while the page arrives as the TextPage it was built as. A copy sliced down to
// PrintPage, like any other page, gives an empty list.
QStringList textCaptions(const PrintPage &page)
{
    const auto *textPage = dynamic_cast<const TextPage *>(&page);
    return textPage ? QStringList{textPage->text} : QStringList();
}

// Returns an empty path when the file cannot be opened or is written short. The file is closed on
// return, so a tool that opens the path finds all the bytes.
QString writeTemp(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

// pdfinfo's page size rounded to whole points, "842x595" for A4 landscape.
QString roundedPageSize(const QString &path)
{
    // The numbers are the first and third words, with the "x" between them: "841.89 x 595.28 pts"
    // gives 842 and 595. Fewer than three words yield an empty string, which matches no expected
    // size.
    const QStringList parts = pdfPageSize(path).split(QLatin1Char(' '));
    if (parts.size() < 3)
        return {};
    return QStringLiteral("%1x%2").arg(qRound(parts.at(0).toDouble())).arg(qRound(parts.at(2).toDouble()));
}

// Each test gets a fresh folder, removed with the fixture, and the shared print defaults are reset
// before and after it.
struct PrintServiceTest : ::testing::Test {
    PrintServiceTest() { PrintService::instance().resetDefaults(); }
    ~PrintServiceTest() override { PrintService::instance().resetDefaults(); }
    QTemporaryDir dir;
};

} // namespace

TEST_F(PrintServiceTest, StartsWithA4PortraitAnd720TwipMargins)
{
    const QPageLayout layout = PrintService::instance().jobLayout();
    EXPECT_EQ(layout.pageSize().id(), QPageSize::A4);
    EXPECT_EQ(layout.orientation(), QPageLayout::Portrait);
    // A point is 20 twips, so 720 twips are 36 points.
    EXPECT_EQ(layout.margins(QPageLayout::Point), QMarginsF(36, 36, 36, 36));
}

TEST_F(PrintServiceTest, RecorderKeepsEachPageRenderedOnTheDefaultsOfItsTime)
{
    // The recorder is given textCaptions as its way to get captions from a page.
    PrintRecorder recorder(PrintRecorder::Output::Pdf, textCaptions);
    auto &service = PrintService::instance();
    ASSERT_TRUE(service.printPage(textPage(QStringLiteral("人员一览表"), QStringLiteral("Page one 第一页"))));
    // Comes after the first page was printed, whose record must stay Portrait: the layout is kept
    // with each page and not looked up later.
    service.setOrientation(QPageLayout::Landscape);
    ASSERT_TRUE(service.printPage(textPage(QStringLiteral("统计表"), QStringLiteral("Page two 第二页"))));

    ASSERT_EQ(recorder.pages().size(), 2);
    EXPECT_EQ(recorder.printedCount(), 2);
    // References into the recorder's list, which hold because no page is added after this.
    const RecordedPage &first = recorder.pages().at(0);
    const RecordedPage &second = recorder.pages().at(1);
    EXPECT_EQ(first.jobName, QStringLiteral("人员一览表"));
    EXPECT_EQ(first.layout.orientation(), QPageLayout::Portrait);
    EXPECT_EQ(second.layout.orientation(), QPageLayout::Landscape);
    EXPECT_EQ(second.captions, QStringList{QStringLiteral("Page two 第二页")});
    EXPECT_FALSE(first.preview);

    if (!havePopplerTools())
        GTEST_SKIP() << "poppler's tools are not installed";
    const QString firstPdf = writeTemp(dir, QStringLiteral("1.pdf"), first.pdf);
    const QString secondPdf = writeTemp(dir, QStringLiteral("2.pdf"), second.pdf);
    EXPECT_EQ(pdfText(firstPdf).trimmed(), QStringLiteral("Page one 第一页"));
    // A4 upright is 595 by 842 points; the second page must have the two swapped, in the PDF
    // itself and not just in the recorded layout.
    EXPECT_EQ(roundedPageSize(firstPdf), QStringLiteral("595x842"));
    EXPECT_EQ(roundedPageSize(secondPdf), QStringLiteral("842x595"));
}

TEST_F(PrintServiceTest, WaitAfterPrintingBelongsToThePageBeforeIt)
{
    PrintRecorder recorder;
    // The fixture resets only the print defaults, so waits requested by earlier tests would
    // otherwise be added to the sum checked at the end.
    platform::resetRequestedWaits();
    auto &service = PrintService::instance();
    service.printPage(textPage(QStringLiteral("a"), QStringLiteral("1")));
    // Called between the two pages, so the 10000 ms go to the record of the first and the second
    // keeps 0.
    service.waitAfterPrinting(10000);
    service.printPage(textPage(QStringLiteral("a"), QStringLiteral("2")));

    ASSERT_EQ(recorder.pages().size(), 2);
    EXPECT_EQ(recorder.pages().at(0).waitAfterMs, 10000);
    EXPECT_EQ(recorder.pages().at(1).waitAfterMs, 0);
    EXPECT_EQ(platform::requestedWaitMs(), 10000); // the wait itself ran (instantly)
}

TEST_F(PrintServiceTest, PrinterPathWritesTheJobThroughQPrinter)
{
    // With this output the pages go through QPrinter into files in the recorder's folder, numbered
    // from 1.
    PrintRecorder recorder(PrintRecorder::Output::PrinterFiles);
    recorder.setFolder(dir.path());
    PrintService::instance().setOrientation(QPageLayout::Landscape);
    QString error;
    ASSERT_TRUE(PrintService::instance().printPage(textPage(QStringLiteral("人员一览表"), QStringLiteral("Printed 页")),
                                                   &error))
        << error.toStdString();
    ASSERT_EQ(recorder.pages().size(), 1);
    const QString file = recorder.pages().at(0).file;
    EXPECT_EQ(file, dir.filePath(QStringLiteral("page-1.pdf")));
    ASSERT_TRUE(QFileInfo::exists(file));
    if (!havePopplerTools())
        GTEST_SKIP() << "poppler's tools are not installed";
    EXPECT_EQ(pdfText(file).trimmed(), QStringLiteral("Printed 页"));
    // Shows that the orientation set on the service reached QPrinter, as the size is read from the
    // written file.
    EXPECT_EQ(roundedPageSize(file), QStringLiteral("842x595"));
}

TEST_F(PrintServiceTest, RefusedJobFailsLeavingNoFileAndNoRecord)
{
    // A folder that does not exist, and a file standing where the folder should be.
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Neither path can take page-1.pdf: the first has no directory, the second is a regular file.
    // Each gets a recorder of its own, so the page count starts from 0 both times.
    for (const QString &folder : {dir.filePath(QStringLiteral("missing/sub")), blocker.fileName()}) {
        SCOPED_TRACE(folder.toStdString());
        PrintRecorder recorder(PrintRecorder::Output::PrinterFiles);
        recorder.setFolder(folder);
        QString error;
        EXPECT_FALSE(PrintService::instance().printPage(textPage(QStringLiteral("作业"), QStringLiteral("x")), &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(recorder.pageCount(), 0);
        EXPECT_FALSE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("page-1.pdf"))));
    }
    // Besides leaving no page behind, the refused job must not have created the "missing" folder
    // on its way.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"blocker"});
}

TEST_F(PrintServiceTest, HasPrinterFollowsTheRecorderAndRecordersNest)
{
    auto &service = PrintService::instance();
    PrintRecorder outer;
    outer.setHasPrinter(false);
    EXPECT_FALSE(service.hasPrinter());
    {
        // A new recorder takes over from the one before it and hands back when destroyed. Inside
        // this block the service asks `inner`, which has a printer, though `outer` says it has
        // none.
        PrintRecorder inner(PrintRecorder::Output::Captions, textCaptions);
        EXPECT_TRUE(service.hasPrinter());
        service.printPage(textPage(QStringLiteral("a"), QStringLiteral("inner")));
        EXPECT_EQ(inner.pageCount(), 1);
        // The Captions output renders no PDF; the caption comes from textCaptions alone.
        EXPECT_TRUE(inner.pages().at(0).pdf.isEmpty());
        EXPECT_EQ(inner.pages().at(0).captions, QStringList{"inner"});
    }
    EXPECT_EQ(service.destination(), &outer);
    EXPECT_FALSE(service.hasPrinter());
    // The page printed inside the block went to `inner` only and was not passed on.
    EXPECT_EQ(outer.pageCount(), 0);
}

TEST_F(PrintServiceTest, PagesGoToTheSystemsPrintersUnlessAnotherDestinationIsInstalled)
{
    auto &service = PrintService::instance();
    // Read before any recorder exists, to compare with what comes back later.
    platform::PrintDestination *const system = service.destination();
    ASSERT_NE(dynamic_cast<platform::SystemPrinters *>(system), nullptr);
    {
        PrintRecorder recorder;
        EXPECT_EQ(service.destination(), &recorder);
        // setDestination returns the destination it replaces, and null brings back the system's
        // printers.
        EXPECT_EQ(service.setDestination(nullptr), &recorder);
        EXPECT_EQ(service.destination(), system);
        // Installed again so that the last check shows what the recorder's destructor restores,
        // not what the null above did.
        service.setDestination(&recorder);
    }
    EXPECT_EQ(service.destination(), system);
}

TEST_F(PrintServiceTest, WithoutAnInstalledPrinterTheSystemsPrintersRefuseTheJobWithTheReason)
{
    // The refusal can be seen only on a machine without printers, so the test is skipped
    // elsewhere.
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        GTEST_SKIP() << "a printer is installed here";
    auto &service = PrintService::instance();
    ASSERT_NE(dynamic_cast<platform::SystemPrinters *>(service.destination()), nullptr);
    bool painted = false;
    const PrintPage page(QStringLiteral("人员一览表"), [&painted](QPainter &) { painted = true; });
    QString error;
    EXPECT_FALSE(service.hasPrinter());
    EXPECT_FALSE(service.printPage(page, &error));
    EXPECT_EQ(error, QStringLiteral("系统检测到本机器没有安装打印机，请先安装。"));
    // The job is turned down before its paint is called.
    EXPECT_FALSE(painted);
}

TEST_F(PrintServiceTest, RecorderWithoutKeptPagesOnlyCounts)
{
    PrintRecorder recorder;
    recorder.setKeepPages(false);
    for (int i = 0; i < 3; ++i) {
        PrintService::instance().printPage(textPage(QStringLiteral("a"), QString::number(i)));
        PrintService::instance().waitAfterPrinting(10);
    }
    // The list stays empty while the counters go on: three pages and 3 * 10 = 30 ms of waiting.
    EXPECT_TRUE(recorder.pages().isEmpty());
    EXPECT_EQ(recorder.pageCount(), 3);
    EXPECT_GT(recorder.pdfBytes(), 0);
    EXPECT_EQ(recorder.waitedMs(), 30);
}

TEST_F(PrintServiceTest, PreviewIsAModalPrintPreviewTitledWithTheJobName)
{
    PrintRecorder recorder;
    // Makes the recorder open the real preview dialog, which the script below then meets.
    recorder.setShowPreviewDialogs(true);
    PrintService::instance().setOrientation(QPageLayout::Landscape);
    QString title;
    bool isPreview = false;
    {
        ScriptedDialogs dialogs;
        // Has to be set up before previewPage, which does not return until the modal dialog
        // closes. The callback runs while the dialog is open and copies out what the later checks
        // need.
        dialogs.expect(QStringLiteral("PrintPreview"), [&](QDialog &dialog) {
            title = dialog.windowTitle();
            isPreview = qobject_cast<QPrintPreviewDialog *>(&dialog) != nullptr;
        });
        PrintService::instance().previewPage(textPage(QStringLiteral("人员一览表"), QStringLiteral("shown")));
        EXPECT_EQ(dialogs.shown, QStringList{"PrintPreview"});
    }
    EXPECT_EQ(title, QStringLiteral("人员一览表"));
    EXPECT_TRUE(isPreview);
    ASSERT_EQ(recorder.pages().size(), 1);
    EXPECT_TRUE(recorder.pages().at(0).preview);
    // A preview is kept among the pages but does not count as printed.
    EXPECT_EQ(recorder.printedCount(), 0);
    EXPECT_EQ(recorder.pages().at(0).layout.orientation(), QPageLayout::Landscape);
}
