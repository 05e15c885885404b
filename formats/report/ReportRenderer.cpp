#include "formats/report/ReportRenderer.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPageLayout>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>

#include <numeric>
#include <optional>
#include <vector>

namespace report {

namespace {

constexpr char16_t Marker = 0x7f;
constexpr char16_t Ellipsis = 0x2026;
constexpr char16_t ZeroWidthSpace = 0x200b;
// Labels shrink by half points.
constexpr qreal SizeStep = 0.5;

// A line never starts with these when it can be helped.
bool isClosingMark(QChar c)
{
    static const QString marks = QStringLiteral("、，。；：？！）》”’〕］｝」』%,.;:?!)]}");
    return marks.contains(c);
}

bool isOpeningMark(QChar c)
{
    static const QString marks = QStringLiteral("（《“‘〔［｛「『([{");
    return marks.contains(c);
}

// Ideographs, kana, hangul and full-width forms: a line may break on either side of them.
bool isWide(QChar c)
{
    return c.unicode() >= 0x2e80 || c.isSurrogate();
}

// Letters, digits and signs of the Latin scripts print in the Latin face. The middle dot of a
// transcribed foreign name ("约翰·史密斯") stays with the Chinese text, full width.
bool isLatin(QChar c)
{
    const char16_t u = c.unicode();
    return u > 0x20 && u < 0x250 && u != Marker && u != 0xb7;
}

// Which characters of a text print in the Latin face: the Latin ones, and blanks between two
// of them. Other blanks keep the Song face's half-width blank that line widths count on.
std::vector<bool> latinOf(const QString &text)
{
    const qsizetype n = text.size();
    std::vector<bool> latin(n);
    for (qsizetype i = 0; i < n; ++i)
        latin[i] = isLatin(text.at(i));
    for (qsizetype i = 0; i < n;) {
        if (text.at(i) != u' ') {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < n && text.at(end) == u' ')
            ++end;
        const bool between = i > 0 && end < n && latin[i - 1] && latin[end];
        for (; i < end; ++i)
            latin[i] = between;
    }
    return latin;
}

// The paragraphs of a caption: CR LF, a lone CR and a lone LF each end one.
QStringList paragraphsOf(const QString &caption)
{
    QStringList paragraphs;
    qsizetype start = 0;
    const qsizetype n = caption.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = caption.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        paragraphs.append(caption.mid(start, i - start));
        if (c == u'\r' && i + 1 < n && caption.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    paragraphs.append(caption.mid(start));
    return paragraphs;
}

struct FontKey {
    QString family;
    int decipoints;
    bool bold;
    int dpiX;
    int dpiY;
    bool operator==(const FontKey &) const = default;
};

size_t qHash(const FontKey &k, size_t seed = 0)
{
    return qHashMulti(seed, k.family, k.decipoints, k.bold, k.dpiX, k.dpiY);
}

// One face of a label font as resolved for one device resolution, with the advances measured
// so far.
struct FaceMetrics {
    QFont font;
    QFontMetricsF metrics;
    QHash<char16_t, qreal> advances;

    qreal advance(const QString &text, qsizetype i)
    {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size())
            return metrics.horizontalAdvance(text.mid(i, 2));
        if (c.isLowSurrogate() || c == ZeroWidthSpace)
            return 0; // measured with its high half; a break mark prints nothing
        auto it = advances.constFind(c.unicode());
        if (it == advances.constEnd())
            it = advances.insert(c.unicode(), metrics.horizontalAdvance(c));
        return *it;
    }
};

// A label font at one size for one device: the Song face, which sets the lines, and the
// Latin face beside it.
struct Face {
    FaceMetrics song;
    FaceMetrics latin;

    qreal lineSpacing() const { return song.metrics.lineSpacing(); }

    std::vector<qreal> advances(const QString &text)
    {
        const std::vector<bool> latinAt = latinOf(text);
        std::vector<qreal> result(text.size());
        for (qsizetype i = 0; i < text.size(); ++i)
            result[i] = (latinAt[i] ? latin : song).advance(text, i);
        return result;
    }

