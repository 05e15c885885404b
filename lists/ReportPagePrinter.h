#pragma once
// Hands one report page to the default printer without a dialog, in the layout's paper and
// orientation with 720-twip margins, through the program's print service; the system's
// printer settings are never changed.

namespace report {
class ReportInstance;
}

namespace quendal {

// Throws RunError with the reason when there is no printer or the printer refuses the job.
void printReportPage(const report::ReportInstance &page);

} // namespace quendal
