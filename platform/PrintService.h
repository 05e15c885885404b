#pragma once
// Printing for the whole program, once per process: the program's own print defaults
// (paper and orientation, A4 portrait at start), whether a printer is installed, one page
// to the default printer without a dialog, and one page in a modal preview.
//
// The defaults belong to this program's later jobs only: nothing of the system's or the
// user's printer settings is read back or written. Every job is one page on the defaults'
// paper and orientation with margins of 720 twips on every side.
//
// Where the pages go is a PrintDestination: the system's printers and preview window
// (SystemPrinters) unless another one is installed.

#include "platform/PlatformExport.h"

#include <QPageLayout>
#include <QPageSize>
#include <QString>

#include <functional>

class QPainter;

namespace platform {

// One page handed to the print service. Kinds of pages that carry more (the filled report
// page behind it) derive from it.
class PLATFORM_EXPORT PrintPage {
public:
    PrintPage(QString jobName, std::function<void(QPainter &)> paint);
    virtual ~PrintPage();
    PrintPage(const PrintPage &) = default;
    PrintPage &operator=(const PrintPage &) = default;

    // The name of the print job and the title of the preview window (a layout's caption).
    QString jobName;
    // Paints the page with a painter active on the device; (0, 0) is the top-left corner of
    // the printable area.
    std::function<void(QPainter &)> paint;
};

// Where printed and previewed pages go.
class PLATFORM_EXPORT PrintDestination {
public:
    virtual ~PrintDestination();

    // True when at least one printer is installed.
    virtual bool hasPrinter() const = 0;
    // Prints the page in the layout as a job of its own, without a dialog. False, with the
    // reason in *error, when there is no printer or the printer refuses the job; then nothing
    // counts as printed and no file the job began is left behind.
    virtual bool print(const PrintPage &page, const QPageLayout &layout, QString *error) = 0;
    // Shows the page in the layout in a modal preview; returns when it is closed.
    virtual void preview(const PrintPage &page, const QPageLayout &layout) = 0;
    // The wait after a page has been printed (printing returns before the printer has
    // finished): ms of elapsed time, processing window events meanwhile.
    virtual void waitAfterPrinting(int ms) = 0;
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

    // True when the destination has at least one printer.
    bool hasPrinter() const;

    // Sends the page to the destination's default printer as a job of its own, on the job
    // layout, without a dialog. False, with the reason in *error, when there is no printer or
    // the printer refuses the job.
    bool printPage(const PrintPage &page, QString *error = nullptr);

    // Shows the page on the job layout in a modal print preview titled with its job name;
    // returns when the preview is closed.
    void previewPage(const PrintPage &page);

    // The wait after a page has been printed: ms of elapsed time, processing window events
    // meanwhile (instant in tests).
    void waitAfterPrinting(int ms);

    // Installs where pages go (null: the system's printers again); gives back the one before.
    PrintDestination *setDestination(PrintDestination *destination);
    PrintDestination *destination() const { return m_destination; }

private:
    PrintService();

    QPageSize m_paper = QPageSize(QPageSize::A4);
    QPageLayout::Orientation m_orientation = QPageLayout::Portrait;
    PrintDestination *m_destination;
};

} // namespace platform
