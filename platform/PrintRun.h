#pragma once
// A run of printed pages, each a job of its own, handed over in order (a list printed page
// by page). Under a recorder that keeps PDFs, a page that paints anywhere
// (PrintPage::paintsAnywhere) is rendered on a worker thread while the caller prepares the
// next one; the pages still reach the recorder in the order they were handed over, each
// with the wait that followed it. Every other page (a printer, the printer writing files, a
// paint bound to the caller's thread) prints on the spot, after the pages before it.
//
// A page that fails stops the run: its reason comes back from the next printPage or from
// finish, and no page handed over after it counts as printed; an exception its paint threw
// is thrown there instead. A run belongs to the thread that made it.

#include "platform/PlatformExport.h"

#include <QString>

#include <memory>

namespace platform {

struct PrintPage;

class PLATFORM_EXPORT PrintRun {
public:
    // workers: the most pages rendered at once (0: one per processor core, up to 8).
    explicit PrintRun(int workers = 0);
    // Waits for the pages in flight and records those before any failure; a failure found
    // only here goes unsaid (call finish to hear of it).
    ~PrintRun();
    PrintRun(const PrintRun &) = delete;
    PrintRun &operator=(const PrintRun &) = delete;

    // Hands the page over. False, with the reason in *error, when it or an earlier page of the
    // run failed.
    bool printPage(const PrintPage &page, QString *error = nullptr);
    // The wait after a printed page (PrintService::waitAfterPrinting), for the page handed
    // over last.
    void waitAfterPrinting(int ms);
    // Waits until every page handed over has been printed. False, with the reason in *error,
    // when one failed.
    bool finish(QString *error = nullptr);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace platform
