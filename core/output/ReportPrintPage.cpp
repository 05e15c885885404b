#include "core/output/ReportPrintPage.h"

#include "formats/report/ReportRenderer.h"

namespace quendal {

namespace {

QStringList visibleCaptions(const report::ReportInstance &page)
{
    QStringList captions;
    for (const report::ReportSection &section : page.page().sections) {
        for (const report::ReportControl &control : section.controls) {
            if (control.kind == report::ReportControlKind::Label && control.visible)
                captions << control.caption;
        }
    }
    return captions;
}

} // namespace

platform::PrintPage reportPrintPage(const report::ReportInstance &page, report::ReportRenderer &renderer)
{
    return {page.caption(), [&page, &renderer](QPainter &painter) { renderer.paint(painter, page); },
            visibleCaptions(page)};
}

} // namespace quendal
