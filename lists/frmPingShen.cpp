/*
 * Fixes the mode of ReviewTableWindow to Comprehensive and adds nothing else.
 */
#include "lists/frmPingShen.h"

namespace quendal {

frmPingShen::frmPingShen(AppState &state, QWidget *parent) : ReviewTableWindow(state, Mode::Comprehensive, parent) {}

} // namespace quendal
