/*
 * Paints a gold ring around a red five-pointed star, and builds an icon by painting it afresh at
 * seven sizes instead of scaling one picture.
 */
#include "core/shell/Emblem.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>

namespace quendal {

void drawEmblem(QPainter &p, const QPointF &centre, qreal radius, qreal ringWidth)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xc8, 0x96, 0x20), ringWidth));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, radius, radius);
    QPainterPath star;
    for (int i = 0; i < 10; ++i) {
        // Even points lie at 0.8 of the radius and odd ones at 0.35; point 0, at minus 90 degrees,
        // is the star's upper tip.
        const qreal r = (i % 2) ? radius * 0.35 : radius * 0.8;
        const qreal a = -M_PI / 2 + i * M_PI / 5;
        const QPointF pt(centre.x() + r * std::cos(a), centre.y() + r * std::sin(a));
        if (i == 0)
            star.moveTo(pt);
        else
            star.lineTo(pt);
    }
    star.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xd3, 0x2f, 0x2f));
    p.drawPath(star);
    p.restore();
}

QIcon emblemIcon()
{
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        // A ring that stays visible at 16 pixels without swallowing the star at 256.
        const qreal ring = qMax(1.0, size / 20.0);
        // Half the ring's width falls outside the radius, so at 256 pixels it ends 6.4 pixels
        // inside the edge.
        drawEmblem(p, QPointF(size / 2.0, size / 2.0), size / 2.0 - ring, ring);
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace quendal
