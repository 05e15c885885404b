#include "platform/AccessKeys.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>

namespace platform {

namespace {

// Alt with the key, Shift or not (Windows presses an access key with either).
bool isAltKey(const QKeyEvent &key)
{
    const Qt::KeyboardModifiers others = key.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    return others == Qt::AltModifier;
}

bool typesText(const QKeyEvent &key)
{
    const QString text = key.text();
    return !text.isEmpty() && text.front().isPrint();
}

// What an access key is looked for in: the workspace child window around the
// widget, or else its window.
QWidget *scopeOf(QWidget *widget)
{
    for (QWidget *w = widget; w; w = w->parentWidget())
        if (w->isWindow() || qobject_cast<QMdiSubWindow *>(w))
            return w;
    return nullptr;
}

// A menu open, or the menu bar walked with the keyboard, reads its own letters.
bool readsItsOwnLetters(QWidget *widget)
{
    return widget->window()->windowType() == Qt::Popup || qobject_cast<QMenuBar *>(widget);
}

struct Claim {
    QAbstractButton *button = nullptr; // the one pressed: the first enabled, else the first
    bool claimed() const { return button; }
};

// The visible buttons of `window` that claim `key`, in `scope` or outside it.
Claim buttonClaim(QWidget *scope, int key, bool inScope)
{
    Claim claim;
    QWidget *window = scope->window();
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>()) {
        if (b->window() != window || !b->isVisible() || accessKeyOf(b->text()) != key)
            continue;
        if ((scopeOf(b) == scope) != inScope)
            continue;
        if (!claim.button || (!claim.button->isEnabled() && b->isEnabled()))
            claim.button = b;
    }
    return claim;
}

bool menuBarClaims(QWidget *window, int key)
{
    for (QMenuBar *bar : window->findChildren<QMenuBar *>()) {
        if (bar->window() != window || !bar->isVisible())
            continue;
        for (QAction *a : bar->actions())
            if (a->isVisible() && a->isEnabled() && accessKeyOf(a->text()) == key)
                return true;
    }
    return false;
}

class AccessKeyFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress)
            return false;
        auto *widget = qobject_cast<QWidget *>(watched);
        auto *key = static_cast<QKeyEvent *>(event);
        if (!widget || !isAltKey(*key) || readsItsOwnLetters(widget))
            return false;
        QWidget *scope = scopeOf(widget);
        const Claim own = buttonClaim(scope, key->key(), true);
        if (type == QEvent::ShortcutOverride) {
            // Taking the override keeps the key from Qt's shortcuts: it comes back as a key press.
            if (own.claimed() || (!menuBarClaims(scope->window(), key->key()) &&
                                  buttonClaim(scope, key->key(), false).claimed())) {
                event->accept();
                return true;
            }
            return false;
        }
        if (own.claimed()) {
            // A held key presses once.
            if (!key->isAutoRepeat() && own.button->isEnabled())
                own.button->click();
            return true;
        }
        // Nothing took the key: no field gets its letter.
        return typesText(*key);
    }
};

QPointer<AccessKeyFilter> &installed()
{
    static QPointer<AccessKeyFilter> filter;
    return filter;
}

} // namespace

int accessKeyOf(const QString &caption)
{
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption.at(i) != u'&')
            continue;
        const QChar c = caption.at(i + 1);
        if (c == u'&') {
            ++i;
            continue;
        }
        return c.toUpper().unicode();
    }
    return 0;
}

void installAccessKeys()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || installed())
        return;
    installed() = new AccessKeyFilter(app);
    app->installEventFilter(installed());
}

} // namespace platform