    qreal width(const QString &text)
    {
        const std::vector<qreal> a = advances(text);
        return std::accumulate(a.begin(), a.end(), qreal(0));
    }
};

QFont printFont(const QString &family, qreal pointSize, bool bold, QPaintDevice *device)
{
    QFont f;
    f.setFamilies({family, ReportRenderer::songFace()});
    f.setPointSizeF(pointSize);
    f.setBold(bold);
    // The same lines on paper, in a PDF and in the preview: no hinting, no kerning. No
    // ligatures either: a PDF's "fi" must read back as two letters.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    f.setStyleStrategy(QFont::PreferNoShaping);
    return QFont(f, device);
}

// Draws a line run by run, each run in its face, on one baseline.
void drawLine(QPainter &painter, Face &face, const QString &line, const std::vector<qreal> &advances, QPointF at)
{
    const std::vector<bool> latin = latinOf(line);
    for (qsizetype start = 0; start < line.size();) {
        qsizetype end = start;
        qreal width = 0;
        while (end < line.size() && latin[end] == latin[start])
            width += advances[end++];
        painter.setFont((latin[start] ? face.latin : face.song).font);
        painter.drawText(at, line.mid(start, end - start));
        at.rx() += width;
        start = end;
    }
}

// Where a line may break between c and next.
bool breaksBetween(QChar c, QChar next, LabelBreaks breaks)
{
    if (isClosingMark(next) || isOpeningMark(c) || c.isHighSurrogate())
        return false;
    if (c == u' ' || c == ZeroWidthSpace)
        return true;
    if (breaks == LabelBreaks::Characters)
        return isWide(c) || isWide(next);
    // Between words the caption marks, and where the script changes.
    return c == u'、' || (isWide(c) && isLatin(next)) || (isLatin(c) && isWide(next));
}

bool isBlankAtBreak(QChar c) { return c == u' ' || c == ZeroWidthSpace; }

// The lines of one paragraph at the width. A line breaks at the last place the label's breaks
// allow, never inside the tail that begins at tailFrom (-1: none); a word (or the tail) wider
// than a line is broken where the line is full, and then *splitWord is set.
QStringList wrapParagraph(Face &face, const QString &paragraph, qreal width, LabelBreaks breaks, qsizetype tailFrom,
                          bool *splitWord)
{
    QStringList lines;
    const qsizetype n = paragraph.size();
    const std::vector<qreal> advance = face.advances(paragraph);
    const qreal limit = width + 0.01; // rounding of the device's units

    qsizetype start = 0;
    qsizetype lastBreak = -1; // where the current line may end, when it must
    qreal used = 0;
    for (qsizetype i = 0; i < n; ++i) {
        // A blank hangs over the line's end: the line breaks behind it.
        if (used + advance[i] > limit && i > start && !paragraph.at(i).isLowSurrogate() &&
            !isBlankAtBreak(paragraph.at(i))) {
            const bool atBreak = lastBreak > start;
            const qsizetype cut = atBreak ? lastBreak : i;
            if (!atBreak)
                *splitWord = true;
            QString line = paragraph.mid(start, cut - start);
            // Blanks at the break belong to neither line.
            while (atBreak && !line.isEmpty() && isBlankAtBreak(line.back()))
                line.chop(1);
            lines.append(line);
            start = cut;
            while (start < i && isBlankAtBreak(paragraph.at(start)))
                ++start;
            lastBreak = -1;
            used = 0;
            for (qsizetype j = start; j < i; ++j)
                used += advance[j];
        }
        used += advance[i];
        if (i + 1 < n && (tailFrom < 0 || i + 1 <= tailFrom) && breaksBetween(paragraph.at(i), paragraph.at(i + 1), breaks))
            lastBreak = i + 1;
    }
    lines.append(paragraph.mid(start));
    return lines;
}

// The lines of the paragraphs; the tail, if any, lies in the last one.
QStringList wrapParagraphs(Face &face, const QStringList &paragraphs, qreal width, LabelBreaks breaks,
                           qsizetype tailFrom, bool *splitWord)
{
    QStringList lines;
    for (qsizetype p = 0; p < paragraphs.size(); ++p)
        lines += wrapParagraph(face, paragraphs.at(p), width, breaks, p + 1 == paragraphs.size() ? tailFrom : -1,
                               splitWord);
    return lines;
}

// The line shortened until it fits with "…" behind it: the sign that the text goes on.
QString elided(Face &face, QString line, qreal width)
{
    const QString ellipsis(Ellipsis);
    while (!line.isEmpty() && face.width(line + ellipsis) > width + 0.01) {
        line.chop(line.size() > 1 && line.back().isLowSurrogate() ? 2 : 1);
        while (line.endsWith(u' '))
            line.chop(1);
    }
    return line + ellipsis;
}

// A label's text as its fitting sees it: paragraphs, and where in the last one the kept tail
// begins (-1: no tail).
struct LabelContent {
    QStringList paragraphs;
    qsizetype tailFrom = -1;
};

// The text cut to the lines the box holds in the face: the longest beginning that fits with
// "…" behind it, followed by the kept tail. A tail that does not fit even behind "…" alone is
// cut with the rest.
QStringList cutToFit(Face &face, const LabelContent &content, qreal width, int lines, LabelBreaks breaks)
{
    const QString text = content.paragraphs.join(u'\n');
    const QString tail = content.tailFrom < 0 ? QString() : content.paragraphs.last().mid(content.tailFrom);
    QString head = text.chopped(tail.size());
    // The blank between the text and its tail stays between them.
    qsizetype headEnd = head.size();
    while (!tail.isEmpty() && headEnd > 0 && head.at(headEnd - 1) == u' ')
        --headEnd;
    const QString separator = head.mid(headEnd);
    head.truncate(headEnd);

    const auto attempt = [&](qsizetype keep, bool withTail, QStringList *out) {
        QString shown = head.left(keep);
        while (!shown.isEmpty() && (shown.back() == u' ' || shown.back() == u'\n' || shown.back() == ZeroWidthSpace))
            shown.chop(1);
        shown += QChar(Ellipsis);
        qsizetype tailFrom = -1;
        if (withTail) {
            shown += separator;
            tailFrom = shown.size() - (shown.lastIndexOf(u'\n') + 1);
            shown += tail;
        }
        bool split = false;
        const QStringList wrapped = wrapParagraphs(face, shown.split(u'\n'), width, breaks, tailFrom, &split);
        if (wrapped.size() > lines)
            return false;
        *out = wrapped;
        return true;
    };
    // The longest beginning that fits, short of the whole (which did not); false when not even
    // "…" alone does.
    const auto longest = [&](bool withTail, QStringList *best) {
        if (!attempt(0, withTail, best))
            return false;
        qsizetype low = 0, high = qMax<qsizetype>(0, head.size() - 1);
        while (low < high) {
            qsizetype mid = (low + high + 1) / 2;
            // Never between the halves of a surrogate pair.
            if (head.at(mid - 1).isHighSurrogate())
                mid = mid + 1 <= high ? mid + 1 : mid - 1;
            QStringList wrapped;
            if (mid > low && attempt(mid, withTail, &wrapped)) {
                low = mid;
                *best = wrapped;
            } else {
                high = mid > low ? mid - 1 : low;
            }
        }
        return true;
    };
    QStringList best;
    if (!tail.isEmpty()) {
        if (longest(true, &best))
            return best;
        // Not even the tail fits behind "…": everything gives way.
        head = text;
    }
    if (longest(false, &best))
        return best;
    return {QString(QChar(Ellipsis))};
}

// Whether setting the paragraphs in the face breaks a word that stands whole on a line in the
// smallest face: a word is what lies between two places a line may break.
bool splitsAWordThatFits(Face &face, Face &smallest, const LabelContent &content, qreal width, LabelBreaks breaks)
{
    const qreal limit = width + 0.01;
    for (qsizetype p = 0; p < content.paragraphs.size(); ++p) {
        const QString &paragraph = content.paragraphs.at(p);
        const qsizetype tailFrom = p + 1 == content.paragraphs.size() ? content.tailFrom : -1;
        for (qsizetype start = 0; start < paragraph.size();) {
            qsizetype end = start;
            while (end + 1 < paragraph.size() &&
                   !((tailFrom < 0 || end + 1 <= tailFrom) && breaksBetween(paragraph.at(end), paragraph.at(end + 1), breaks)))
                ++end;
            ++end;
            qsizetype wordEnd = end;
            while (wordEnd > start && isBlankAtBreak(paragraph.at(wordEnd - 1)))
                --wordEnd;
            const QString word = paragraph.mid(start, wordEnd - start);
            if (!word.isEmpty() && face.width(word) > limit && smallest.width(word) <= limit)
                return true;
            start = end;
        }
    }
    return false;
}

// A zero-width space marks a break and prints nothing.
QStringList printable(QStringList lines)
{
    for (QString &line : lines)
        line.remove(ZeroWidthSpace);
    return lines;
}

} // namespace

struct ReportRenderer::Private {
    QHash<QString, QStringList> families;
    QHash<FontKey, std::shared_ptr<Face>> faces;

