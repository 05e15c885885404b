/*
 * Switches controls on and off, turns Enter into Tab and centres windows. The key event overload
 * reduces the event to a character code and hands it to the code overload, which queues the Tab.
 * Window placement is worked out in twips by a function that touches no widget; CenterForm
 * measures in pixels, converts both ways and moves the window.
 */
#include "core/common/PublicProcess.h"

#include "core/common/Twips.h"
#include "core/common/cError.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace quendal {

void SetCtlsEnabled(std::initializer_list<std::pair<QObject *, bool>> controls)
{
    // The list is worked through in order, so controls before a missing one have already been
    // changed when the error is thrown.
    for (const auto &[control, enabled] : controls) {
        if (auto *widget = qobject_cast<QWidget *>(control))
            widget->setEnabled(enabled);
        else if (auto *action = qobject_cast<QAction *>(control))
            action->setEnabled(enabled);
        else
            throw RunError(ErrObjectNotSet);
    }
}

void EnterToTab(int &keyAscii)
{
    if (keyAscii != 13)
        return;
    keyAscii = 0;
    // Queued like a typed key: it reaches whatever has the focus once the
    // Enter's own handling is over.
    QMetaObject::invokeMethod(
        qApp,
        [] {
            // Looked up when the queued call runs, not when Enter was typed, as the focus may have
            // moved or gone by then.
            QWidget *target = QApplication::focusWidget();
            if (!target)
                return;
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
            QCoreApplication::sendEvent(target, &press);
            // The press normally moves the focus, so the release goes to the widget that holds it
            // now, as with a real keyboard.
            if (QWidget *now = QApplication::focusWidget())
                QCoreApplication::sendEvent(now, &release);
        },
        Qt::QueuedConnection);
}

bool EnterToTab(const QKeyEvent *event)
{
    const QString text = event->text();
    // Enter arrives as the single character 13; an empty or longer text counts as 0 and is left
    // alone.
    int keyAscii = text.size() == 1 ? text[0].unicode() : 0;
    if (keyAscii != 13)
        return false;
    EnterToTab(keyAscii);
    return true;
}

QPoint centerFormPosition(const QSizeF &screenTwips, const QSizeF &windowTwips, bool raise)
{
    // nearbyint rounds halves to even under the default rounding mode; the
    // integer division then drops the remainder toward zero.
    const long left = std::lround(std::nearbyint(screenTwips.width() - windowTwips.width())) / 2;
    // For a screen 15360 high and a window of 6000, (15360 - 6000 - 1200) / 2 gives 4080, which is
    // 600 above the middle at 4680. A window larger than the screen can give a negative position.
    const long top = raise ? std::lround(std::nearbyint(screenTwips.height() - windowTwips.height() - 1200)) / 2 : 0;
    return QPoint(int(left), int(top));
}

void CenterForm(QWidget *window, bool raise)
{
    QWidget *target = window;
    if (auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget()))
        target = sub;
    const QScreen *screen = target->screen() ? target->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    // The frame is counted only for a visible top-level window; otherwise the plain widget size is
    // used.
    const QSize outer = target->isWindow() && target->isVisible() ? target->frameGeometry().size() : target->size();
    const QPoint twips = centerFormPosition(QSizeF(pixelsToTwips(area.width()), pixelsToTwips(area.height())),
                                            QSizeF(pixelsToTwips(outer.width()), pixelsToTwips(outer.height())), raise);
    QPoint pos(twipsToPixels(twips.x()), twipsToPixels(twips.y()));
    // Top-level windows move in desktop coordinates, so the screen's own origin is added; a
    // child's position is relative to its parent.
    if (target->isWindow())
        pos += area.topLeft();
    target->move(pos);
}

} // namespace quendal
