#pragma once
// Stands in for the printers and the preview window while it lives: installed as the print
// service's destination, it keeps what a test reads back of every page, printed or
// previewed: the job's name, its page layout, the rendered PDF (through QPdfWriter), the
// captions its caption reader finds on the page, and the wait that followed a printed page.
// Nothing reaches a real printer.
//
// With Output::PrinterFiles the printed pages take the program's own printer path
// (platform::printOnPrinter: QPrinter, the job's layout, QPainter::begin and end) with the
// printer writing PDF files into a folder: a folder that cannot be written makes the printer
// refuse the job.

#include "platform/PrintService.h"

#include <QByteArray>
#include <QPageLayout>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

struct RecordedPage {
    QString jobName;
    QPageLayout layout;
    bool preview = false;
    QByteArray pdf;      // Output::Pdf
    QStringList captions;
    QString file;        // Output::PrinterFiles: the file the printer wrote
    int waitAfterMs = 0; // the wait run after the page
};

class PrintRecorder : public platform::PrintDestination {
public:
    enum class Output { Pdf, Captions, PrinterFiles };
    // What a page shows as text, for the tests that read it (ReportCaptions.h for report pages).
    using CaptionReader = std::function<QStringList(const platform::PrintPage &)>;

    // Installs itself as the print service's destination until destroyed.
    explicit PrintRecorder(Output output = Output::Pdf, CaptionReader captions = {});
    ~PrintRecorder() override;
    PrintRecorder(const PrintRecorder &) = delete;
    PrintRecorder &operator=(const PrintRecorder &) = delete;

    Output output() const { return m_output; }

    // What hasPrinter answers (true at first).
    void setHasPrinter(bool has) { m_hasPrinter = has; }

    // The printer refuses the job of the n-th printed page (from 1; 0: none), as a printer may
    // in the middle of a run: that page fails with the printer's reason, or with the given one
    // (a spooler's own words, say).
    void setRefusedJob(int printedPage, const QString &reason = QString())
    {
        m_refusedJob = printedPage;
        m_refusal = reason;
    }

    // Output::PrinterFiles: the folder the printer writes "page-N.pdf" into.
    void setFolder(const QString &folder) { m_folder = folder; }
    QString folder() const { return m_folder; }

    // False: only count pages and bytes (a long run keeps nothing per page).
    void setKeepPages(bool keep) { m_keepPages = keep; }
    // True: a preview also builds the real preview dialog (on a PDF printer, so that its print
    // button never reaches a real one) and shows it through showModal.
    void setShowPreviewDialogs(bool show) { m_showPreviewDialogs = show; }

    const QVector<RecordedPage> &pages() const { return m_pages; }
    int pageCount() const { return m_pageCount; }
    int printedCount() const { return m_printedCount; }
    qint64 pdfBytes() const { return m_pdfBytes; }
    long long waitedMs() const { return m_waitedMs; }
    void clear();

    bool hasPrinter() const override { return m_hasPrinter; }
    bool print(const platform::PrintPage &page, const QPageLayout &layout, QString *error) override;
    void preview(const platform::PrintPage &page, const QPageLayout &layout) override;
    // Counts the wait against the page before it, and runs it (instantly in tests).
    void waitAfterPrinting(int ms) override;

private:
    RecordedPage recordFor(const platform::PrintPage &page, const QPageLayout &layout, bool preview) const;
    void record(RecordedPage page);
    // The file name for the next printed page in the folder.
    QString nextFile() const;

    Output m_output;
    CaptionReader m_captions;
    bool m_hasPrinter = true;
    bool m_keepPages = true;
    bool m_showPreviewDialogs = false;
    int m_refusedJob = 0;
    QString m_refusal;
    QString m_folder;
    QVector<RecordedPage> m_pages;
    int m_pageCount = 0;
    int m_printedCount = 0;
    qint64 m_pdfBytes = 0;
    long long m_waitedMs = 0;
    platform::PrintDestination *m_previous = nullptr;
};
