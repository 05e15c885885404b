#include "clsReportPersonHZ.h"

namespace quendal {

bool clsReportPersonHZ::FillHZDoc()
{
    return false;
}

} // namespace quendal
