/*
 * Draws a small portrait from random choices and turns it into encoded image bytes in memory. The
 * byte forms all start from the same drawing and end in the same encoder; the large one enlarges
 * the picture and adds noise in between. The random source belongs to the caller, so a draw added
 * or removed here changes whatever is generated after it.
 */
#include "bench/PortraitPhoto.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>

#include <algorithm>

namespace gendb {

QImage PortraitPhoto::picture(Rng &rng)
{
    // The index ranges used below are written by hand to match these tables, so a colour added
    // here is not drawn until its range grows too.
    static const QRgb backgrounds[] = {0xFFE8EEF7, 0xFFDDE7F0, 0xFFF2F2F2, 0xFFD6E4F5, 0xFFC9D9EE};
    static const QRgb skins[] = {0xFFF1C9A5, 0xFFE0AC85, 0xFFD79E76, 0xFFF5D0B0};
    static const QRgb hairs[] = {0xFF1E1A18, 0xFF2B2420, 0xFF3A302A, 0xFF6E6A68};
    static const QRgb clothes[] = {0xFF1F2A44, 0xFF2E3B55, 0xFF3C3C3C, 0xFF203040, 0xFF4A4F5A};

    QImage image(Width, Height, QImage::Format_RGB32);
    image.fill(backgrounds[rng.between(0, 4)]);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const int headW = rng.between(50, 60), headH = rng.between(62, 72);
    const int cx = Width / 2 + rng.between(-4, 4), top = rng.between(22, 32);
    p.setBrush(QColor(clothes[rng.between(0, 4)]));
    // The ellipse starts at 98 or lower and is 110 high, so the image's edge at 160 cuts it and
    // leaves only shoulders.
    p.drawEllipse(QRect(cx - 62, top + headH + 14, 124, 110));
    p.setBrush(QColor(skins[rng.between(0, 3)]));
    p.drawRect(QRect(cx - 11, top + headH - 10, 22, 30));
    p.drawEllipse(QRect(cx - headW / 2, top, headW, headH));
    p.setBrush(QColor(hairs[rng.between(0, 3)]));
    // Angles count in sixteenths of a degree: this fills the upper half, ending above the eyes.
    p.drawChord(QRect(cx - headW / 2 - 2, top - 6, headW + 4, headH / 2 + 18), 0, 180 * 16);
    p.setBrush(QColor(0xFF2A2A2A));
    p.drawEllipse(QPoint(cx - headW / 5, top + headH / 2), 3, 2);
    p.drawEllipse(QPoint(cx + headW / 5, top + headH / 2), 3, 2);
    p.end();
    return image;
}

QByteArray PortraitPhoto::encode(const QImage &image, const char *format, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    if (!writer.write(image))
        return QByteArray();
    return bytes;
}

QByteArray PortraitPhoto::jpeg(Rng &rng) { return encode(picture(rng), "jpeg", 85); }

QByteArray PortraitPhoto::largeJpeg(Rng &rng)
{
    QImage image =
        picture(rng).scaled(Width * LargeScale, Height * LargeScale, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    // One draw gives the grain of eight pixels.
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        quint64 grain = 0;
        for (int x = 0; x < image.width(); ++x) {
            if (x % 8 == 0)
                grain = rng.next();
            // Five bits give -16 to 15, added alike to all three channels, so the grain is grey.
            const int d = int(grain & 0x1F) - 16;
            grain >>= 8;
            const QRgb c = line[x];
            line[x] = qRgb(std::clamp(qRed(c) + d, 0, 255), std::clamp(qGreen(c) + d, 0, 255),
                           std::clamp(qBlue(c) + d, 0, 255));
        }
    }
    return encode(image, "jpeg", 95);
}

QByteArray PortraitPhoto::png(Rng &rng) { return encode(picture(rng), "png", -1); }

} // namespace gendb
