#pragma once
// A filled report page as the print service takes it: the layout's caption names the job
// and titles the preview, the renderer paints the page, and the captions of its visible
// labels go along for a recorder.

#include "formats/report/ReportInstance.h"
#include "platform/PrintService.h"

namespace report {
class ReportRenderer;
}

namespace quendal {

// The page and the renderer must outlive the print or preview call.
platform::PrintPage reportPrintPage(const report::ReportInstance &page, report::ReportRenderer &renderer);

} // namespace quendal
