#include "ScriptedMessages.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

ScriptedMessages::ScriptedMessages() : m_previous(platform::setMessageService(this)) {}

ScriptedMessages::~ScriptedMessages()
{
    platform::setMessageService(m_previous);
    EXPECT_EQ(m_next, m_script.size()) << "an expected message box was not shown: "
                                       << (m_next < m_script.size() ? m_script[m_next].text.toStdString() : "");
}

ScriptedMessages &ScriptedMessages::expect(const QString &text, platform::Answer answer)
{
    m_script.append({text, answer, QString()});
    return *this;
}

ScriptedMessages &ScriptedMessages::expectDbFailure(const QString &driverText)
{
    m_script.append({QStringLiteral("数据库操作失败。"), platform::Answer::Ok, driverText});
    return *this;
}

ScriptedMessages &ScriptedMessages::expectClosedBy(const QString &text, Qt::Key key)
{
    m_script.append({text, platform::Answer::Ok, QString(), key});
    return *this;
}

platform::Answer ScriptedMessages::show(const platform::MessageRequest &request)
{
    m_shown.append(request);
    if (m_next < m_script.size() && request.text.contains(m_script[m_next].text) &&
        request.details.contains(m_script[m_next].details)) {
        const Step &step = m_script[m_next++];
        return step.key == Qt::Key_unknown ? step.answer : showReal(request, step.key);
    }
    ADD_FAILURE() << "unexpected message box: " << testing::PrintToString(request);
    return platform::escapeAnswer(request.buttons);
}

platform::MessageRequest ScriptedMessages::only() const
{
    EXPECT_EQ(m_shown.size(), 1);
    return m_shown.isEmpty() ? platform::MessageRequest{} : m_shown.first();
}

platform::Answer ScriptedMessages::showReal(const platform::MessageRequest &request, Qt::Key key)
{
    // Waits for the box's own loop, then presses the key where the keyboard is; a box
    // the key leaves open is closed after a while so that a broken test cannot hang.
    auto *poll = new QTimer;
    poll->setInterval(10);
    const QDeadlineTimer deadline(5000);
    QObject::connect(poll, &QTimer::timeout, [poll, deadline, key] {
        QPointer<QMessageBox> box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // The box is modal before it is active: wait until the keyboard has reached it.
        QWidget *focus = QApplication::focusWidget();
        const bool hasKeyboard = box && focus && focus->window() == box;
        if (!hasKeyboard && !deadline.hasExpired())
            return;
        poll->stop();
        poll->deleteLater();
        if (!box) {
            ADD_FAILURE() << "no message box appeared";
            return;
        }
        if (!hasKeyboard) {
            ADD_FAILURE() << "the message box does not have the keyboard";
            box->reject();
            return;
        }
        QTest::keyClick(focus, key);
        QTimer::singleShot(2000, box, [box] {
            if (!box->isVisible())
                return;
            ADD_FAILURE() << "the key left the message box open";
            box->reject();
        });
    });
    poll->start();
    platform::setMessageService(nullptr);
    const platform::Answer answer = platform::msgBox(request);
    platform::setMessageService(this);
    return answer;
}
