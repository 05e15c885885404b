#pragma once
// Yielding to the window system during long loops, and timed waits that keep
// processing events. Tests make the waits instant.

#include "platform/PlatformExport.h"

namespace platform {

PLATFORM_EXPORT void processEvents();
// Waits ms milliseconds while still processing window events (instant in tests).
PLATFORM_EXPORT void waitProcessingEvents(int ms);
PLATFORM_EXPORT void setInstantWaits(bool instant);
// Milliseconds the instant waits were asked for since the last reset (tests read it).
PLATFORM_EXPORT long long requestedWaitMs();
PLATFORM_EXPORT void resetRequestedWaits();

} // namespace platform
