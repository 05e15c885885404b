/*
 * Defines the interface's virtual destructor out of line, in a single translation unit.
 */
#include "editor/EditorHost.h"

namespace dossora {

EditorHost::~EditorHost() = default;

} // namespace dossora
