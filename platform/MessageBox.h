#pragma once
// One call per message box: text, buttons, icon and title exactly as given.
// Every box goes through the current MessageService, which tests replace to
// script the answers and to read what was shown.

#include "platform/PlatformExport.h"

#include <QString>

namespace platform {

enum class Icon { None, Information, Critical, Exclamation, Question };
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class Answer { Ok, Cancel, Yes, No, Retry, Abort, Ignore };

struct MessageRequest {
    QString text;
    Buttons buttons = Buttons::Ok;
    Icon icon = Icon::None;
    QString title;         // already resolved: never empty when a service sees it
    int defaultButton = 1; // 1-based position of the default button
    QString details;       // the reason behind the text, shown only on demand; empty: none

    bool operator==(const MessageRequest &) const = default;
};

class PLATFORM_EXPORT MessageService {
public:
    virtual ~MessageService();
    virtual Answer show(const MessageRequest &request) = 0;
};

// Shows a box. An empty title stands for the application title.
PLATFORM_EXPORT Answer msgBox(const QString &text, Buttons buttons = Buttons::Ok, Icon icon = Icon::None,
                              const QString &title = QString(), int defaultButton = 1);
// Shows a box with every field given, details included. An empty title stands
// for the application title.
PLATFORM_EXPORT Answer msgBox(MessageRequest request);

// The answer of a box closed with Escape or its close box: the cancelling
// button of the set (Ok for a lone Ok). The real box and the test doubles
// both answer this, so tests see what the program does.
PLATFORM_EXPORT Answer escapeAnswer(Buttons buttons);

// Installs a service (tests); nullptr restores the real boxes. The caller keeps
// ownership. Returns the service installed before (nullptr: the real boxes).
PLATFORM_EXPORT MessageService *setMessageService(MessageService *service);

// The title a box gets when none is given.
PLATFORM_EXPORT void setApplicationTitle(const QString &title);
PLATFORM_EXPORT QString applicationTitle();

// The platform's alert sound.
PLATFORM_EXPORT void beep();

} // namespace platform
