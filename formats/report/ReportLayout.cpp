/*
 * Gives a paper's size in twips, held upright (210 / 25.4 * 1440 rounds to 11906) and transposed
 * for landscape.
 */
#include "formats/report/ReportLayout.h"

namespace report {

QSize paperSizeTwips(ReportPaper paper, ReportOrientation orientation)
{
    QSize size;
    switch (paper) {
    case ReportPaper::A4: size = QSize(11906, 16838); break; // 210 mm x 297 mm
    }
    return orientation == ReportOrientation::Landscape ? size.transposed() : size;
}

} // namespace report
