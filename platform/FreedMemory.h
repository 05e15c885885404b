#pragma once
// Handing memory the program has freed back to the system. After a large step
// (a long list filled, its query's buffers gone) the C library keeps the freed
// pages for later allocations; a long-running program that is then idle gives
// them back.

#include "platform/PlatformExport.h"

namespace platform {

// Gives the pages of freed heap memory back to the system where the C library
// can; does nothing where it cannot. What is still allocated stays as it is.
PLATFORM_EXPORT void releaseFreedMemory();

} // namespace platform
