// A run of printed pages: pages painted on worker threads reach the recorder in the order
// they were handed over, with their own content and waits; a page that fails (refused, or
// its paint throws) stops the run with its reason and nothing after it counts as printed;
// pages bound to the caller's thread print there, in their place.
#include "platform/Events.h"
#include "platform/PrintRecorder.h"
#include "platform/PrintRun.h"
#include "platform/PrintService.h"
#include "tests/formats/report/PdfReadback.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>

using platform::PrintPage;
using platform::PrintRecorder;
using platform::PrintRun;
using platform::PrintService;

namespace {

// What the paints saw, shared with the worker threads.
struct Painted {
    // Guards texts and offCallerThread while workers paint. The tests read both without it, but
    // only once the pages they ask about have been dealt with.
    std::mutex mutex;
    std::condition_variable changed;
    QStringList texts; // in the order they finished painting
    // Only ever and-ed, so a single paint on the caller's thread turns it false for good.
    bool offCallerThread = true;
    // Taken when the object is built, so a Painted has to be created on the thread that hands the
    // pages over.
    QThread *caller = QThread::currentThread();

    void paintedOn(const QString &text)
    {
        std::lock_guard lock(mutex);
        texts << text;
        offCallerThread = offCallerThread && QThread::currentThread() != caller;
        changed.notify_all();
    }
    // Until `count` pages have painted; false when that never came.
    bool awaitPainted(int count)
    {
        std::unique_lock lock(mutex);
        // The predicate is checked again at each wake-up and once more at the timeout. The limit
        // makes a run that paints strictly one page after another fail the test instead of hanging
        // it.
        return changed.wait_for(lock, std::chrono::seconds(60), [&] { return texts.size() >= count; });
    }
};

// The paint keeps a reference to `painted` but its own copy of the text, so `painted` must outlive
// the run. The tests declare it before the PrintRun, which is therefore destroyed first. The
// caption equals the drawn text, which lets a test compare the two. With `anywhere` false the page
// is bound to the caller's thread.
PrintPage page(Painted &painted, const QString &text, bool anywhere = true)
{
    return {QStringLiteral("作业 ") + text,
            [&painted, text](QPainter &painter) {
                painter.setFont(QFont(QStringLiteral("AR PL UMing CN"), 12));
                painter.drawText(QPointF(20, 40), text);
                painted.paintedOn(text);
            },
            {text},
            anywhere};
}

QStringList recordedCaptions(const PrintRecorder &recorder)
{
    QStringList captions;
    for (const platform::RecordedPage &p : recorder.pages())
        captions += p.captions;
    return captions;
}

// The print defaults live in the one PrintService instance, so they are reset on both sides of a
// test; an orientation set in one would otherwise reach the next.
struct PrintRunTest : ::testing::Test {
    PrintRunTest()
    {
        PrintService::instance().resetDefaults();
        platform::resetRequestedWaits();
    }
    ~PrintRunTest() override { PrintService::instance().resetDefaults(); }
};

} // namespace

TEST_F(PrintRunTest, PagesPaintedOnWorkersComeBackInOrderWithTheirContentAndWaits)
{
    PrintRecorder recorder;
    Painted painted;
    // Declared outside the block because a worker writes it through a reference while the run
    // lives.
    bool overtaken = false;
    {
        PrintRun run(3);
        // The first page finishes last: it waits until the two after it have painted.
        PrintPage first = page(painted, QStringLiteral("第一页 one"));
        // A copy of the original paint, captured by value below. Calling first.paint from inside
        // the new paint would make it call itself without end.
        const auto paintFirst = first.paint;
        first.paint = [&, paintFirst](QPainter &painter) {
            overtaken = painted.awaitPainted(2);
            paintFirst(painter);
        };
        ASSERT_TRUE(run.printPage(first));
        run.waitAfterPrinting(100);
        ASSERT_TRUE(run.printPage(page(painted, QStringLiteral("第二页 two"))));
        run.waitAfterPrinting(200);
        // Changed between two hand-overs, while the first page is still held back. Layouts read at
        // painting time instead of hand-over could give an earlier page Landscape.
        PrintService::instance().setOrientation(QPageLayout::Landscape);
        ASSERT_TRUE(run.printPage(page(painted, QStringLiteral("第三页 three"))));
        QString error;
        ASSERT_TRUE(run.finish(&error)) << error.toStdString();
    }
    // False would mean that the wait of 60 seconds ran out before two other pages had painted.
    EXPECT_TRUE(overtaken);
    EXPECT_EQ(painted.texts.last(), QStringLiteral("第一页 one"));
    EXPECT_TRUE(painted.offCallerThread);

    ASSERT_EQ(recorder.printedCount(), 3);
    EXPECT_EQ(recordedCaptions(recorder), (QStringList{"第一页 one", "第二页 two", "第三页 three"}));
    const auto &pages = recorder.pages();
    EXPECT_EQ(pages.at(0).jobName, QStringLiteral("作业 第一页 one"));
    EXPECT_EQ(pages.at(0).waitAfterMs, 100);
    EXPECT_EQ(pages.at(1).waitAfterMs, 200);
    EXPECT_EQ(pages.at(2).waitAfterMs, 0);
    // 100 after the first page and 200 after the second; none was asked for after the third.
    EXPECT_EQ(recorder.waitedMs(), 300);
    EXPECT_EQ(platform::requestedWaitMs(), 300); // the waits themselves ran, in their place
    // Each page keeps the defaults of the time it was handed over.
    EXPECT_EQ(pages.at(1).layout.orientation(), QPageLayout::Portrait);
    EXPECT_EQ(pages.at(2).layout.orientation(), QPageLayout::Landscape);

    if (!havePopplerTools())
        GTEST_SKIP() << "poppler's tools are not installed";
    QTemporaryDir dir;
    for (int i = 0; i < 3; ++i) {
        const QString path = dir.filePath(QStringLiteral("%1.pdf").arg(i));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pages.at(i).pdf);
        file.close();
        // Ties the content to the record: the text inside each PDF must be the caption stored with
        // it, so pages swapped between workers would show up here.
        EXPECT_EQ(pdfText(path).trimmed(), pages.at(i).captions.first());
    }
}

