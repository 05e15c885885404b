#pragma once
// Helpers for the platform's own tests: catching the failures a double reports,
// and driving a real modal box or dialog from inside its event loop.

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// Runs f and returns the messages of the failures it reported; they do not fail
// the running test. For checks that a double fails a test, where the statement
// needs the test's own variables (EXPECT_NONFATAL_FAILURE allows none).
inline std::vector<std::string> failuresOf(const std::function<void()> &f)
{
    testing::TestPartResultArray results;
    {
        testing::ScopedFakeTestPartResultReporter reporter(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        f();
    }
    std::vector<std::string> messages;
    for (int i = 0; i < results.size(); ++i)
        messages.push_back(results.GetTestPartResult(i).message());
    return messages;
}

// Calls act with the next modal window once its event loop runs. Fails the test
// if none appears, and closes the window if act leaves it open, so that a broken
// test never hangs the run.
inline void whenModalShown(std::function<void(QWidget *)> act)
{
    auto *poll = new QTimer;
    poll->setInterval(10);
    const QDeadlineTimer deadline(5000);
    QObject::connect(poll, &QTimer::timeout, [poll, deadline, act = std::move(act)] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w && !deadline.hasExpired())
            return;
        poll->stop();
        poll->deleteLater();
        if (!w) {
            ADD_FAILURE() << "no modal window appeared";
            return;
        }
        act(w);
        QTimer::singleShot(2000, w, [w] {
            if (!w->isVisible())
                return;
            ADD_FAILURE() << "the modal window was left open: " << w->windowTitle().toStdString();
            if (auto *d = qobject_cast<QDialog *>(w))
                d->reject();
            else
                w->close();
        });
    });
    poll->start();
}
