#include "ReportPagePrinter.h"

#include "ModFilesOrPrinter.h"
#include "cError.h"
#include "report/ReportRenderer.h"

#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>

namespace quendal {

namespace {

void printOnDefaultPrinter(const report::ReportInstance &page)
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (!HasPrinter() || info.isNull())
        throw RunError(ErrInvalidCall, QStringLiteral("系统没有安装打印机。"));
    // The job carries its own paper and orientation; the printer's defaults stay as they are.
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setPageLayout(report::ReportRenderer::pageLayout(page.page()));
    printer.setDocName(page.caption());
    report::ReportRenderer renderer;
    QString error;
    if (!renderer.render(&printer, page, &error))
        throw RunError(ErrInvalidCall, error);
}

ReportPagePrinter &installed()
{
    static ReportPagePrinter printer;
    return printer;
}

} // namespace

void printReportPage(const report::ReportInstance &page)
{
    if (installed())
        installed()(page);
    else
        printOnDefaultPrinter(page);
}

ReportPagePrinter setReportPagePrinter(ReportPagePrinter printer)
{
    ReportPagePrinter before = std::move(installed());
    installed() = std::move(printer);
    return before;
}

} // namespace quendal
