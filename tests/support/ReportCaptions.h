#pragma once
// What the print recorder reads from a report page: the captions of its visible labels, in
// the order of its sections and their controls (an empty caption keeps its place). A page
// that is no report page has none.

#include "core/output/ReportPrintPage.h"

#include <QStringList>

inline QStringList reportCaptions(const platform::PrintPage &page)
{
    QStringList captions;
    const auto *reportPage = dynamic_cast<const quendal::ReportPrintPage *>(&page);
    if (!reportPage)
        return captions;
    for (const report::ReportSection &section : reportPage->report().page().sections) {
        for (const report::ReportControl &control : section.controls) {
            if (control.kind == report::ReportControlKind::Label && control.visible)
                captions << control.caption;
        }
    }
    return captions;
}
