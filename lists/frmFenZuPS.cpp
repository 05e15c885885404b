/*
 * Opens the shared review table window in its group mode.
 */
#include "lists/frmFenZuPS.h"

namespace quendal {

frmFenZuPS::frmFenZuPS(AppState &state, QWidget *parent) : ReviewTableWindow(state, Mode::Group, parent) {}

} // namespace quendal
