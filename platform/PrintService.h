#pragma once
// Printing for the whole program, once per process: the program's own print defaults
// (paper and orientation, A4 portrait at start), whether a printer is installed, one page
// to the default printer without a dialog, and one page in a modal preview.
//
// The defaults belong to this program's later jobs only: nothing of the system's or the
// user's printer settings is read back or written. Every job is one page on the defaults'
// paper and orientation with margins of 720 twips on every side.
//
// Tests (and the benchmarks) install a PrintRecorder: every page then goes to it instead
// of a printer or a preview window.

#include "platform/PlatformExport.h"

#include <QPageLayout>
#include <QPageSize>
#include <QString>
#include <QStringList>

#include <functional>

class QPainter;

namespace platform {

class PrintRecorder;
struct RecordedPage;

// One page handed to the print service.
struct PrintPage {
    // The name of the print job and the title of the preview window (a layout's caption).
    QString jobName;
    // Paints the page with a painter active on the device; (0, 0) is the top-left corner of
    // the printable area.
    std::function<void(QPainter &)> paint;
    // The captions of the page's visible labels, for a recorder that keeps no PDF.
    QStringList captions;
};

class PLATFORM_EXPORT PrintService {
public:
    static constexpr int MarginTwips = 720;

    static PrintService &instance();

    PrintService(const PrintService &) = delete;
    PrintService &operator=(const PrintService &) = delete;

    QPageSize paper() const { return m_paper; }
    void setPaper(const QPageSize &paper) { m_paper = paper; }
    QPageLayout::Orientation orientation() const { return m_orientation; }
    void setOrientation(QPageLayout::Orientation orientation) { m_orientation = orientation; }
    // A4 portrait, as at start.
    void resetDefaults();
    // The layout every job gets: the defaults' paper and orientation, margins of 720 twips.
    QPageLayout jobLayout() const;

    // True when at least one printer is installed (the recorder's answer when one is installed).
    bool hasPrinter() const;

    // Sends the page to the default printer as a job of its own, without a dialog. False, with
    // the reason in *error, when there is no printer or the printer refuses the job; then
    // nothing counts as printed and no file the job began is left behind.
    bool printPage(const PrintPage &page, QString *error = nullptr);

    // Shows the page in a modal print preview titled with its job name; returns when the
    // preview is closed.
    void previewPage(const PrintPage &page);

    // The wait after a page has been handed to a printer (printing returns before the printer
    // has finished): ms of elapsed time, processing window events meanwhile (instant in tests).
    void waitAfterPrinting(int ms);

    // Installs a recorder (null: printers and previews again); gives back the one before.
    PrintRecorder *setRecorder(PrintRecorder *recorder);
    PrintRecorder *recorder() const { return m_recorder; }

private:
    PrintService() = default;

    // What the recorder keeps of the page, before it is rendered.
    RecordedPage recordFor(const PrintPage &page, bool preview) const;

    bool printToPrinter(const PrintPage &page, QString *error);
    void showPreview(const PrintPage &page, bool onPdfPrinter);

    QPageSize m_paper = QPageSize(QPageSize::A4);
    QPageLayout::Orientation m_orientation = QPageLayout::Portrait;
    PrintRecorder *m_recorder = nullptr;
};

} // namespace platform
