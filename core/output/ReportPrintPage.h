#pragma once
// A filled report page as the print service takes it: the layout's caption names the job
// and titles the preview, the renderer paints the page.

#include "formats/report/ReportInstance.h"
#include "platform/PrintService.h"

namespace report {
class ReportRenderer;
}

namespace quendal {

class ReportPrintPage : public platform::PrintPage {
public:
    // The page and the renderer must outlive the print or preview call.
    ReportPrintPage(const report::ReportInstance &page, report::ReportRenderer &renderer);

    // The filled page it paints.
    const report::ReportInstance &report() const { return *m_report; }

private:
    const report::ReportInstance *m_report;
};

} // namespace quendal
