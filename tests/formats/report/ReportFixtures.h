#pragma once
// A small layout with a control of every kind, as the report tests use it.

#include "formats/report/ReportLayoutBuilder.h"

#include <QByteArray>
#include <QColor>

namespace reportfixtures {

// "RptSample", caption "样张", A4 in the given orientation, fonts in "宋体":
//   Section2 page header, 1440 high: LblTitle (bold, centred), Line1 across;
//   Section1 detail, 6000 high: LblName, LblRemark, Shape1, ImgPhoto;
//   Section3 page footer, 600 high: LblPage.
report::ReportLayout sampleLayout(report::ReportOrientation orientation = report::ReportOrientation::Portrait);

// A picture file of one colour.
QByteArray pictureFile(int width, int height, const QColor &colour, const char *format = "JPG");

} // namespace reportfixtures
