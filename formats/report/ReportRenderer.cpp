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

#include <vector>

namespace report {

namespace {

constexpr char16_t Marker = 0x7f;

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

// A label font as resolved for one device resolution, with the advances measured so far.
struct Face {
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

} // namespace

struct ReportRenderer::Private {
    QHash<QString, QStringList> families;
    QHash<FontKey, std::shared_ptr<Face>> faces;

    Face &face(const ReportFont &font, QPaintDevice *device, ReportRenderer &owner);
    QStringList wrap(Face &face, const QString &paragraph, qreal width);
    QStringList lines(Face &face, const ReportControl &label, qreal width);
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

QStringList ReportRenderer::printFamilies(const QString &layoutFamily)
{
    auto it = d->families.constFind(layoutFamily);
    if (it != d->families.constEnd())
        return *it;
    // A Chinese face name, a face that is not installed or one made for CJK text prints in
    // the Song face: other CJK faces (Noto's among them) share glyphs with the Kangxi
    // radicals, and a PDF's text then reads back as radicals.
    bool latinFace = !layoutFamily.isEmpty() && QFontDatabase::hasFamily(layoutFamily);
    for (QChar c : layoutFamily)
        latinFace = latinFace && c.unicode() < 0x80;
    if (latinFace) {
        const auto systems = QFontDatabase::writingSystems(layoutFamily);
        for (auto cjk : {QFontDatabase::SimplifiedChinese, QFontDatabase::TraditionalChinese, QFontDatabase::Japanese,
                         QFontDatabase::Korean})
            latinFace = latinFace && !systems.contains(cjk);
    }
    const QStringList families = latinFace ? QStringList{layoutFamily, songFace()} : QStringList{songFace()};
    d->families.insert(layoutFamily, families);
    return families;
}

Face &ReportRenderer::Private::face(const ReportFont &font, QPaintDevice *device, ReportRenderer &owner)
{
    const FontKey key{font.family, qRound(font.pointSize * 10), font.bold, device->logicalDpiX(),
                      device->logicalDpiY()};
    auto it = faces.constFind(key);
    if (it != faces.constEnd())
        return **it;
    QFont f;
    f.setFamilies(owner.printFamilies(font.family));
    f.setPointSizeF(font.pointSize);
    f.setBold(font.bold);
    // The same lines on paper, in a PDF and in the preview: no hinting, no kerning.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    auto entry = std::make_shared<Face>(Face{f, QFontMetricsF(f, device), {}});
    entry->font = QFont(f, device);
    faces.insert(key, entry);
    return *entry;
}

QStringList ReportRenderer::Private::wrap(Face &face, const QString &paragraph, qreal width)
{
    QStringList lines;
    const qsizetype n = paragraph.size();
    std::vector<qreal> advance(n);
    for (qsizetype i = 0; i < n; ++i)
        advance[i] = face.advance(paragraph, i);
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

QStringList ReportRenderer::Private::lines(Face &face, const ReportControl &label, qreal width)
{
    QString caption = label.caption;
    caption.replace(QChar(Marker), QLatin1Char(' ')); // a half-width blank in the Song face
    QStringList paragraphs = paragraphsOf(caption);
    if (!label.wordWrap)
        return paragraphs;
    QStringList lines;
    for (const QString &paragraph : std::as_const(paragraphs))
        lines += wrap(face, paragraph, width);
    return lines;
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
                Face &face = d->face(c.font, device, *this);
                const QStringList lines = d->lines(face, c, box.width());
                const qreal lineHeight = face.metrics.lineSpacing();
                qsizetype shown = qMin<qsizetype>(lines.size(), qsizetype((box.height() + 0.01) / lineHeight));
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
                painter.setFont(face.font);
                painter.setPen(Qt::black);
                for (qsizetype i = 0; i < shown; ++i, y += lineHeight) {
                    const QString &line = lines.at(i);
                    const qreal w = face.metrics.horizontalAdvance(line);
                    qreal x = box.left();
                    if (c.alignment & Qt::AlignRight)
                        x = box.right() - w;
                    else if (c.alignment & Qt::AlignHCenter)
                        x = box.left() + (box.width() - w) / 2;
                    const bool overflows = clip || w > box.width() + 0.01;
                    if (overflows) {
                        painter.save();
                        painter.setClipRect(box, Qt::IntersectClip);
                    }
                    painter.drawText(QPointF(x, y + face.metrics.ascent()), line);
                    if (overflows)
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
