// A failure that no step of the start-up handles ends the program with the
// general message, and leaves no window behind.
#include "WindowFixture.h"

#include "PlatformPrinters.h"
#include "core/shell/Startup.h"

using namespace quendal;
using platform::Answer;
using platform::Buttons;
using platform::Icon;
using platform::MessageRequest;

namespace {

// Answers the first box by failing, as a broken window system would; records the rest.
class FailingFirstBox : public platform::MessageService {
public:
    FailingFirstBox() : m_previous(platform::setMessageService(this)) {}
    ~FailingFirstBox() override { platform::setMessageService(m_previous); }
    Answer show(const MessageRequest &request) override
    {
        shown << request;
        if (shown.size() == 1)
            throw std::runtime_error("box failed");
        return Answer::Ok;
    }
    QList<MessageRequest> shown;

private:
    platform::MessageService *m_previous;
};

} // namespace

TEST_F(WindowFixture, AnUnhandledFailureEndsTheStartUpWithTheGeneralMessage)
{
    insertUnit("某研究所");
    sql("drop table Version"); // the version step reports this in a box, which fails
    AppState fresh;
    fresh.ProgramDir = home.path();
    fresh.DbConnName = state.DbConnName + "-startup";
    {
        FailingFirstBox boxes;
        Startup s(fresh);
        EXPECT_FALSE(s.Main());
        ASSERT_EQ(boxes.shown.size(), 2);
        EXPECT_EQ(boxes.shown[1], (MessageRequest{"程序不能正常运行！", Buttons::Ok, Icon::Information, "重要提示"}));
    }
    EXPECT_EQ(fresh.MainForm, nullptr);
    flushDeletes();
    expectNoVisibleWindow();
    removeConnection(fresh.DbConnName);
}
