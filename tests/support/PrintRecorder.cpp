/*
 * Takes over as the print service's destination while it lives and turns jobs into records.
 * print() and preview() both start from recordFor(), add what the output kind asks for and end in
 * record(). A print that is refused or fails returns before record(), so it changes no count.
 * Recorders that overlap must end in reverse order, since each puts back the destination it found.
 */
#include "PrintRecorder.h"

#include "platform/Events.h"
#include "platform/SystemPrinters.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPdfWriter>
#include <QPrinter>

namespace {

// The page as a PDF of its own. Empty, with the reason in *error, when the writer takes no
// painter.
QByteArray renderPdf(const platform::PrintPage &page, const QPageLayout &layout, QString *error)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        return {};
    QPdfWriter writer(&buffer);
    writer.setTitle(page.jobName);
    writer.setCreator(QCoreApplication::applicationName());
    writer.setPageLayout(layout);
    // print() takes the empty result as the sign of failure.
    if (!platform::paintPage(&writer, page, error))
        return {};
    buffer.close();
    return bytes;
}

} // namespace

PrintRecorder::PrintRecorder(Output output, CaptionReader captions) : m_output(output), m_captions(std::move(captions))
{
    m_previous = platform::PrintService::instance().setDestination(this);
}

PrintRecorder::~PrintRecorder() { platform::PrintService::instance().setDestination(m_previous); }

// Job numbers start over here: m_refusedJob counts from the next job, and the next printer file is
// page-1.pdf again.
void PrintRecorder::clear()
{
    m_pages.clear();
    m_pageCount = 0;
    m_printedCount = 0;
    m_pdfBytes = 0;
    m_waitedMs = 0;
}

RecordedPage PrintRecorder::recordFor(const platform::PrintPage &page, const QPageLayout &layout, bool preview) const
{
    return RecordedPage{page.jobName, layout, preview, {}, m_captions ? m_captions(page) : QStringList(), {}, 0};
}

bool PrintRecorder::print(const platform::PrintPage &page, const QPageLayout &layout, QString *error)
{
    // Jobs count from 1, and 0 refuses none. With 3, two jobs are recorded and the third is
    // refused; the count stays at 2, so another try is refused as well.
    if (m_refusedJob > 0 && m_printedCount + 1 == m_refusedJob) {
        if (error)
            *error = m_refusal.isEmpty() ? platform::refusedJobText(page.jobName) : m_refusal;
        return false;
    }
    RecordedPage recorded = recordFor(page, layout, false);
    switch (m_output) {
    case Output::Pdf:
        recorded.pdf = renderPdf(page, layout, error);
        if (recorded.pdf.isEmpty())
            return false;
        break;
    case Output::Captions:
        break;
    case Output::PrinterFiles: {
        recorded.file = nextFile();
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(recorded.file);
        if (!platform::printOnPrinter(printer, page, layout, error)) {
            // A job the printer gave up on leaves nothing behind.
            QFile::remove(recorded.file);
            return false;
        }
        break;
    }
    }
    record(std::move(recorded));
    return true;
}

void PrintRecorder::preview(const platform::PrintPage &page, const QPageLayout &layout)
{
    RecordedPage recorded = recordFor(page, layout, true);
    // A preview has no way to report an error, so one that fails to render is still recorded, with
    // an empty pdf.
    if (m_output == Output::Pdf)
        recorded.pdf = renderPdf(page, layout, nullptr);
    record(std::move(recorded));
    if (m_showPreviewDialogs) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        platform::previewOnPrinter(printer, page, layout);
    }
}

void PrintRecorder::waitAfterPrinting(int ms)
{
    // The bookkeeping comes before the wait, so that code run by its events already sees it. Waits
    // add up on the last kept page: 200 and then 300 make 500.
    m_waitedMs += ms;
    if (m_keepPages && !m_pages.isEmpty())
        m_pages.last().waitAfterMs += ms;
    platform::waitProcessingEvents(ms);
}

void PrintRecorder::record(RecordedPage page)
{
    ++m_pageCount;
    if (!page.preview)
        ++m_printedCount;
    // The size must be read before the page is moved into the list.
    m_pdfBytes += page.pdf.size();
    if (m_keepPages)
        m_pages.append(std::move(page));
}

QString PrintRecorder::nextFile() const
{
    // Previews and failed jobs do not move the number on: after two printed pages the name is
    // page-3.pdf, and it stays so until a third succeeds.
    return QDir(m_folder).filePath(QStringLiteral("page-%1.pdf").arg(m_printedCount + 1));
}