    Face &face(const ReportFont &font, qreal pointSize, QPaintDevice *device, ReportRenderer &owner);
    ReportRenderer::LabelText fit(const ReportControl &label, QPaintDevice *device, QSizeF box, ReportRenderer &owner);
};

QString ReportRenderer::songFace()
{
    return QStringLiteral("AR PL UMing CN");
}

ReportRenderer::ReportRenderer() : d(std::make_unique<Private>()) {}

ReportRenderer::~ReportRenderer() = default;

QPageLayout ReportRenderer::pageLayout(const ReportLayout &layout, int marginTwips)
{
    QPageSize size;
    switch (layout.paper) {
    case ReportPaper::A4: size = QPageSize(QPageSize::A4); break;
    }
    const qreal margin = marginTwips / 20.0; // points
    return QPageLayout(size,
                       layout.orientation == ReportOrientation::Landscape ? QPageLayout::Landscape
                                                                          : QPageLayout::Portrait,
                       QMarginsF(margin, margin, margin, margin), QPageLayout::Point);
}

QString ReportRenderer::latinFace() { return QStringLiteral("DejaVu Serif"); }

QStringList ReportRenderer::printFamilies(const QString &layoutFamily)
{
    auto it = d->families.constFind(layoutFamily);
    if (it != d->families.constEnd())
        return *it;
    // A Chinese face name, a face that is not installed or one made for CJK text prints in
    // the Song face: other CJK faces (Noto's among them) share glyphs with the Kangxi
    // radicals, and a PDF's text then reads back as radicals. The Song face's own Latin
    // letters are set on a fixed pitch ("l" reads like "1"): those print in a serif face.
    bool latinFace = !layoutFamily.isEmpty() && QFontDatabase::hasFamily(layoutFamily);
    for (QChar c : layoutFamily)
        latinFace = latinFace && c.unicode() < 0x80;
    if (latinFace) {
        const auto systems = QFontDatabase::writingSystems(layoutFamily);
        for (auto cjk : {QFontDatabase::SimplifiedChinese, QFontDatabase::TraditionalChinese, QFontDatabase::Japanese,
                         QFontDatabase::Korean})
            latinFace = latinFace && !systems.contains(cjk);
    }
    QString latin = latinFace ? layoutFamily : ReportRenderer::latinFace();
    if (!QFontDatabase::hasFamily(latin))
        latin = songFace();
    const QStringList families{latin, songFace()};
    d->families.insert(layoutFamily, families);
    return families;
}

Face &ReportRenderer::Private::face(const ReportFont &font, qreal pointSize, QPaintDevice *device,
                                    ReportRenderer &owner)
{
    const FontKey key{font.family, qRound(pointSize * 10), font.bold, device->logicalDpiX(), device->logicalDpiY()};
    auto it = faces.constFind(key);
    if (it != faces.constEnd())
        return **it;
    const QStringList families = owner.printFamilies(font.family);
    const QFont song = printFont(families.at(1), pointSize, font.bold, device);
    const QFont latin = printFont(families.at(0), pointSize, font.bold, device);
    auto entry = std::make_shared<Face>(
        Face{{song, QFontMetricsF(song, device), {}}, {latin, QFontMetricsF(latin, device), {}}});
    faces.insert(key, entry);
    return *entry;
}

ReportRenderer::LabelText ReportRenderer::Private::fit(const ReportControl &label, QPaintDevice *device, QSizeF box,
                                                       ReportRenderer &owner)
{
    QString caption = label.caption;
    caption.replace(QChar(Marker), QLatin1Char(' ')); // a half-width blank in the Song face
    LabelContent content{paragraphsOf(caption)};
    QStringList &paragraphs = content.paragraphs;
    // A closing line break shows nothing and takes no line.
    while (paragraphs.size() > 1 && paragraphs.last().isEmpty())
        paragraphs.removeLast();
    if (label.keptTail > 0 && caption.endsWith(paragraphs.last()) && label.keptTail <= paragraphs.last().size())
        content.tailFrom = paragraphs.last().size() - label.keptTail;
    const qreal width = box.width();
    const qreal design = label.font.pointSize;
    const qreal smallest = qMin(design, MinFittingPointSize);
    const auto capacity = [&](Face &f) { return int((box.height() + 0.01) / f.lineSpacing()); };
    const auto fitsOnItsLines = [&](Face &f) {
        if (paragraphs.size() > qMax(1, capacity(f)))
            return false;
        for (const QString &p : paragraphs) {
            if (f.width(p) > width + 0.01)
                return false;
        }
        return true;
    };
    const auto sizes = [&](qreal from, qreal downTo) {
        QVector<qreal> result;
        for (int step = 0; from - step * SizeStep >= downTo - 0.001; ++step)
            result.append(from - step * SizeStep);
        return result;
    };
    const bool keepWhole = label.overflow == LabelOverflow::Name;
    const bool wraps = keepWhole || label.wordWrap;

    // A name, and a label one line high, stay on one line while they can.
    if (keepWhole || !wraps || capacity(face(label.font, design, device, owner)) < 2) {
        for (qreal size : sizes(design, smallest)) {
            if (fitsOnItsLines(face(label.font, size, device, owner)))
                return {size, printable(paragraphs), false};
        }
    }

    if (wraps) {
        struct Wrapped {
            QStringList lines;
            bool split = false; // a word broken
            bool fits = false;  // within the lines the box holds at that size
        };
        const auto wrapAt = [&](qreal size) {
            Face &f = face(label.font, size, device, owner);
            Wrapped w;
            w.lines = printable(wrapParagraphs(f, paragraphs, width, label.breaks, content.tailFrom, &w.split));
            w.fits = w.lines.size() <= capacity(f);
            return w;
        };
        // The largest size that holds the text with its words whole, but for a word wider than a
        // line even at the smallest size, which is broken wherever the text is set. Failing that,
        // the largest size that holds the text with words broken.
        Face &smallestFace = face(label.font, smallest, device, owner);
        std::optional<LabelText> broken;
        for (qreal size : sizes(design, smallest)) {
            const Wrapped w = wrapAt(size);
            if (w.fits &&
                (!w.split || !splitsAWordThatFits(face(label.font, size, device, owner), smallestFace, content, width,
                                                  label.breaks)))
                return {size, w.lines, false};
            if (w.fits && !broken)
                broken = LabelText{size, w.lines, false};
        }
        if (broken)
            return *broken;
    }

    // Cut at the smallest size, with "…" where the text breaks off.
    Face &f = face(label.font, smallest, device, owner);
    const int shown = qMax(1, capacity(f));
    if (wraps || paragraphs.size() == 1)
        return {smallest, printable(cutToFit(f, content, width, wraps ? shown : 1, label.breaks)), true};
    // Each line of a caption that does not wrap is cut on its own.
    QStringList lines = paragraphs.mid(0, shown);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const bool last = i + 1 == lines.size() && paragraphs.size() > shown;
        if (last || f.width(lines.at(i)) > width + 0.01)
            lines[i] = elided(f, lines.at(i), width);
    }
    return {smallest, printable(lines), true};
}

