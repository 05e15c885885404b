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
    // Expects a box whose text contains `text`, shown for real and closed by `key` sent to the widget that
    // has the focus once its modal loop runs, as a user closes it; its answer is what the real box gives.
    ScriptedMessages &expectClosedBy(const QString &text, Qt::Key key);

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
        Qt::Key key = Qt::Key_unknown; // a real box closed by this key
    };
    platform::Answer showReal(const platform::MessageRequest &request, Qt::Key key);

    QList<Step> m_script;
    qsizetype m_next = 0;
    QList<platform::MessageRequest> m_shown;
    platform::MessageService *m_previous = nullptr;
};
