#pragma once
// Stands in for the printers and the preview window while it lives: the print service hands
// it every page, printed or previewed, and it keeps what a test reads back: the job's name,
// its page layout, the rendered PDF (through QPdfWriter) or only the labels' captions, and
// the wait that followed a printed page. Nothing reaches a real printer.
//
// With Output::PrinterFiles the printed pages take the service's own printer path (QPrinter,
// the job's layout, QPainter::begin and end) with the printer writing PDF files into a
// folder: a folder that cannot be written makes the printer refuse the job.

#include "platform/PlatformExport.h"

#include <QByteArray>
#include <QPageLayout>
#include <QString>
#include <QStringList>
#include <QVector>

namespace platform {

struct RecordedPage {
    QString jobName;
    QPageLayout layout;
    bool preview = false;
    QByteArray pdf;      // Output::Pdf
    QStringList captions;
    QString file;        // Output::PrinterFiles: the file the printer wrote
    int waitAfterMs = 0; // the wait run after the page
};

class PLATFORM_EXPORT PrintRecorder {
public:
    enum class Output { Pdf, Captions, PrinterFiles };

    // Installs itself in the print service until destroyed.
    explicit PrintRecorder(Output output = Output::Pdf);
    ~PrintRecorder();
    PrintRecorder(const PrintRecorder &) = delete;
    PrintRecorder &operator=(const PrintRecorder &) = delete;

    Output output() const { return m_output; }

    // What hasPrinter answers (true at first).
    void setHasPrinter(bool has) { m_hasPrinter = has; }
    bool hasPrinter() const { return m_hasPrinter; }

    // The printer refuses the job of the n-th printed page (from 1; 0: none), as a printer may
    // in the middle of a run: that page fails with the printer's reason.
    void setRefusedJob(int printedPage) { m_refusedJob = printedPage; }
    bool refuses(int printedPage) const { return m_refusedJob > 0 && printedPage == m_refusedJob; }

    // Output::PrinterFiles: the folder the printer writes "page-N.pdf" into.
    void setFolder(const QString &folder) { m_folder = folder; }
    QString folder() const { return m_folder; }

    // False: only count pages and bytes (a long run keeps nothing per page).
    void setKeepPages(bool keep) { m_keepPages = keep; }
    // True: a preview also builds the real preview dialog and shows it through showModal.
    void setShowPreviewDialogs(bool show) { m_showPreviewDialogs = show; }
    bool showPreviewDialogs() const { return m_showPreviewDialogs; }

    const QVector<RecordedPage> &pages() const { return m_pages; }
    int pageCount() const { return m_pageCount; }
    int printedCount() const { return m_printedCount; }
    qint64 pdfBytes() const { return m_pdfBytes; }
    long long waitedMs() const { return m_waitedMs; }
    void clear();

    // The service's side.
    void record(RecordedPage page);
    void recordWait(int ms);
    // The file name for the next printed page in the folder.
    QString nextFile() const;

private:
    Output m_output;
    bool m_hasPrinter = true;
    bool m_keepPages = true;
    bool m_showPreviewDialogs = false;
    int m_refusedJob = 0;
    QString m_folder;
    QVector<RecordedPage> m_pages;
    int m_pageCount = 0;
    int m_printedCount = 0;
    qint64 m_pdfBytes = 0;
    long long m_waitedMs = 0;
    PrintRecorder *m_previous = nullptr;
};

} // namespace platform
