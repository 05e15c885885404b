#pragma once
// The one place that knows every subsystem: installs the factory of each feature
// window that is part of the program into the main window's table.

#include <QString>

namespace quendal {

struct AppState;
class WindowFactories;

void installFeatureWindows(WindowFactories &windows);

// The services one subsystem offers another through a hook (the browser's list export),
// and the component settings kept in the program folder (Tabulor's "Tabulor.ini").
void installSharedServices(const QString &programDir);

// What start-up settles of an interrupted run: the photos of a package merge.
void installStartupRepairs(AppState &state);

} // namespace quendal
