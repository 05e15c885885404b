#include "platform/PrintService.h"

#include "platform/Events.h"
#include "platform/ModalDialog.h"
#include "platform/PrintRecorder.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace platform {

namespace {

// The job's layout on a printer; a printer whose hardware margins exceed ours keeps its own.
void configurePrinter(QPrinter &printer, const QString &jobName, const QPageLayout &layout)
{
    printer.setDocName(jobName);
    printer.setFullPage(false);
    printer.setCopyCount(1);
    if (!printer.setPageLayout(layout)) {
        printer.setPageSize(layout.pageSize());
        printer.setPageOrientation(layout.orientation());
        printer.setPageMargins(layout.margins(), layout.units());
    }
}

QString refusedJob(const PrintPage &page) { return QStringLiteral("打印机拒绝了打印作业“%1”").arg(page.jobName); }

// Paints the page onto the device; false with the reason when the device takes no painter.
bool paintOn(QPaintDevice *device, const PrintPage &page, QString *error)
{
    QPainter painter;
    if (!painter.begin(device)) {
        if (error)
            *error = refusedJob(page);
        return false;
    }
    if (page.paint)
        page.paint(painter);
    if (!painter.end()) {
        if (error)
            *error = QStringLiteral("打印作业“%1”未能完成").arg(page.jobName);
        return false;
    }
    return true;
}

// The recorder's PDF of the page: a PDF of its own. Empty, with the reason in *error, when the
// writer takes no painter.
QByteArray renderPdf(const PrintPage &page, const QPageLayout &layout, QString *error)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        return {};
    QPdfWriter writer(&buffer);
    writer.setTitle(page.jobName);
    writer.setCreator(QCoreApplication::applicationName());
    writer.setPageLayout(layout);
    if (!paintOn(&writer, page, error))
        return {};
    buffer.close();
    return bytes;
}

} // namespace

RecordedPage PrintService::recordFor(const PrintPage &page, bool preview) const
{
    return RecordedPage{page.jobName, jobLayout(), preview, {}, page.captions, {}, 0};
}

PrintService &PrintService::instance()
{
    static PrintService service;
    return service;
}

void PrintService::resetDefaults()
{
    m_paper = QPageSize(QPageSize::A4);
    m_orientation = QPageLayout::Portrait;
}

QPageLayout PrintService::jobLayout() const
{
    const qreal margin = MarginTwips / 20.0; // points
    return QPageLayout(m_paper, m_orientation, QMarginsF(margin, margin, margin, margin), QPageLayout::Point);
}

bool PrintService::hasPrinter() const
{
    if (m_recorder)
        return m_recorder->hasPrinter();
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}

bool PrintService::printPage(const PrintPage &page, QString *error)
{
    if (!m_recorder)
        return printToPrinter(page, error);

    RecordedPage recorded = recordFor(page, false);
    if (m_recorder->refuses(m_recorder->printedCount() + 1)) {
        if (error)
            *error = refusedJob(page);
        return false;
    }
    switch (m_recorder->output()) {
    case PrintRecorder::Output::Pdf:
        recorded.pdf = renderPdf(page, recorded.layout, error);
        if (recorded.pdf.isEmpty())
            return false;
        break;
    case PrintRecorder::Output::Captions:
        break;
    case PrintRecorder::Output::PrinterFiles: {
        recorded.file = m_recorder->nextFile();
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(recorded.file);
        configurePrinter(printer, page.jobName, recorded.layout);
        if (!paintOn(&printer, page, error)) {
            // A job the printer gave up on leaves nothing behind.
            QFile::remove(recorded.file);
            return false;
        }
        break;
    }
    }
    m_recorder->record(std::move(recorded));
    return true;
}

bool PrintService::printToPrinter(const PrintPage &page, QString *error)
{
    QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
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
    configurePrinter(printer, page.jobName, jobLayout());
    return paintOn(&printer, page, error);
}

void PrintService::previewPage(const PrintPage &page)
{
    if (!m_recorder) {
        showPreview(page, false);
        return;
    }
    RecordedPage recorded = recordFor(page, true);
    if (m_recorder->output() == PrintRecorder::Output::Pdf)
        recorded.pdf = renderPdf(page, recorded.layout, nullptr);
    m_recorder->record(std::move(recorded));
    // Under a recorder the dialog's own print button must never reach a real printer.
    if (m_recorder->showPreviewDialogs())
        showPreview(page, true);
}

void PrintService::showPreview(const PrintPage &page, bool onPdfPrinter)
{
    QPrinter printer(QPrinter::HighResolution);
    if (onPdfPrinter) {
        printer.setOutputFormat(QPrinter::PdfFormat);
    } else {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (!info.isNull())
            printer.setPrinterName(info.printerName());
    }
    configurePrinter(printer, page.jobName, jobLayout());

    QPrintPreviewDialog dialog(&printer, QApplication::activeWindow());
    dialog.setObjectName(QStringLiteral("PrintPreview"));
    dialog.setWindowTitle(page.jobName);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&page](QPrinter *target) {
        QPainter painter(target);
        if (page.paint)
            page.paint(painter);
    });
    showModal(dialog);
}

void PrintService::waitAfterPrinting(int ms)
{
    if (m_recorder)
        m_recorder->recordWait(ms);
    waitProcessingEvents(ms);
}

PrintRecorder *PrintService::setRecorder(PrintRecorder *recorder) { return std::exchange(m_recorder, recorder); }

} // namespace platform
