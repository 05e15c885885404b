/*
 * Turns enum values into their C++ names and requests into one line in braces. The name()
 * overloads give the bare word and the PrintTo() functions put the type in front, so that
 * Buttons::Ok and Answer::Ok stay apart in a message. Both request printers build on the same
 * helpers, with texts in quotes.
 */
#include "PlatformPrinters.h"

namespace platform {

namespace {

const char *name(Buttons b)
{
    // With no default case, a compiler that warns of unhandled enumerators can point to one added
    // later; until it is listed here, it prints as "?".
    switch (b) {
    case Buttons::Ok: return "Ok";
    case Buttons::OkCancel: return "OkCancel";
    case Buttons::YesNo: return "YesNo";
    case Buttons::YesNoCancel: return "YesNoCancel";
    case Buttons::RetryCancel: return "RetryCancel";
    case Buttons::AbortRetryIgnore: return "AbortRetryIgnore";
    }
    return "?";
}

const char *name(Icon i)
{
    switch (i) {
    case Icon::None: return "None";
    case Icon::Information: return "Information";
    case Icon::Critical: return "Critical";
    case Icon::Exclamation: return "Exclamation";
    case Icon::Question: return "Question";
    }
    return "?";
}

const char *name(Answer a)
{
    switch (a) {
    case Answer::Ok: return "Ok";
    case Answer::Cancel: return "Cancel";
    case Answer::Yes: return "Yes";
    case Answer::No: return "No";
    case Answer::Retry: return "Retry";
    case Answer::Abort: return "Abort";
    case Answer::Ignore: return "Ignore";
    }
    return "?";
}

const char *name(FileDialogKind k)
{
    switch (k) {
    case FileDialogKind::OpenFile: return "OpenFile";
    case FileDialogKind::SaveFile: return "SaveFile";
    case FileDialogKind::Folder: return "Folder";
    case FileDialogKind::Input: return "Input";
    }
    return "?";
}

// Text in quotes, so that an empty or blank-padded value shows.
std::ostream &quoted(std::ostream &os, const QString &s) { return os << '"' << s.toStdString() << '"'; }

} // namespace

void PrintTo(Buttons buttons, std::ostream *os) { *os << "Buttons::" << name(buttons); }
void PrintTo(Icon icon, std::ostream *os) { *os << "Icon::" << name(icon); }
void PrintTo(Answer answer, std::ostream *os) { *os << "Answer::" << name(answer); }
void PrintTo(FileDialogKind kind, std::ostream *os) { *os << "FileDialogKind::" << name(kind); }

// A request with the text Save?, YesNo and Question begins {text "Save?", Buttons::YesNo,
// Icon::Question. Details appear just when there are some, so a line without them means they were
// empty.
void PrintTo(const MessageRequest &r, std::ostream *os)
{
    *os << "{text ";
    // quoted() returns the stream it wrote to, so the chain goes on behind each text.
    quoted(*os, r.text) << ", Buttons::" << name(r.buttons) << ", Icon::" << name(r.icon) << ", title ";
    quoted(*os, r.title) << ", default button " << r.defaultButton;
    if (!r.details.isEmpty())
        quoted(*os << ", details ", r.details);
    *os << '}';
}

void PrintTo(const FileDialogRequest &r, std::ostream *os)
{
    *os << "{FileDialogKind::" << name(r.kind) << ", title ";
    // An empty folder, filter or prompt still prints, as "", unlike the details of a message.
    quoted(*os, r.title) << ", folder ";
    quoted(*os, r.folder) << ", filter ";
    quoted(*os, r.filter) << ", default ";
    quoted(*os, r.defaultText) << ", prompt ";
    quoted(*os, r.prompt) << '}';
}

} // namespace platform
