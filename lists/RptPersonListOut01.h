#pragma once
// The overview list's page: a page header with the title, the unit, the page number and the
// column heads; a detail band holding the whole grid of eight candidates; an empty footer.
// A4 landscape, in twips.
//
// Row i (1 to 8) of Section1 holds lblA0199_i, lblA0101_i, lblA0102_i, lblA0105_i,
// lblA0104_i, lblA0112_i and lblA0115_i; Section2 holds lblUnitNme, lblPage and lblPages.

#include "formats/report/ReportLayout.h"

namespace quendal {

// Candidates on one page.
constexpr int PersonListRowsPerPage = 8;

// The layout, built once.
const report::ReportLayout &RptPersonListOut01();

} // namespace quendal
