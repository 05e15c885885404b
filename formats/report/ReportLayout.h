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

// The smallest size a label's font shrinks to when its text is too long for its line; nothing
// prints smaller.
constexpr qreal MinFittingPointSize = 7;

// What a label does with a text its rectangle cannot hold at the label's font. A reader must
// see that a text was cut.
//
// A label one line high shrinks its font until its line fits. A taller label that wraps sets
// its text over the lines its height holds, breaking between words; when that takes more
// lines than it has, or a word is wider than a line, the font shrinks, and the label holds
// more lines as it does (a label one line high too, once its line no longer fits). A word is
// broken only when it alone is wider than a line at MinFittingPointSize, and then at the
// largest size where the text fits with no other word broken. A text that does not fit at
// MinFittingPointSize is cut there and ends with "…".
enum class LabelOverflow {
    Elide,
    // A name: first shrinks on one line, as far as MinFittingPointSize, before it wraps.
    Name,
};

// Where a label's lines may break (besides its line breaks).
enum class LabelBreaks {
    // A value: at blanks, on either side of a Chinese character, between a Chinese character
    // and a Latin word. A Latin word is a word; Chinese text has no word marks to go by.
    Characters,
    // A fixed caption whose words the layout marks: at blanks, at a zero-width space
    // (U+200B, which prints nothing), after an enumeration comma "、" and between a Latin
    // word and Chinese text. Its Chinese words stay whole.
    Words,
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
    LabelBreaks breaks = LabelBreaks::Characters;
    // Labels: how many characters at the end of the caption stay whole when the text must be
    // cut (a post behind its unit): the text before them gives way, and its "…" stands before
    // them. Nor does a line break inside them while they fit on one line.
    qsizetype keptTail = 0;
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
