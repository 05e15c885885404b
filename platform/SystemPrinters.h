#pragma once
// The program's own print destination: the system's default printer (or the first one
// installed) and Qt's print preview dialog. The steps a job takes on a printer are shared
// with whatever else prints through a QPrinter, so that every printer runs the same job.

#include "platform/PlatformExport.h"
#include "platform/PrintService.h"

class QPaintDevice;
class QPrinter;

namespace platform {

class PLATFORM_EXPORT SystemPrinters : public PrintDestination {
public:
    bool hasPrinter() const override;
    bool print(const PrintPage &page, const QPageLayout &layout, QString *error) override;
    void preview(const PrintPage &page, const QPageLayout &layout) override;
    void waitAfterPrinting(int ms) override;
};

// The reason given when a printer refuses the page's job.
PLATFORM_EXPORT QString refusedJobText(const QString &jobName);

// Paints the page onto the device with one painter from begin to end. False, with the
// reason in *error, when the device takes no painter (the printer refuses the job) or the
// painter cannot finish.
PLATFORM_EXPORT bool paintPage(QPaintDevice *device, const PrintPage &page, QString *error);

// The page as a job of its own on the printer: the job's name, one copy, the layout (a
// printer whose hardware margins exceed the layout's keeps its own), then paintPage.
PLATFORM_EXPORT bool printOnPrinter(QPrinter &printer, const PrintPage &page, const QPageLayout &layout,
                                    QString *error);

// The modal preview of the page as the printer would print it in the layout, titled with the
// job's name; the dialog's own print button prints on that printer.
PLATFORM_EXPORT void previewOnPrinter(QPrinter &printer, const PrintPage &page, const QPageLayout &layout);

} // namespace platform