ReportRenderer::LabelText ReportRenderer::labelText(const ReportControl &label, QPaintDevice *device)
{
    const qreal sx = device->logicalDpiX() / qreal(TwipsPerInch);
    const qreal sy = device->logicalDpiY() / qreal(TwipsPerInch);
    return d->fit(label, device, QSizeF(label.rect.width() * sx, label.rect.height() * sy), *this);
}

void ReportRenderer::paint(QPainter &painter, const ReportLayout &page)
{
    QPaintDevice *device = painter.device();
    const qreal sx = device->logicalDpiX() / qreal(TwipsPerInch);
    const qreal sy = device->logicalDpiY() / qreal(TwipsPerInch);
    const qreal pageHeight = device->height();

    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setBrush(Qt::NoBrush);

    qreal flowTop = 0;
    qreal footerHeight = 0;
    for (const ReportSection &s : page.sections) {
        if (s.kind == ReportSectionKind::PageFooter)
            footerHeight += s.height * sy;
    }
    qreal footerTop = qMax<qreal>(0, pageHeight - footerHeight);

    for (const ReportSection &s : page.sections) {
        qreal top;
        if (s.kind == ReportSectionKind::PageFooter) {
            top = footerTop;
            footerTop += s.height * sy;
        } else {
            top = flowTop;
            flowTop += s.height * sy;
        }
        const auto toDevice = [&](const QRect &r) {
            return QRectF(r.x() * sx, top + r.y() * sy, r.width() * sx, r.height() * sy);
        };
        for (const ReportControl &c : s.controls) {
            if (!c.visible)
                continue;
            switch (c.kind) {
            case ReportControlKind::Label: {
                if (c.caption.isEmpty())
                    break;
                const QRectF box = toDevice(c.rect);
                const LabelText text = d->fit(c, device, box.size(), *this);
                Face &face = d->face(c.font, text.pointSize, device, *this);
                const qreal lineHeight = face.lineSpacing();
                qsizetype shown = qMin<qsizetype>(text.lines.size(), qsizetype((box.height() + 0.01) / lineHeight));
                // A label too low for one line still shows the top of its first.
                const bool clip = shown == 0;
                if (clip)
                    shown = 1;
                const qreal block = shown * lineHeight;
                qreal y = box.top();
                if (!clip && (c.alignment & Qt::AlignBottom))
                    y = box.bottom() - block;
                else if (!clip && (c.alignment & Qt::AlignVCenter))
                    y = box.top() + (box.height() - block) / 2;
                painter.setPen(Qt::black);
                for (qsizetype i = 0; i < shown; ++i, y += lineHeight) {
                    const QString &line = text.lines.at(i);
                    const std::vector<qreal> advances = face.advances(line);
                    const qreal w = std::accumulate(advances.begin(), advances.end(), qreal(0));
                    qreal x = box.left();
                    if (c.alignment & Qt::AlignRight)
                        x = box.right() - w;
                    else if (c.alignment & Qt::AlignHCenter)
                        x = box.left() + (box.width() - w) / 2;
                    if (clip) {
                        painter.save();
                        painter.setClipRect(box, Qt::IntersectClip);
                    }
                    drawLine(painter, face, line, advances, QPointF(x, y + face.song.metrics.ascent()));
                    if (clip)
                        painter.restore();
                }
                break;
            }
            case ReportControlKind::Line:
            case ReportControlKind::Box: {
                QPen pen(Qt::black, qMax<qreal>(c.penTwips * sy, 0.5));
                pen.setCapStyle(Qt::SquareCap);
                pen.setJoinStyle(Qt::MiterJoin);
                painter.setPen(pen);
                if (c.kind == ReportControlKind::Line)
                    painter.drawLine(QPointF(c.line.x1() * sx, top + c.line.y1() * sy),
                                     QPointF(c.line.x2() * sx, top + c.line.y2() * sy));
                else
                    painter.drawRect(toDevice(c.rect));
                break;
            }
            case ReportControlKind::Image: {
                if (!c.picture || c.picture->isNull())
                    break;
                const QRectF box = toDevice(c.rect);
                QRectF target = box;
                if (c.fit == ImageFit::Zoom) {
                    QSizeF size = QSizeF(c.picture->size());
                    size.scale(box.size(), Qt::KeepAspectRatio);
                    target = QRectF(QPointF(0, 0), size);
                    target.moveCenter(box.center());
                }
                painter.drawImage(target, *c.picture);
                break;
            }
            }
        }
    }
    painter.restore();
}

bool ReportRenderer::render(QPaintDevice *device, const ReportInstance &instance, QString *error)
{
    QPainter painter;
    if (!device || !painter.begin(device)) {
        if (error)
            *error = QStringLiteral("无法在打印设备上输出报表“%1”").arg(instance.caption());
        return false;
    }
    paint(painter, instance);
    if (!painter.end()) {
        if (error)
            *error = QStringLiteral("报表“%1”未能输出完毕").arg(instance.caption());
        return false;
    }
    return true;
}

} // namespace report
