#pragma once
// Access keys as a Windows-trained clerk presses them. A button whose caption
// marks a letter ("保存(&S)", a tool button's icon text included) is pressed by
// Alt and that letter at once, as a click; a disabled one does nothing. The
// buttons of the window, or workspace child window, that holds the focus come
// first: neither the main window's menu bar nor the buttons of another child
// window take the key from them, and a key that only another child window's
// button claims does nothing. An Alt key that nothing claims (a menu bar's own
// letters stay Qt's) types nothing into any field, list or drop-down: line edits
// would otherwise insert the letter.

#include "platform/PlatformExport.h"

#include <QString>

namespace platform {

// Installs the one filter on the running application, for every window of the
// process, the components' windows included. A second call does nothing.
PLATFORM_EXPORT void installAccessKeys();

// The key code that a caption's access key is pressed with (Qt::Key_S for
// "保存(&S)"; "&&" is a plain ampersand), or 0 when the caption marks none.
PLATFORM_EXPORT int accessKeyOf(const QString &caption);

} // namespace platform
