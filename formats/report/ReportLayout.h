#pragma once
// A banded report layout as data: a caption, a page, and sections stacked down the page,
// each holding named controls placed in twips (1440 to the inch) from the section's
// top-left corner. Layouts are written as tables with ReportLayoutBuilder; an instance
// (ReportInstance) copies one and fills in its captions, visibility and picture.

#include <QLine>
#include <QRect>
#include <QString>
#include <QVector>

#include <memory>

class QImage;

namespace report {

constexpr int TwipsPerInch = 1440;

enum class ReportControlKind { Label, Line, Box, Image };

// Report header, page header, details and report footer follow one another from the top
// of the page; the page footer sits at the foot of the printable area.
enum class ReportSectionKind { ReportHeader, PageHeader, Detail, ReportFooter, PageFooter };

enum class ReportOrientation { Portrait, Landscape };

enum class ReportPaper { A4 };

// How a picture fills its image control: stretched to the rectangle, or as large as fits
// with its proportions kept, centred.
enum class ImageFit { Stretch, Zoom };

// A face name as the layout gives it. Chinese and other CJK faces all print in one Song
// face, their Latin letters and digits in a proportional serif face (see ReportRenderer).
struct ReportFont {
    QString family = QStringLiteral("宋体");
    qreal pointSize = 9;
    bool bold = false;
};

// The smallest size a label's font shrinks to when its text is too long for its line.
constexpr qreal MinFittingPointSize = 7;

// What a label does with a text its rectangle cannot hold at the label's font. A reader must
// see that a text was cut, and a name must never be cut.
enum class LabelOverflow {
    // A label one line high shrinks its font until the text fits, down to
    // MinFittingPointSize, and then ends the line with "…"; a taller label ends its last
    // line with "…" when the text runs on.
    Elide,
    // A name: shrinks like a one-line label; when it does not fit on one line at the
    // smallest size it wraps onto the lines the rectangle holds (two in a cell two lines
    // high), at the largest size that shows it whole.
    KeepWhole,
};

struct ReportControl {
    ReportControlKind kind = ReportControlKind::Label;
    QString name;
    // Labels, boxes and images: left, top, width, height in twips.
    QRect rect;
    // Lines: from one end to the other in twips.
    QLine line;
    // Labels: CR LF (or a lone CR or LF) starts a new line; U+007F prints as a half-width blank.
    QString caption;
    ReportFont font;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
    // Labels: break lines at the rectangle's width; off, each line of the caption stays one line
    // and the font shrinks to fit it (see LabelOverflow).
    bool wordWrap = true;
    LabelOverflow overflow = LabelOverflow::Elide;
    bool visible = true;
    // Lines and boxes: stroke width in twips (15 twips is one pixel at 96 dpi).
    int penTwips = 15;
    ImageFit fit = ImageFit::Zoom;
    // Images: the picture, shared between copies of the instance; empty draws nothing.
    std::shared_ptr<const QImage> picture;
};

struct ReportSection {
    QString name;
    ReportSectionKind kind = ReportSectionKind::Detail;
    int height = 0; // twips
    QVector<ReportControl> controls;
};

struct ReportLayout {
    QString name;
    // The title of the preview window.
    QString caption;
    ReportOrientation orientation = ReportOrientation::Portrait;
    ReportPaper paper = ReportPaper::A4;
    QVector<ReportSection> sections;
};

// The paper's width and height in twips as it lies in the given orientation.
QSize paperSizeTwips(ReportPaper paper, ReportOrientation orientation);

} // namespace report
