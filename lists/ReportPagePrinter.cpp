#include "lists/ReportPagePrinter.h"

#include "core/common/ModFilesOrPrinter.h"
#include "core/common/cError.h"
#include "formats/report/ReportRenderer.h"

#include "core/output/ReportPrintPage.h"
#include "platform/PrintService.h"

#include <QPageLayout>

namespace quendal {

namespace {

void printOnDefaultPrinter(const report::ReportInstance &page)
{
    platform::PrintService &service = platform::PrintService::instance();
    if (!HasPrinter())
        throw RunError(ErrInvalidCall, QStringLiteral("系统没有安装打印机。"));
    // The sheet's own orientation for this program's jobs; the printer's defaults stay.
    service.setOrientation(report::ReportRenderer::pageLayout(page.page()).orientation());
    report::ReportRenderer renderer;
    QString error;
    if (!service.printPage(ReportPrintPage(page, renderer), &error))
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
