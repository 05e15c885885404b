// The printer defaults: each caller's two calls give its jobs their paper and orientation,
// whatever an earlier caller left; nothing outside the program changes.
#include "PrintRecorder.h"
#include "core/common/cError.h"
#include "core/output/clsSetDafaultPrinter.h"
#include "platform/FailureBox.h"
#include "platform/PrintService.h"

#include <QDir>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using platform::PrintService;
using quendal::clsSetDafaultPrinter;

namespace {

// One call's arguments. The flag decides how the number is read: with true, 1 is portrait and 2
// landscape; with false, 9 is A4.
struct Call {
    int value;
    bool isOrientation;
};

// A row of the table: the settings found at the start, the calls in the order they are made, and
// the settings the printed job must show.
struct Order {
    const char *caller;
    QPageSize::PageSizeId startPaper;
    QPageLayout::Orientation startOrientation;
    std::vector<Call> calls;
    QPageSize::PageSizeId paper;
    QPageLayout::Orientation orientation;
};

// PrintService is one shared instance, so its settings would carry over from test to test.
// Resetting on both sides keeps each test independent of what ran before and leaves nothing for
// the next.
struct SetDafaultPrinterTest : ::testing::Test {
    SetDafaultPrinterTest() { PrintService::instance().resetDefaults(); }
    ~SetDafaultPrinterTest() override { PrintService::instance().resetDefaults(); }
};

} // namespace

TEST_F(SetDafaultPrinterTest, EachCallersOrderGivesItsJobsBothSettings)
{
    const std::vector<Order> orders = {
        // The overview list: paper first; a landscape left behind stays landscape.
        {"list", QPageSize::Letter, QPageLayout::Portrait, {{9, false}, {2, true}}, QPageSize::A4,
         QPageLayout::Landscape},
        {"list after landscape", QPageSize::A3, QPageLayout::Landscape, {{9, false}, {2, true}}, QPageSize::A4,
         QPageLayout::Landscape},
        // The statistics sheet: orientation first.
        {"statistics", QPageSize::Letter, QPageLayout::Portrait, {{2, true}, {9, false}}, QPageSize::A4,
         QPageLayout::Landscape},
        // The form: portrait again after a landscape job.
        {"form", QPageSize::A4, QPageLayout::Landscape, {{1, true}, {9, false}}, QPageSize::A4,
         QPageLayout::Portrait},
        // Values without meaning change nothing.
        {"unknown values", QPageSize::A3, QPageLayout::Landscape, {{7, true}, {999, false}}, QPageSize::A3,
         QPageLayout::Landscape},
    };
    QTemporaryDir folder;
    for (const Order &order : orders) {
        SCOPED_TRACE(order.caller);
        // A new recorder for each row, so the page count checked below covers this row's job
        // alone.
        PrintRecorder recorder(PrintRecorder::Output::PrinterFiles);
        recorder.setFolder(folder.path());
        auto &service = PrintService::instance();
        // The start settings go straight into the service, standing for what an earlier caller
        // left there.
        service.setPaper(QPageSize(order.startPaper));
        service.setOrientation(order.startOrientation);
        // Each call is made on a new object, so the first setting has to be kept in the service to
        // survive until the job. Values without meaning still return true.
        for (const Call &call : order.calls)
            EXPECT_TRUE(clsSetDafaultPrinter().SetDefaultPrinterOrientation(call.value, call.isOrientation));

        // The job itself, through the printer path, carries the settings.
        QString error;
        // Printing must succeed before the recorded page can be looked at.
        ASSERT_TRUE(service.printPage({QStringLiteral("作业"), [](QPainter &p) { p.drawText(10, 10, "x"); }},
                                      &error))
            << error.toStdString();
        ASSERT_EQ(recorder.pages().size(), 1);
        const QPageLayout layout = recorder.pages().at(0).layout;
        EXPECT_EQ(layout.pageSize().id(), order.paper);
        EXPECT_EQ(layout.orientation(), order.orientation);
        // 36 points is half an inch on each side, whatever the paper and orientation.
        EXPECT_EQ(layout.margins(QPageLayout::Point), QMarginsF(36, 36, 36, 36));
    }
}

TEST_F(SetDafaultPrinterTest, WithoutAnyPrinterItThrowsAndChangesNothing)
{
    PrintRecorder recorder;
    recorder.setHasPrinter(false);
    // Both kinds of call have to fail without a printer, and with an error that yields a text for
    // the user.
    for (const Call &call : {Call{2, true}, Call{9, false}}) {
        try {
            clsSetDafaultPrinter().SetDefaultPrinterOrientation(call.value, call.isOrientation);
            ADD_FAILURE() << "no error for " << call.value;
        } catch (const quendal::RunError &e) {
            EXPECT_FALSE(platform::failureText(e).isEmpty());
        }
    }
    // The fixture has just reset the service, so landscape here would mean that the first call
    // stored its value before it threw.
    EXPECT_EQ(PrintService::instance().orientation(), QPageLayout::Portrait);
    EXPECT_EQ(PrintService::instance().paper().id(), QPageSize::A4);
}

TEST_F(SetDafaultPrinterTest, NothingIsWrittenIntoTheUsersHome)
{
    QTemporaryDir home;
    QTemporaryDir out;
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    // Anything written below the home folder now lands in an empty folder, where it can be seen.
    // XDG_CONFIG_HOME is cleared because Qt prefers it to HOME for settings, and files would go
    // there unnoticed.
    qputenv("HOME", home.path().toUtf8());
    qunsetenv("XDG_CONFIG_HOME");
    {
        // The recorder lives only inside this block, so it is gone before HOME is put back.
        PrintRecorder recorder(PrintRecorder::Output::PrinterFiles);
        recorder.setFolder(out.path());
        clsSetDafaultPrinter().SetDefaultPrinterOrientation(9, false);
        clsSetDafaultPrinter().SetDefaultPrinterOrientation(2, true);
        PrintService::instance().printPage({QStringLiteral("作业"), [](QPainter &p) { p.drawText(10, 10, "x"); }});
        EXPECT_EQ(recorder.pageCount(), 1);
    }
    qputenv("HOME", oldHome);
    // A variable that was unset before stays unset; writing an empty value would create it.
    if (!oldConfig.isEmpty())
        qputenv("XDG_CONFIG_HOME", oldConfig);
    // Hidden entries are included because configuration folders start with a dot on Unix.
    EXPECT_TRUE(QDir(home.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden).isEmpty());
}
