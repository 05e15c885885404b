#pragma once
// Tells a window when the workspace activates the sub-window that holds it: only
// that counts as its activation, not the focus coming back after a message box or
// a dialog closed over it. The workspace takes a window into its sub-window before
// showing it, so the helper follows the window's parent as it changes.

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <functional>

class QMdiSubWindow;
class QWidget;

namespace quendal {

class SubWindowActivation : public QObject {
public:
    // Lives as long as the window (it is the window's child).
    SubWindowActivation(QWidget *window, std::function<void()> onActivated);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow();

    QWidget *m_window;
    std::function<void()> m_onActivated;
    QPointer<QMdiSubWindow> m_subWindow;
    QMetaObject::Connection m_activation;
};

} // namespace quendal
