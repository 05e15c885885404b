#pragma once
// Gives the activation back to the window that was active when a modal box or
// dialog was opened over it. Closing and destroying the box leaves no active
// window of ours unless the window manager steps in (and without one nothing
// does): the window would then get no focus events, so its fields' leave-checks
// and help texts would stop while the keyboard still types into it.

#include <QPointer>
#include <QWidget>

namespace platform {

class ActivationReturn {
public:
    ActivationReturn();
    ~ActivationReturn();
    ActivationReturn(const ActivationReturn &) = delete;
    ActivationReturn &operator=(const ActivationReturn &) = delete;

private:
    QPointer<QWidget> m_window;
};

} // namespace platform
