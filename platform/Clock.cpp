/*
 * Gives the system time unless a valid fixed time is set; today() follows now().
 */
#include "platform/Clock.h"

namespace platform {

namespace {
QDateTime g_fixed;
}

QDateTime Clock::now() { return g_fixed.isValid() ? g_fixed : QDateTime::currentDateTime(); }
QDate Clock::today() { return now().date(); }
void Clock::set(const QDateTime &fixed) { g_fixed = fixed; }
void Clock::reset() { g_fixed = QDateTime(); }

} // namespace platform
