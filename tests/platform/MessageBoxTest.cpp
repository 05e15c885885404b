/*
 * Checks message boxes along two paths that must agree: the real QMessageBox, driven from inside
 * its event loop, and the test doubles that answer in its place. The table kEscapeCases ties them
 * together, as escapeAnswer, the real box and both doubles are held against it. realBoxClosedBy
 * removes the installed service, queues the closing action, asks, and restores the service, in
 * that order. Further tests cover how a request is recorded, compared and printed, and where the
 * focus goes once a box has closed.
 */
#include "ScriptedMessages.h"
#include "platform/MessageBox.h"
#include "tests/platform/PlatformTestSupport.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QVBoxLayout>

#include <functional>

using namespace platform;

namespace {

struct EscapeCase {
    Buttons buttons;
    Answer answer;
};

// The answer of each button set closed with Escape or the close box.
const EscapeCase kEscapeCases[] = {
    {Buttons::Ok, Answer::Ok},
    {Buttons::OkCancel, Answer::Cancel},
    {Buttons::YesNo, Answer::No},
    {Buttons::YesNoCancel, Answer::Cancel},
    {Buttons::RetryCancel, Answer::Cancel},
    {Buttons::AbortRetryIgnore, Answer::Abort},
};

// Shows the real box (no service installed), lets close() act on it, and returns the answer.
Answer realBoxClosedBy(Buttons buttons, int defaultButton, const std::function<void(QWidget *)> &close)
{
    // The service outlives this call, so it is put back before returning; left at nullptr, later
    // tests would show real boxes.
    MessageService *previous = setMessageService(nullptr);
    // Has to come before msgBox, which blocks until the box is closed.
    whenModalShown(close);
    const Answer answer =
        msgBox(QStringLiteral("保存修改吗？"), buttons, Icon::Question, QStringLiteral("提示"), defaultButton);
    setMessageService(previous);
    return answer;
}

} // namespace

TEST(MessageBox, EscapeAnswerIsTheCancellingButtonOfEachSet)
{
    for (const EscapeCase &c : kEscapeCases)
        EXPECT_EQ(escapeAnswer(c.buttons), c.answer) << testing::PrintToString(c.buttons);
}

// The real box must answer what the doubles answer, or tests would pass against
// behaviour the program does not have. The default button must not change it.
TEST(MessageBox, RealBoxClosedWithEscapeOrCloseBoxGivesTheEscapeAnswer)
{
    for (const EscapeCase &c : kEscapeCases) {
        // Six button sets, two defaults and two ways of closing make 24 boxes. For YesNo the
        // expected answer is No under either default.
        for (int defaultButton : {1, 2}) {
            SCOPED_TRACE(testing::PrintToString(c.buttons) + " default " + std::to_string(defaultButton));
            EXPECT_EQ(realBoxClosedBy(c.buttons, defaultButton, [](QWidget *w) { QTest::keyClick(w, Qt::Key_Escape); }),
                      c.answer);
            EXPECT_EQ(realBoxClosedBy(c.buttons, defaultButton, [](QWidget *w) { w->close(); }), c.answer);
        }
    }
}

TEST(MessageBox, RealBoxShowsTextTitleIconAndAnswersTheClickedButton)
{
    QString text, title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // The properties are copied while the box is open. The click is on No because Escape would
    // give Cancel for this set, so the answer can only come from the button.
    const Answer answer = realBoxClosedBy(Buttons::YesNoCancel, 1, [&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        ASSERT_TRUE(box);
        text = box->text();
        title = box->windowTitle();
        icon = box->icon();
        box->button(QMessageBox::No)->click();
    });
    EXPECT_EQ(answer, Answer::No);
    EXPECT_EQ(text, "保存修改吗？");
    EXPECT_EQ(title, "提示");
    EXPECT_EQ(icon, QMessageBox::Question);
}

TEST(MessageBox, DoublesAnswerAnUnscriptedBoxAsEscapeWouldAndFailTheTest)
{
    for (const EscapeCase &c : kEscapeCases) {
        SCOPED_TRACE(testing::PrintToString(c.buttons));
        // No row of kEscapeCases expects Ignore, so a result that was never assigned would not
        // pass for an answer.
        Answer fromScripted = Answer::Ignore;
        Answer fromFallback = Answer::Ignore;
        // The failure each unscripted box raises is collected and counted instead of failing this
        // test. The double lives inside the lambda, so it is gone when the fallback is tried next.
        const auto scripted = failuresOf([&] {
            ScriptedMessages boxes;
            fromScripted = msgBox(QStringLiteral("意外"), c.buttons);
        });
        // No ScriptedMessages installed: the program-wide fallback answers.
        const auto fallback = failuresOf([&] { fromFallback = msgBox(QStringLiteral("意外"), c.buttons); });
        EXPECT_EQ(fromScripted, c.answer);
        EXPECT_EQ(fromFallback, c.answer);
        EXPECT_EQ(scripted.size(), 1u);
        EXPECT_EQ(fallback.size(), 1u);
    }
}

