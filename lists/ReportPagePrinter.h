#pragma once
// Hands one report page to the default printer without a dialog, in the layout's paper and
// orientation with 720-twip margins; the system's printer settings are never changed.
// The program's print service takes this over; tests install a recorder.

#include <functional>

namespace report {
class ReportInstance;
}

namespace quendal {

// Throws RunError with the reason when there is no printer or the printer refuses the job.
using ReportPagePrinter = std::function<void(const report::ReportInstance &page)>;

void printReportPage(const report::ReportInstance &page);
// Installs another printer (tests, the print service); an empty one restores the default.
// Returns the one installed before.
ReportPagePrinter setReportPagePrinter(ReportPagePrinter printer);

} // namespace quendal
