/*
 * Counts pages, PDF bytes and waits handed over by the print service, and keeps the pages too
 * unless told not to. Construction installs the recorder and destruction puts back the one before,
 * so nested recorders must end in reverse order.
 */
#include "platform/PrintRecorder.h"

#include "platform/PrintService.h"

#include <QDir>

namespace platform {

PrintRecorder::PrintRecorder(Output output) : m_output(output)
{
    m_previous = PrintService::instance().setRecorder(this);
}

PrintRecorder::~PrintRecorder() { PrintService::instance().setRecorder(m_previous); }

void PrintRecorder::clear()
{
    m_pages.clear();
    m_pageCount = 0;
    m_printedCount = 0;
    m_pdfBytes = 0;
    m_waitedMs = 0;
}

void PrintRecorder::record(RecordedPage page)
{
    ++m_pageCount;
    if (!page.preview)
        ++m_printedCount;
    m_pdfBytes += page.pdf.size();
    // Comes last: the move empties page, whose preview flag and PDF size are read above.
    if (m_keepPages)
        m_pages.append(std::move(page));
}

void PrintRecorder::recordWait(int ms)
{
    m_waitedMs += ms;
    // With no page kept, the wait still counts in the total.
    if (m_keepPages && !m_pages.isEmpty())
        m_pages.last().waitAfterMs += ms;
}

QString PrintRecorder::nextFile() const
{
    return QDir(m_folder).filePath(QStringLiteral("page-%1.pdf").arg(m_printedCount + 1));
}

} // namespace platform
