#pragma once
// The hourglass for long work: shown while the guard lives. Guards nest, since
// each one pushes and pops exactly one override cursor; whatever cursor was
// overridden before comes back when the outermost one goes.

#include "platform/PlatformExport.h"

namespace platform {

class PLATFORM_EXPORT BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;

private:
    bool m_pushed = false;
};

} // namespace platform
