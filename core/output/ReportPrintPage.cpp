#include "core/output/ReportPrintPage.h"

#include "formats/report/ReportRenderer.h"

namespace quendal {

platform::PrintPage reportPrintPage(const report::ReportInstance &page, report::ReportRenderer &renderer)
{
    QStringList captions;
    for (const report::ReportSection &section : page.page().sections) {
        for (const report::ReportControl &control : section.controls) {
            if (control.kind == report::ReportControlKind::Label && control.visible)
                captions << control.caption;
        }
    }
    return {page.caption(), [&page, &renderer](QPainter &painter) { renderer.paint(painter, page); },
            std::move(captions)};
}

} // namespace quendal
