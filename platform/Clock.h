#pragma once
// The current date and time as the program sees it; tests fix it.

#include "platform/PlatformExport.h"

#include <QDate>
#include <QDateTime>

namespace platform {

class PLATFORM_EXPORT Clock {
public:
    static QDateTime now();
    static QDate today();
    static void set(const QDateTime &fixed); // an invalid value returns to the system clock
    static void reset();
};

} // namespace platform
