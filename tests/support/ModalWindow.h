#pragma once
// Driving a real modal box or dialog from inside its event loop.

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>

// Calls act with the next modal window once its event loop runs and, when given,
// `ready` holds for it (a window is modal before it is active). Fails the test if
// none appears or it never gets ready, and closes the window if act leaves it open,
// so that a broken test never hangs the run.
inline void whenModalShown(std::function<void(QWidget *)> act, std::function<bool(QWidget *)> ready = {})
{
    auto *poll = new QTimer;
    poll->setInterval(10);
    const QDeadlineTimer deadline(5000);
    const auto close = [](QWidget *w) {
        if (auto *d = qobject_cast<QDialog *>(w))
            d->reject();
        else
            w->close();
    };
    QObject::connect(poll, &QTimer::timeout, [poll, deadline, close, act = std::move(act), ready = std::move(ready)] {
        QWidget *w = QApplication::activeModalWidget();
        const bool isReady = w && (!ready || ready(w));
        if (!isReady && !deadline.hasExpired())
            return;
        poll->stop();
        poll->deleteLater();
        if (!w) {
            ADD_FAILURE() << "no modal window appeared";
            return;
        }
        if (!isReady) {
            ADD_FAILURE() << "the modal window never got ready: " << w->windowTitle().toStdString();
            close(w);
            return;
        }
        act(w);
        QTimer::singleShot(2000, w, [w, close] {
            if (!w->isVisible())
                return;
            ADD_FAILURE() << "the modal window was left open: " << w->windowTitle().toStdString();
            close(w);
        });
    });
    poll->start();
}
