#pragma once
// The one place that knows every subsystem: installs the factory of each feature
// window that is part of the program into the main window's table.

namespace quendal {

class WindowFactories;

void installFeatureWindows(WindowFactories &windows);

} // namespace quendal
