/*
 * Gives the shared print service the page's orientation and then prints through it, so the
 * orientation must be set before the job; either failure leaves as a RunError.
 */
#include "lists/ReportPagePrinter.h"

#include "core/common/ModFilesOrPrinter.h"
#include "core/common/cError.h"
#include "formats/report/ReportRenderer.h"

#include "core/output/ReportPrintPage.h"
#include "platform/PrintService.h"

#include <QPageLayout>

namespace quendal {

void printReportPage(const report::ReportInstance &page)
{
    platform::PrintService &service = platform::PrintService::instance();
    // Tested first, so that a missing printer leaves the service's orientation untouched.
    if (!HasPrinter())
        throw RunError(ErrInvalidCall, QStringLiteral("系统没有安装打印机。"));
    // The sheet's own orientation for this program's jobs; the printer's defaults stay.
    service.setOrientation(report::ReportRenderer::pageLayout(page.page()).orientation());
    report::ReportRenderer renderer;
    QString error;
    if (!service.printPage(ReportPrintPage(page, renderer), &error))
        throw RunError(ErrInvalidCall, error);
}

} // namespace quendal
