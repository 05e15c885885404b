#pragma once
// The statistics sheet: one A4 landscape page with the unit's name and the counts of the
// three statistics tabs under their printed headings.

#include "formats/report/ReportLayout.h"

#include <QString>
#include <QStringList>

namespace report {
class ReportInstance;
}

namespace quendal {

// The sheet's layout: Section2 the page header with LblHead, Section1 the three ruled
// tables, Section3 an empty footer.
report::ReportLayout RptDataTongji();

// The captions the sheet takes from the statistics window, as they stand on screen.
struct StatSheetCaptions {
    QString unitText;     // CboUnit's text
    QStringList overview; // lbltjzl 0..15
    QStringList sector;   // lbltjhy 0..14
    QStringList subject;  // lbltjxk 0..13
};

// Fills the title, the unit (the text after the first "|", or the whole trimmed text) and
// the 45 value labels. Missing captions print empty.
void fillRptDataTongji(report::ReportInstance &page, const StatSheetCaptions &captions);

// The value labels in the order they take the captions: overview cells 0, 9, 10, 11, 1,
// 2, 3, 4, 12, 13, 14, 15, 5, 6, 7, 8; sector cells 0 to 14; subject cells 1 to 13, then 0.
struct StatSheetValue {
    const char *label;
    int tab; // 0 overview, 1 sector, 2 subject
    int cell;
};
extern const StatSheetValue kStatSheetValues[45];

} // namespace quendal
