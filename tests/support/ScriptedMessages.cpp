#include "ScriptedMessages.h"

#include "ModalWindow.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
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
    // Presses the key where the keyboard is, once the box's own loop runs and the
    // keyboard has reached it.
    whenModalShown([key](QWidget *) { QTest::keyClick(QApplication::focusWidget(), key); },
                   [](QWidget *w) {
                       const QWidget *focus = QApplication::focusWidget();
                       return qobject_cast<QMessageBox *>(w) && focus && focus->window() == w;
                   });
    platform::setMessageService(nullptr);
    const platform::Answer answer = platform::msgBox(request);
    platform::setMessageService(this);
    return answer;
}
