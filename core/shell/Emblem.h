#pragma once
// The program's emblem, a ring around a star, as the splash window and the
// about box show it.

#include <QPointF>

class QPainter;

namespace quendal {

void drawEmblem(QPainter &p, const QPointF &centre, qreal radius, qreal ringWidth);

} // namespace quendal