TEST(MessageBox, RequestEqualityCoversEveryField)
{
    const MessageRequest base{"是否删除？", Buttons::YesNo, Icon::Question, "删除", 2};
    EXPECT_EQ(base, (MessageRequest{"是否删除？", Buttons::YesNo, Icon::Question, "删除", 2}));
    // One change for each field, every one to a value that differs from base. A field added to
    // MessageRequest needs an entry here, or its part in the comparison goes unchecked.
    const std::function<void(MessageRequest &)> changes[] = {
        [](MessageRequest &r) { r.text += ' '; },
        [](MessageRequest &r) { r.buttons = Buttons::YesNoCancel; },
        [](MessageRequest &r) { r.icon = Icon::Exclamation; },
        [](MessageRequest &r) { r.title = "删 除"; },
        [](MessageRequest &r) { r.defaultButton = 1; },
        [](MessageRequest &r) { r.details = "文件：a.docx"; },
    };
    for (const auto &change : changes) {
        // A fresh copy each round keeps the difference to a single field; a comparison that
        // skipped that field would call the two equal.
        MessageRequest other = base;
        change(other);
        EXPECT_NE(other, base) << testing::PrintToString(other);
    }
}

TEST(MessageBox, RealBoxOffersTheDetailsOnlyBehindItsButton)
{
    for (const QString &details : {QString(), QStringLiteral("文件“a.docx”：磁盘已满")}) {
        // Starts with a text neither case uses, so an empty result is known to have been read from
        // the box.
        QString text, shownDetails = QStringLiteral("<unset>");
        MessageService *previous = setMessageService(nullptr);
        whenModalShown([&](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            ASSERT_TRUE(box);
            text = box->text();
            shownDetails = box->detailedText();
            box->button(QMessageBox::Ok)->click();
        });
        MessageRequest request{"推荐表输出出错！", Buttons::Ok, Icon::Information, "推荐书输出"};
        request.details = details;
        const Answer answer = msgBox(request);
        setMessageService(previous);
        EXPECT_EQ(answer, Answer::Ok);
        EXPECT_EQ(text, "推荐表输出出错！");
        EXPECT_EQ(shownDetails, details);
    }
}

TEST(MessageBox, DoublesRecordTheDetailsAndTheApplicationTitle)
{
    ScriptedMessages boxes;
    // Part of the text is enough for a step to match: "出错" occurs within "输出出错！".
    boxes.expect("出错");
    MessageRequest request{"输出出错！", Buttons::Ok, Icon::Information};
    request.details = "原因";
    msgBox(request);
    ASSERT_FALSE(applicationTitle().isEmpty());
    // The request was sent without a title and is expected back with the application's, as the
    // double records it after the title is filled in.
    MessageRequest expected{"输出出错！", Buttons::Ok, Icon::Information, applicationTitle()};
    expected.details = "原因";
    EXPECT_EQ(boxes.only(), expected);
    EXPECT_NE(testing::PrintToString(boxes.only()).find(R"(details "原因")"), std::string::npos);
}

TEST(MessageBox, FailedComparisonPrintsTheWholeBox)
{
    ScriptedMessages boxes;
    boxes.expect("没有找到");
    msgBox(QStringLiteral("没有找到记录"), Buttons::Ok, Icon::Exclamation, QStringLiteral("查询"));
    EXPECT_EQ(boxes.only(), (MessageRequest{"没有找到记录", Buttons::Ok, Icon::Exclamation, "查询"}));

    // Compares with a wrong icon on purpose, so that the printed failure can be examined: it must
    // show the recorded box in full and name the icon it was compared with.
    const auto failures = failuresOf([&] {
        EXPECT_EQ(boxes.only(), (MessageRequest{"没有找到记录", Buttons::Ok, Icon::Critical, "查询"}));
    });
    ASSERT_EQ(failures.size(), 1u);
    const std::string &message = failures.front();
    // The msgBox call named no default button; the printed form shows it as 1.
    EXPECT_NE(message.find(R"({text "没有找到记录", Buttons::Ok, Icon::Exclamation, title "查询", default button 1})"),
              std::string::npos)
        << message;
    EXPECT_NE(message.find("Icon::Critical"), std::string::npos) << message;
    EXPECT_EQ(testing::PrintToString(Answer::Retry), "Answer::Retry");
}

// Closing a box must leave the window it was shown over active with its focus where it was,
// or that window would get no focus events while the keyboard still types into it. The
// window may itself be modal, as the editor is.
TEST(MessageBox, RealBoxClosedByItsKeyGivesTheActivationBack)
{
    for (const bool modal : {false, true}) {
        SCOPED_TRACE(modal ? "modal window" : "window");
        QDialog window;
        window.setModal(modal);
        // The layout and both edits are children of window and are deleted with it at the end of
        // each round.
        auto *layout = new QVBoxLayout(&window);
        auto *first = new QLineEdit(&window);
        auto *second = new QLineEdit(&window);
        layout->addWidget(first);
        layout->addWidget(second);
        window.show();
        QApplication::setActiveWindow(&window);
        // setFocus() moves the keyboard focus at once only in an active window, so the test waits
        // for activation and stops if it does not come.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // The second edit, not the first, gets the focus, so a focus that fell back to the start
        // of the window would be noticed.
        second->setFocus();
        {
            ScriptedMessages boxes;
            boxes.expectClosedBy("数据不规范", Qt::Key_Return);
            EXPECT_EQ(msgBox(QStringLiteral("邮政编码录入数据不规范！")), Answer::Ok);
        }
        EXPECT_EQ(QApplication::activeWindow(), &window);
        EXPECT_EQ(QApplication::focusWidget(), second);
        // The window's only focusable widgets are the two edits, so Tab from the second wraps
        // round to the first.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), first) << "focus events flow again";
    }
}
