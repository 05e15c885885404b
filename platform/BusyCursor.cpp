#include "platform/BusyCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace platform {

BusyCursor::BusyCursor()
{
    // Tools without a window system run the same code paths; they have no cursor.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    m_pushed = true;
}

BusyCursor::~BusyCursor()
{
    if (m_pushed)
        QGuiApplication::restoreOverrideCursor();
}

} // namespace platform
