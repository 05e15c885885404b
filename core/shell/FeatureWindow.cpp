/*
 * Defines the destructor of the feature windows' interface out of line.
 */
#include "core/shell/FeatureWindow.h"

namespace quendal {

FeatureWindow::~FeatureWindow() = default;

} // namespace quendal
