#pragma once
// A caught failure shown to the user: its text, in an OK box under the caller's
// title and icon. Every window and component shows failures through here, so
// one failure reads the same wherever it is caught. A database or archive
// library speaks English; the clerk reads a Chinese sentence, and the library's
// own words go into the box's details.

#include "platform/MessageBox.h"
#include "platform/PlatformExport.h"

#include <QString>

#include <exception>

namespace platform {

// What a box says about a failure and what it keeps behind its details button.
struct FailureMessage {
    QString text;
    QString details; // the library's own words; empty when the text is the program's

    bool operator==(const FailureMessage &) const = default;
};

// A text as the clerk reads it. A text naming a common cause a library reports
// (disk full, read-only file or folder, damaged file, file in use) becomes a
// Chinese sentence with the text as details. Any other text of a library
// (fromLibrary) goes into the details under generalSentence; the program's own
// texts stay as they are.
PLATFORM_EXPORT FailureMessage libraryFailureMessage(const QString &text, bool fromLibrary = false,
                                                     const QString &generalSentence = QString());

// The message for a caught failure: a database error's own message, else what()
// read as UTF-8 (a failure that carries a QString builds what() from it), put in
// the clerk's words by libraryFailureMessage. A driver's text that names no known
// cause comes under a general sentence about the database.
PLATFORM_EXPORT FailureMessage failureMessage(const std::exception &e);
// failureMessage(e).text, for callers that compose a box of their own.
PLATFORM_EXPORT QString failureText(const std::exception &e);
// failureMessage(e) on one line, for details that name the failure among other
// facts: the sentence, then the library's words in parentheses when there are any.
PLATFORM_EXPORT QString failureReason(const std::exception &e);

// Shows failureMessage(e) in an OK box. An empty title stands for the application
// title; details, when given, are shown on demand behind the box's own button,
// after the library's words when there are any.
PLATFORM_EXPORT Answer showFailure(const std::exception &e, const QString &title = QString(),
                                   Icon icon = Icon::Critical, const QString &details = QString());
// The same under a sentence of the caller's: the box says lead, then the failure's
// text ("更新照片出错！原因是：" and why); the library's words stay in the details.
PLATFORM_EXPORT Answer showFailureAfter(const QString &lead, const std::exception &e, const QString &title, Icon icon,
                                        const QString &details = QString());

} // namespace platform
