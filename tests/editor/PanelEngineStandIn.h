#pragma once
// A plain stand-in for the panel engine, built into the editor's tests and the
// try-out program only while the engine itself is not in the tree: each value
// field of a spec becomes a line edit, the grid loads the set's first record.
// Tests use the switch below to make the focused field's leave-check refuse.

namespace standin {

// When set, validateFocusedField refuses (as a field whose check failed).
inline bool refuseLeaveCheck = false;
// How many leave-checks ran.
inline int leaveChecks = 0;

} // namespace standin
