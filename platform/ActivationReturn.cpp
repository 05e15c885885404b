#include "platform/ActivationReturn.h"

#include <QApplication>

namespace platform {

ActivationReturn::ActivationReturn() : m_window(QApplication::activeWindow()) {}

ActivationReturn::~ActivationReturn()
{
    if (!m_window || !m_window->isVisible() || QApplication::activeWindow() == m_window)
        return;
    // Another box still open over it keeps the activation.
    if (QWidget *modal = QApplication::activeModalWidget(); modal && modal != m_window)
        return;
    // Ours at once, so that the next key or click already finds the focus where it was, and
    // the window system's too. The window's own focus widget gets the focus back with it.
    QApplication::setActiveWindow(m_window);
    m_window->activateWindow();
}

} // namespace platform
