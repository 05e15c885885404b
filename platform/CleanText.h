#pragma once
// Text the database and the data packages can carry. A data package is XML 1.0,
// which has no way to write most control characters, U+FFFE, U+FFFF or a lone
// surrogate, so one such character in any stored text makes the unit's whole export
// fail. SQLite's UTF-16 binding reads a leading U+FEFF or U+FFFE as a byte-order
// mark: the first is lost, the second turns the rest of the text into other
// characters. Every input of the program and every write of typed text therefore
// keeps such characters out, by the one rule below.

#include "platform/PlatformExport.h"

#include <QString>

class QWidget;

namespace platform {

// True for a UTF-16 code unit no stored text may hold: the C0 controls but TAB, LF
// and CR, DEL and the C1 controls (U+007F to U+009F, which no keyboard types and no
// field shows), U+FFFE and U+FFFF. Surrogates are judged in pairs by cleanText.
PLATFORM_EXPORT bool isUnsafeTextChar(QChar c);

// The text without those characters, without unpaired surrogates and without
// byte-order marks (U+FEFF) at its start. Everything else is kept as it is.
PLATFORM_EXPORT QString cleanText(const QString &text);

// Keeps an input clean: whatever is typed, pasted, dropped, composed or set into it
// loses the characters above at once, and the caret stays after the text it
// followed. Takes a QLineEdit, a QPlainTextEdit, a QTextEdit or an editable QComboBox
// (made editable before this call); any other widget is left alone.
PLATFORM_EXPORT void installTextCleaner(QWidget *input);

// The text as a one-line cell of a list or grid shows it: each run of line
// breaks (of any convention a stored text may carry: "\r\n" as well as "\n",
// "\r", vertical tab, form feed or a Unicode separator) becomes one blank.
PLATFORM_EXPORT QString oneLine(const QString &text);

// The text as a tooltip shows its lines: each line end as one line feed.
PLATFORM_EXPORT QString withLineFeeds(const QString &text);

} // namespace platform
