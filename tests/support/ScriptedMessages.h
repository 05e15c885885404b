#pragma once
// Scripted message boxes: a test says which boxes it expects and how each is
// answered; every box shown is recorded. A box nobody expected fails the test.
// Installed for the lifetime of the object.

#include "PlatformPrinters.h"
#include "platform/MessageBox.h"

#include <QList>
#include <QString>

class ScriptedMessages : public platform::MessageService {
public:
    ScriptedMessages();
    ~ScriptedMessages() override;

    // Expects a box whose text contains `text`, answered with `answer`, in order.
    ScriptedMessages &expect(const QString &text, platform::Answer answer = platform::Answer::Ok);
    // Expects a database failure in the clerk's words: the general sentence, with
    // the driver's text (containing `driverText`) behind the details button.
    ScriptedMessages &expectDbFailure(const QString &driverText);

    platform::Answer show(const platform::MessageRequest &request) override;

    const QList<platform::MessageRequest> &shown() const { return m_shown; }
    // The one box shown; fails the test unless exactly one was.
    platform::MessageRequest only() const;
    bool allAnswered() const { return m_next == m_script.size(); }

private:
    struct Step {
        QString text;
        platform::Answer answer;
        QString details;
    };
    QList<Step> m_script;
    qsizetype m_next = 0;
    QList<platform::MessageRequest> m_shown;
    platform::MessageService *m_previous = nullptr;
};