TEST_F(PrintRunTest, AFailedPageStopsTheRunWithItsReasonAndNothingAfterItCounts)
{
    struct Case {
        const char *what;
        int pages;
        int failing;
        bool throws;
    };
    // `failing` counts from 1, as the loop over the pages does. A refusal is set on the recorder,
    // while a throw comes from the page's own paint.
    for (const Case c : {Case{"the printer refuses the third of six", 6, 3, false},
                         Case{"the printer refuses the last", 4, 4, false},
                         Case{"the second page's paint throws", 5, 2, true}}) {
        SCOPED_TRACE(c.what);
        PrintRecorder recorder;
        if (!c.throws)
            recorder.setRefusedJob(c.failing);
        Painted painted;
        PrintRun run(2);
        QString error;
        bool ok = true;
        std::string thrown;
        // A page may fail on a worker after printPage has returned, so its failure can surface in
        // a later printPage or only in finish. The try block therefore spans both, and the loop
        // stops at the first false.
        try {
            for (int p = 1; p <= c.pages && ok; ++p) {
                PrintPage next = page(painted, QString::number(p));
                if (c.throws && p == c.failing)
                    next.paint = [](QPainter &) { throw std::runtime_error("墨盒已空"); };
                ok = run.printPage(next, &error);
                if (ok)
                    run.waitAfterPrinting(10);
            }
            if (ok)
                ok = run.finish(&error);
        } catch (const std::runtime_error &e) {
            ok = false;
            thrown = e.what();
        }
        EXPECT_FALSE(ok);
        if (c.throws) {
            EXPECT_EQ(thrown, "墨盒已空");
        } else {
            EXPECT_EQ(error, QStringLiteral("打印机拒绝了打印作业“作业 %1”").arg(c.failing));
        }
        // What must remain is exactly the pages before the failing one. With the third of six
        // refused, that is "1" and "2", a count of 2 and 10 * 2 = 20 ms of waiting, even if later
        // pages were already handed over with waits of their own.
        QStringList before;
        for (int p = 1; p < c.failing; ++p)
            before << QString::number(p);
        EXPECT_EQ(recordedCaptions(recorder), before);
        EXPECT_EQ(recorder.printedCount(), c.failing - 1);
        EXPECT_EQ(recorder.waitedMs(), 10LL * (c.failing - 1));
        // The run stays failed.
        EXPECT_FALSE(run.printPage(page(painted, QStringLiteral("later"))));
        EXPECT_FALSE(run.finish());
        EXPECT_EQ(recorder.printedCount(), c.failing - 1);
    }
}

TEST_F(PrintRunTest, PagesBoundToTheCallersThreadPrintThereInTheirPlace)
{
    for (const auto output : {PrintRecorder::Output::Pdf, PrintRecorder::Output::Captions}) {
        SCOPED_TRACE(int(output));
        PrintRecorder recorder(output);
        Painted painted;
        bool boundOnCaller = false;
        {
            PrintRun run(2);
            ASSERT_TRUE(run.printPage(page(painted, QStringLiteral("1"))));
            PrintPage bound = page(painted, QStringLiteral("2"), false);
            // Replaces the whole paint, so this page adds nothing to painted.texts. Its caption
            // "2" comes from the page's own list and not from the painting.
            bound.paint = [&](QPainter &) { boundOnCaller = QThread::currentThread() == painted.caller; };
            ASSERT_TRUE(run.printPage(bound));
            run.waitAfterPrinting(20);
            ASSERT_TRUE(run.printPage(page(painted, QStringLiteral("3"))));
            run.waitAfterPrinting(30);
            ASSERT_TRUE(run.finish());
        }
        // The bound page must not overtake page 1, which a worker may still be painting, nor fall
        // behind page 3.
        EXPECT_EQ(recordedCaptions(recorder), (QStringList{"1", "2", "3"}));
        ASSERT_EQ(recorder.pages().size(), 3);
        EXPECT_EQ(recorder.pages().at(1).waitAfterMs, 20);
        EXPECT_EQ(recorder.pages().at(2).waitAfterMs, 30);
        // Whether the paint ran, and on which thread, is asked only where a PDF is produced.
        if (output == PrintRecorder::Output::Pdf) {
            EXPECT_TRUE(boundOnCaller);
            for (const platform::RecordedPage &p : recorder.pages())
                EXPECT_TRUE(p.pdf.startsWith("%PDF"));
        }
    }
}

// No finish is called: leaving the block destroys the run, and the destructor has to see all 20
// pages and their waits through to the recorder before it returns. 20 waits of 5 ms make the 100
// checked below.
TEST_F(PrintRunTest, EndingARunWithoutFinishingStillRecordsThePagesHandedOver)
{
    PrintRecorder recorder;
    // The recorder then holds no pages, so the checks rest on its counters alone.
    recorder.setKeepPages(false);
    Painted painted;
    {
        PrintRun run(4);
        for (int p = 1; p <= 20; ++p) {
            ASSERT_TRUE(run.printPage(page(painted, QString::number(p))));
            run.waitAfterPrinting(5);
        }
    }
    EXPECT_EQ(recorder.printedCount(), 20);
    EXPECT_EQ(painted.texts.size(), 20);
    EXPECT_EQ(recorder.waitedMs(), 100);
    EXPECT_GT(recorder.pdfBytes(), 0);
}
