#pragma once
// The program's emblem, a ring around a star, as the splash window and the
// about box show it and every window carries it as its icon.

#include <QIcon>
#include <QPointF>

class QPainter;

namespace quendal {

void drawEmblem(QPainter &p, const QPointF &centre, qreal radius, qreal ringWidth);

// The emblem as an icon, painted at the sizes title bars, task bars and
// window switchers ask for.
QIcon emblemIcon();

} // namespace quendal
