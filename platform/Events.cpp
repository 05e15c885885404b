/*
 * Processes pending events once, or repeatedly until a deadline; a process-wide switch turns timed
 * waits into one pass plus a running total.
 */
#include "platform/Events.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace platform {

namespace {
bool g_instant = false;
long long g_requested = 0;
} // namespace

void processEvents() { QCoreApplication::processEvents(); }

void waitProcessingEvents(int ms)
{
    if (g_instant) {
        g_requested += ms;
        QCoreApplication::processEvents();
        return;
    }
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        // The limit of 50 ms bounds a busy pass; the sleep keeps an idle wait from spinning.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
}

void setInstantWaits(bool instant) { g_instant = instant; }
long long requestedWaitMs() { return g_requested; }
void resetRequestedWaits() { g_requested = 0; }

} // namespace platform
