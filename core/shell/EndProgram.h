#pragma once
// Ending the program at once, from anywhere: no window runs its closing code
// and nothing is saved. This works while the main window is still loading,
// before the main event loop runs: the start-up asks ProgramEnded and stops.

namespace quendal {

// Hides every window and leaves every running event loop (a modal dialog's
// too); the program then ends without further window events.
void EndProgram();
// True once EndProgram has been called.
bool ProgramEnded();
// Tests start each case afresh.
void resetProgramEnded();

} // namespace quendal
