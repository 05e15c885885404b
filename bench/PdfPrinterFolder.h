#pragma once
// A PDF printer in place of the system's default one while it lives: each job goes through
// the program's own printer path (platform::printOnPrinter: the job's layout on a QPrinter,
// one painter per page) and the printer writes it as a PDF file of its own into the folder,
// as a PDF printer spools it. The waits after pages run as the program runs them (instant
// in a bench). A bench that meets a preview stops: it measures printing only.

#include "platform/Events.h"
#include "platform/PrintService.h"
#include "platform/SystemPrinters.h"

#include <QDir>
#include <QPrinter>
#include <QString>

#include <cstdio>
#include <cstdlib>

namespace bench {

class PdfPrinterFolder : public platform::PrintDestination {
public:
    explicit PdfPrinterFolder(const QString &folder) : m_folder(folder)
    {
        QDir().mkpath(folder);
        m_previous = platform::PrintService::instance().setDestination(this);
    }
    ~PdfPrinterFolder() override { platform::PrintService::instance().setDestination(m_previous); }
    PdfPrinterFolder(const PdfPrinterFolder &) = delete;
    PdfPrinterFolder &operator=(const PdfPrinterFolder &) = delete;

    int pages() const { return m_pages; }

    bool hasPrinter() const override { return true; }
    bool print(const platform::PrintPage &page, const QPageLayout &layout, QString *error) override
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QDir(m_folder).filePath(QStringLiteral("page-%1.pdf").arg(m_pages + 1)));
        if (!platform::printOnPrinter(printer, page, layout, error))
            return false;
        ++m_pages;
        return true;
    }
    void preview(const platform::PrintPage &page, const QPageLayout &) override
    {
        std::fprintf(stderr, "the bench asked for a preview of \"%s\"\n", qPrintable(page.jobName));
        std::exit(2);
    }
    void waitAfterPrinting(int ms) override { platform::waitProcessingEvents(ms); }

private:
    QString m_folder;
    int m_pages = 0;
    platform::PrintDestination *m_previous = nullptr;
};

} // namespace bench
