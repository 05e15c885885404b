/*
 * Runs a callback when the workspace activates the sub-window around a given window. An event
 * filter notices parent changes, and each change moves the single signal connection to the new
 * sub-window's workspace.
 */
#include "core/common/SubWindowActivation.h"

#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>

namespace quendal {

SubWindowActivation::SubWindowActivation(QWidget *window, std::function<void()> onActivated)
    : QObject(window), m_window(window), m_onActivated(std::move(onActivated))
{
    window->installEventFilter(this);
    // The window may already sit in a sub-window, for which no parent change would arrive.
    follow();
}

bool SubWindowActivation::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::ParentChange)
        follow();
    return QObject::eventFilter(watched, event);
}

void SubWindowActivation::follow()
{
    auto *sub = qobject_cast<QMdiSubWindow *>(m_window->parentWidget());
    if (sub == m_subWindow)
        return;
    // Dropped before connecting again, so an earlier workspace can no longer trigger the callback.
    disconnect(m_activation);
    m_subWindow = sub;
    if (!sub || !sub->mdiArea())
        return;
    m_activation = connect(sub->mdiArea(), &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *activated) {
        // The workspace signals every activation, with null when none is active, so others are
        // filtered out here.
        if (activated && activated == m_subWindow && m_onActivated)
            m_onActivated();
    });
}

} // namespace quendal
