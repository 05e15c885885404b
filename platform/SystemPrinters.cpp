/*
 * Runs a page as a print job or a modal preview on a QPrinter. Both ways configure the printer
 * alike first; printing then paints once and reports failure, while the preview paints when its
 * dialog asks. SystemPrinters chooses the printer and leaves the rest to free functions that take
 * any QPrinter. Reasons are written only when the caller passed a non-null error pointer.
 */
#include "platform/SystemPrinters.h"

#include "platform/Events.h"
#include "platform/ModalDialog.h"

#include <QApplication>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace platform {

namespace {

// The job's layout on a printer; a printer whose hardware margins exceed ours keeps its own.
void configurePrinter(QPrinter &printer, const QString &jobName, const QPageLayout &layout)
{
    printer.setDocName(jobName);
    // Keeps the painter's origin at the corner of the printable area, where PrintPage::paint
    // expects (0, 0).
    printer.setFullPage(false);
    printer.setCopyCount(1);
    // A layout refused as a whole is applied piece by piece, so that margins the printer cannot
    // take do not cost the job its paper size and orientation.
    if (!printer.setPageLayout(layout)) {
        printer.setPageSize(layout.pageSize());
        printer.setPageOrientation(layout.orientation());
        printer.setPageMargins(layout.margins(), layout.units());
    }
}

} // namespace

QString refusedJobText(const QString &jobName) { return QStringLiteral("打印机拒绝了打印作业“%1”").arg(jobName); }

bool paintPage(QPaintDevice *device, const PrintPage &page, QString *error)
{
    QPainter painter;
    if (!painter.begin(device)) {
        if (error)
            *error = refusedJobText(page.jobName);
        return false;
    }
    if (page.paint)
        page.paint(painter);
    // Checked as well as begin, because a device can accept the painter and still fail when the
    // job is closed.
    if (!painter.end()) {
        if (error)
            *error = QStringLiteral("打印作业“%1”未能完成").arg(page.jobName);
        return false;
    }
    return true;
}

bool printOnPrinter(QPrinter &printer, const PrintPage &page, const QPageLayout &layout, QString *error)
{
    configurePrinter(printer, page.jobName, layout);
    return paintPage(&printer, page, error);
}

void previewOnPrinter(QPrinter &printer, const PrintPage &page, const QPageLayout &layout)
{
    configurePrinter(printer, page.jobName, layout);
    QPrintPreviewDialog dialog(&printer, QApplication::activeWindow());
    dialog.setObjectName(QStringLiteral("PrintPreview"));
    dialog.setWindowTitle(page.jobName);
    // The signal can come more than once, so the paint function must be repeatable. Capturing page
    // by reference holds because the dialog is destroyed before this function returns.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&page](QPrinter *target) {
        QPainter painter(target);
        if (page.paint)
            page.paint(painter);
    });
    showModal(dialog);
}

bool SystemPrinters::hasPrinter() const { return !QPrinterInfo::availablePrinterNames().isEmpty(); }

bool SystemPrinters::print(const PrintPage &page, const QPageLayout &layout, QString *error)
{
    QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        // Printers can be installed without one being the default; the first name then serves.
        const QStringList names = QPrinterInfo::availablePrinterNames();
        if (!names.isEmpty())
            info = QPrinterInfo::printerInfo(names.first());
    }
    if (info.isNull()) {
        if (error)
            *error = QStringLiteral("系统检测到本机器没有安装打印机，请先安装。");
        return false;
    }
    QPrinter printer(info, QPrinter::HighResolution);
    return printOnPrinter(printer, page, layout, error);
}

void SystemPrinters::preview(const PrintPage &page, const QPageLayout &layout)
{
    QPrinter printer(QPrinter::HighResolution);
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    // Without a default printer the preview still opens, on the QPrinter as constructed.
    if (!info.isNull())
        printer.setPrinterName(info.printerName());
    previewOnPrinter(printer, page, layout);
}

void SystemPrinters::waitAfterPrinting(int ms) { waitProcessingEvents(ms); }

} // namespace platform
