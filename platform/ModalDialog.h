#pragma once
// Modal dialogs go through one call, so that tests can drive a dialog through
// its own controls instead of running its event loop.

#include "platform/PlatformExport.h"

#include <functional>

class QDialog;

namespace platform {

// Shows the dialog modally and returns its result (QDialog::exec unless a
// hook is installed).
PLATFORM_EXPORT int showModal(QDialog &dialog);

// A hook gets each dialog in place of its event loop and returns the result.
// An empty hook restores exec. Returns the hook that was installed before.
using ModalHook = std::function<int(QDialog &)>;
PLATFORM_EXPORT ModalHook setModalHook(ModalHook hook);

} // namespace platform
