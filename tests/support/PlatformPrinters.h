#pragma once
// How GoogleTest prints the platform's requests and answers, so that a failed
// assertion shows the whole box or dialog, not a dump of bytes. gtest finds
// these by argument-dependent lookup; any test comparing these types must see
// this header (ScriptedMessages.h and ScriptedFileDialogs.h include it).

#include "platform/FileDialog.h"
#include "platform/MessageBox.h"

#include <ostream>

namespace platform {

void PrintTo(Buttons buttons, std::ostream *os);
void PrintTo(Icon icon, std::ostream *os);
void PrintTo(Answer answer, std::ostream *os);
void PrintTo(const MessageRequest &request, std::ostream *os);
void PrintTo(FileDialogKind kind, std::ostream *os);
void PrintTo(const FileDialogRequest &request, std::ostream *os);

} // namespace platform
