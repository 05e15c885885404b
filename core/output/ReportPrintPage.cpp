#include "core/output/ReportPrintPage.h"

#include "formats/report/ReportRenderer.h"

#include <memory>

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

platform::PrintPage reportPrintPage(report::ReportInstance page)
{
    auto kept = std::make_shared<const report::ReportInstance>(std::move(page));
    // A renderer's fonts belong to the thread that made them: each paint makes its own.
    return {kept->caption(),
            [kept](QPainter &painter) {
                report::ReportRenderer renderer;
                renderer.paint(painter, *kept);
            },
            visibleCaptions(*kept), true};
}

} // namespace quendal
