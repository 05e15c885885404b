#pragma once
// Writes a layout as one table: sections in order, each followed by its controls.
//
//   ReportLayoutBuilder("RptExample", "人员一览表")
//       .orientation(ReportOrientation::Landscape)
//       .section("Section2", ReportSectionKind::PageHeader, 1200)
//       .label("LblTitle", "标题", {0, 100, 14000, 600}, {"宋体", 18, true}, Qt::AlignHCenter)
//       .line("Line1", {0, 1100, 14000, 1100})
//       .section("Section1", ReportSectionKind::Detail, 6000)
//       .box("Shape1", {0, 0, 14000, 6000})
//       .build();
//
// build() checks the table and throws ReportError naming the first fault: a control before
// any section, an empty or repeated name (sections and controls each compared without regard
// to case), a control reaching outside its section's height, a negative size.

#include "formats/report/ReportLayout.h"

namespace report {

class ReportLayoutBuilder {
public:
    ReportLayoutBuilder(const QString &name, const QString &caption);

    ReportLayoutBuilder &orientation(ReportOrientation orientation);
    ReportLayoutBuilder &paper(ReportPaper paper);
    // The font of the labels that name none.
    ReportLayoutBuilder &defaultFont(const ReportFont &font);

    ReportLayoutBuilder &section(const QString &name, ReportSectionKind kind, int heightTwips);
    ReportLayoutBuilder &label(const QString &name, const QString &caption, const QRect &rect);
    ReportLayoutBuilder &label(const QString &name, const QString &caption, const QRect &rect, const ReportFont &font,
                               Qt::Alignment alignment = Qt::AlignLeft, bool wordWrap = true);
    // An empty label that will show a name, which stays on one line while it can (LabelOverflow::Name).
    ReportLayoutBuilder &nameLabel(const QString &name, const QRect &rect, const ReportFont &font,
                                   Qt::Alignment alignment = Qt::AlignLeft);
    // A fixed heading whose lines break only between the words its caption marks
    // (LabelBreaks::Words).
    ReportLayoutBuilder &headingLabel(const QString &name, const QString &caption, const QRect &rect,
                                      const ReportFont &font, Qt::Alignment alignment);
    ReportLayoutBuilder &line(const QString &name, const QLine &line, int penTwips = 15);
    ReportLayoutBuilder &box(const QString &name, const QRect &rect, int penTwips = 15);
    ReportLayoutBuilder &image(const QString &name, const QRect &rect, ImageFit fit = ImageFit::Zoom);
    // Any control as it stands (hidden at first, say).
    ReportLayoutBuilder &control(const ReportControl &control);

    ReportLayout build() const;

private:
    static ReportControl labelControl(const QString &name, const QString &caption, const QRect &rect,
                                      const ReportFont &font, Qt::Alignment alignment, bool wordWrap);

    ReportLayout m_layout;
    ReportFont m_defaultFont;
    QString m_fault; // the first fault met while adding, reported by build()
};

} // namespace report
