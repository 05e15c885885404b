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
#include <vector>

namespace report {

namespace {

constexpr char16_t Marker = 0x7f;
constexpr char16_t Ellipsis = 0x2026;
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
        if (c.isLowSurrogate())
            return 0; // measured with its high half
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

} // namespace

struct ReportRenderer::Private {
    QHash<QString, QStringList> families;
    QHash<FontKey, std::shared_ptr<Face>> faces;

    Face &face(const ReportFont &font, qreal pointSize, QPaintDevice *device, ReportRenderer &owner);
    QStringList wrap(Face &face, const QString &paragraph, qreal width);
    QStringList wrap(Face &face, const QStringList &paragraphs, qreal width);
    QString elided(Face &face, QString line, qreal width);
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

QStringList ReportRenderer::Private::wrap(Face &face, const QString &paragraph, qreal width)
{
    QStringList lines;
    const qsizetype n = paragraph.size();
    const std::vector<qreal> advance = face.advances(paragraph);
    const qreal limit = width + 0.01; // rounding of the device's units

    qsizetype start = 0;
    qsizetype lastBreak = -1; // where the current line may end, when it must
    qreal used = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (used + advance[i] > limit && i > start && !paragraph.at(i).isLowSurrogate()) {
            const qsizetype cut = lastBreak > start ? lastBreak : i;
            QString line = paragraph.mid(start, cut - start);
            // Blanks at the break belong to neither line.
            while (line.endsWith(u' ') && cut == lastBreak)
                line.chop(1);
            lines.append(line);
            start = cut;
            while (start < i && paragraph.at(start) == u' ')
                ++start;
            lastBreak = -1;
            used = 0;
            for (qsizetype j = start; j < i; ++j)
                used += advance[j];
        }
        used += advance[i];
        if (i + 1 < n) {
            const QChar c = paragraph.at(i);
            const QChar next = paragraph.at(i + 1);
            const bool breakAfter = c == u' ' || ((isWide(c) || isWide(next)) && !c.isHighSurrogate());
            if (breakAfter && !isClosingMark(next) && !isOpeningMark(c))
                lastBreak = i + 1;
        }
    }
    lines.append(paragraph.mid(start));
    return lines;
}

QStringList ReportRenderer::Private::wrap(Face &face, const QStringList &paragraphs, qreal width)
{
    QStringList lines;
    for (const QString &paragraph : paragraphs)
        lines += wrap(face, paragraph, width);
    return lines;
}

// The line shortened until it fits with "…" behind it: the sign that the text goes on.
QString ReportRenderer::Private::elided(Face &face, QString line, qreal width)
{
    const QString ellipsis(Ellipsis);
    while (!line.isEmpty() && face.width(line + ellipsis) > width + 0.01) {
        line.chop(line.size() > 1 && line.back().isLowSurrogate() ? 2 : 1);
        while (line.endsWith(u' '))
            line.chop(1);
    }
    return line + ellipsis;
}

ReportRenderer::LabelText ReportRenderer::Private::fit(const ReportControl &label, QPaintDevice *device, QSizeF box,
                                                       ReportRenderer &owner)
{
    QString caption = label.caption;
    caption.replace(QChar(Marker), QLatin1Char(' ')); // a half-width blank in the Song face
    QStringList paragraphs = paragraphsOf(caption);
    // A closing line break shows nothing and takes no line.
    while (paragraphs.size() > 1 && paragraphs.last().isEmpty())
        paragraphs.removeLast();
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
    const auto sizes = [&](qreal downTo) {
        QVector<qreal> result;
        for (int step = 0; design - step * SizeStep >= downTo - 0.001; ++step)
            result.append(design - step * SizeStep);
        return result;
    };

    if (label.overflow == LabelOverflow::KeepWhole) {
        for (qreal size : sizes(smallest)) {
            if (fitsOnItsLines(face(label.font, size, device, owner)))
                return {size, paragraphs, false};
        }
        // Too long for one line even at the smallest size: onto more lines, at the largest
        // size that shows it whole.
        for (qreal size : sizes(SizeStep)) {
            Face &f = face(label.font, size, device, owner);
            QStringList lines = wrap(f, paragraphs, width);
            if (lines.size() <= capacity(f))
                return {size, lines, false};
        }
    }

    Face &atDesign = face(label.font, design, device, owner);
    if (label.wordWrap && capacity(atDesign) >= 2) {
        // A box of several lines keeps its size; a text that runs on ends with "…".
        QStringList lines = wrap(atDesign, paragraphs, width);
        const int shown = capacity(atDesign);
        if (lines.size() <= shown)
            return {design, lines, false};
        lines = lines.mid(0, shown);
        lines.last() = elided(atDesign, lines.last(), width);
        return {design, lines, true};
    }

    // A label of one line (or of the lines its caption gives) shrinks until its text fits.
    for (qreal size : sizes(smallest)) {
        if (fitsOnItsLines(face(label.font, size, device, owner)))
            return {size, paragraphs, false};
    }
    Face &f = face(label.font, smallest, device, owner);
    const int shown = qMax(1, capacity(f));
    QStringList lines = paragraphs.mid(0, shown);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const bool last = i + 1 == lines.size() && paragraphs.size() > shown;
        if (last || f.width(lines.at(i)) > width + 0.01)
            lines[i] = elided(f, lines.at(i), width);
    }
    return {smallest, lines, true};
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
