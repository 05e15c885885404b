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
// (disk full, read-only file or folder, damaged file, file in use, a disk that
// fails) becomes a Chinese sentence with the text as details. Any other text of a
// library (fromLibrary) goes into the details under generalSentence; so do
// words of a library the program framed after a full-width colon ("“A08.xml”无法
// 解压：…"), under the frame. The program's own texts stay as they are.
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
// How much of a failure a box says after the caller's sentence.
enum class FailureShown {
    // The failure's text as failureMessage gives it, right after the sentence.
    Text,
    // For a sentence that stands for any failure of its step ("推荐表输出出错！"): only the
    // clerk's sentence for a common cause the failure names (a full disk), on a line of
    // its own; the failure itself (failureReason) in the details, after the caller's
    // details under "原因：".
    Cause,
};

// The same under a sentence of the caller's: the box says lead, then the failure's
// text ("更新照片出错！原因是：" and why); the library's words stay in the details.
PLATFORM_EXPORT Answer showFailureAfter(const QString &lead, const std::exception &e, const QString &title, Icon icon,
                                        const QString &details = QString(), FailureShown shown = FailureShown::Text);

// The clerk's sentence for a common cause a library names in the text (a full disk,
// a file or folder that cannot be written, a damaged file, a file in use), as
// libraryFailureMessage gives it; empty when the text names none.
PLATFORM_EXPORT QString causeSentence(const QString &text);

// A write that failed, as its message begins: what was not done, in the clerk's
// words ("人员信息没有导入"), and whether the database is as it was before.
struct WriteFailure {
    QString notDone;
    bool nothingChanged = true;
};

// The message for a failed write: what was not done, then why ("人员信息没有导入：
// 磁盘已满。"), then that the database did not change where that is so, then what
// to do about it; the library's words in the details. The failure's text is read
// as failureMessage reads it; a text of the program's own is its message as it is.
PLATFORM_EXPORT FailureMessage writeFailureMessage(const WriteFailure &write, const std::exception &e);
// The same for a failure's text (fromLibrary: the whole text is a library's).
PLATFORM_EXPORT FailureMessage writeFailureMessage(const WriteFailure &write, const QString &text,
                                                   bool fromLibrary = false);

// Shows writeFailureMessage in an OK box, as showFailure shows a failure.
PLATFORM_EXPORT Answer showWriteFailure(const WriteFailure &write, const std::exception &e,
                                        const QString &title = QString(), Icon icon = Icon::Critical,
                                        const QString &details = QString());
PLATFORM_EXPORT Answer showWriteFailure(const WriteFailure &write, const QString &text,
                                        const QString &title = QString(), Icon icon = Icon::Critical,
                                        const QString &details = QString());

// showFailureAfter for a failure's text rather than a caught failure: the lead,
// then the text as libraryFailureMessage gives it; the library's words in the details.
PLATFORM_EXPORT Answer showFailureAfter(const QString &lead, const QString &text, const QString &title,
                                        Icon icon, FailureShown shown = FailureShown::Text);

} // namespace platform
