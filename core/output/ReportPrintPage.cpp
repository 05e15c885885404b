/*
 * Wraps the renderer's paint call in a callback that holds references to page and renderer, not
 * copies.
 */
#include "core/output/ReportPrintPage.h"

#include "formats/report/ReportRenderer.h"

namespace quendal {

ReportPrintPage::ReportPrintPage(const report::ReportInstance &page, report::ReportRenderer &renderer)
    : platform::PrintPage(page.caption(), [&page, &renderer](QPainter &painter) { renderer.paint(painter, page); }),
      m_report(&page)
{
}

} // namespace quendal
