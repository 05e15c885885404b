#pragma once
// The ten pages of the report-designer recommendation form as layouts of the report runtime.
// Every data label lies in the detail section "Section1" and starts empty; a table's labels
// are named by their column's prefix and the row number 1..N ("LblA0201_1"). Pages 2 to 10
// show their page number in the page footer "Section3"; pages 2, 4, 5 and 6 have a page
// header "Section2"; the cover has neither.

#include "formats/report/ReportLayout.h"

namespace quendal {

// The layout of page 1 to 10 ("RptApplyOut001" to "RptApplyOut010"); ReportError for
// another number.
report::ReportLayout RptApplyOut(int page);

} // namespace quendal
