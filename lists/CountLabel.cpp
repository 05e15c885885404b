#include "lists/CountLabel.h"

#include <QMouseEvent>

namespace quendal {

CountLabel::CountLabel(const QString &objectName, const QString &heading, QWidget *parent) : QLabel(parent)
{
    setObjectName(objectName);
    // The number stays the accessible name; the heading says what it counts.
    setAccessibleDescription(heading);
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
    setAlignment(Qt::AlignCenter);
    setMinimumWidth(60);
}

void CountLabel::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
    QLabel::mouseDoubleClickEvent(event);
}

} // namespace quendal
