#include "clsReportTJ.h"

namespace quendal {

bool clsReportTJ::FillApplyDoc()
{
    return false;
}

} // namespace quendal
