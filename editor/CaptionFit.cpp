#include "editor/CaptionFit.h"

#include <QFontMetrics>
#include <QLabel>

namespace dossora {

namespace {

constexpr int kUnbounded = 1 << 20;

// The width from the label's left edge to the first control on its right that
// shares its row, or to its container's edge.
int roomOnTheRight(const QLabel &label, const QRect &row)
{
    const QWidget *parent = label.parentWidget();
    int right = parent ? parent->width() : row.x() + row.width();
    if (!parent)
        return right - row.x();
    for (const QObject *o : parent->children()) {
        const auto *w = qobject_cast<const QWidget *>(o);
        if (!w || w == &label || w->isWindow())
            continue;
        // A control hidden on purpose takes no room.
        if (w->testAttribute(Qt::WA_WState_ExplicitShowHide) && w->isHidden())
            continue;
        const QRect g = w->geometry();
        const bool sameRow = g.top() <= row.bottom() && g.bottom() >= row.top();
        if (sameRow && g.x() > row.x())
            right = qMin(right, g.x());
    }
    return qMax(right - row.x(), 0);
}

// The rect with the height given, about the same middle, not above the top.
QRect tallerAboutMiddle(const QRect &r, int height)
{
    if (height <= r.height())
        return r;
    const int top = qMax(0, r.y() - (height - r.height()) / 2);
    return QRect(r.x(), top, r.width(), height);
}

} // namespace

void fitCaption(QLabel &label, const QRect &design)
{
    const QString text = label.text();
    if (text.isEmpty()) {
        label.setGeometry(design);
        return;
    }
    const QFontMetrics metrics(label.font());
    const int align = int(label.alignment());
    const QSize oneLine = metrics.boundingRect(QRect(0, 0, kUnbounded, kUnbounded), align, text).size();
    // Glyphs from a fallback font (Chinese in a Latin font) make a line taller than the font says.
    const int line =
        qMax(metrics.height(),
             metrics.boundingRect(QRect(0, 0, kUnbounded, kUnbounded), align, text.section(u'\n', 0, 0)).height());
    const bool severalLines = design.height() * 2 >= line * 3;
    QRect r = design;
    if (!severalLines) {
        const QRect row = tallerAboutMiddle(design, oneLine.height());
        const int room = qMax(design.width(), roomOnTheRight(label, row));
        if (oneLine.width() <= room) {
            label.setWordWrap(false);
            r = row;
            r.setWidth(qMax(design.width(), oneLine.width()));
            label.setGeometry(r);
            return;
        }
        r.setWidth(room);
    }
    label.setWordWrap(true);
    const int height =
        metrics.boundingRect(QRect(0, 0, r.width(), kUnbounded), align | Qt::TextWordWrap, text).height();
    if (severalLines)
        r.setHeight(qMax(design.height(), height));
    else
        r = tallerAboutMiddle(r, height);
    label.setGeometry(r);
}

} // namespace dossora
