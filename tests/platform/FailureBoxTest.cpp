#include "ScriptedMessages.h"
#include "platform/Db.h"
#include "platform/FailureBox.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace platform;

TEST(FailureBox, TextIsWhatAsUtf8)
{
    EXPECT_EQ(failureText(std::runtime_error("数据包“上报.zip”已损坏")), QStringLiteral("数据包“上报.zip”已损坏"));
    EXPECT_EQ(failureText(std::out_of_range("index 3")), QStringLiteral("index 3"));
    EXPECT_EQ(failureText(std::runtime_error("")), QString());
}

TEST(FailureBox, DatabaseErrorGivesItsMessageNotItsBytes)
{
    EXPECT_EQ(failureText(db::DbError(QStringLiteral("UNIQUE 约束失败: A01.A00"))),
              QStringLiteral("UNIQUE 约束失败: A01.A00"));
    // A NUL ends what(), so only the message itself gives the whole text.
    const QString whole = QStringLiteral("约束失败") + QChar(u'\0') + QStringLiteral("附注");
    EXPECT_EQ(failureText(db::DbError(whole)), whole);
}

TEST(FailureBox, ShowsTheTextInAnOkBoxUnderTheCallersTitleAndIcon)
{
    const db::DbError failure(QStringLiteral("磁盘已满"));
    ASSERT_FALSE(applicationTitle().isEmpty());
    MessageRequest withDetails{"磁盘已满", Buttons::Ok, Icon::Information, "导出数据"};
    withDetails.details = QStringLiteral("写入第 3 个文件时");
    const struct {
        QString title;
        Icon icon;
        QString details;
        MessageRequest shown;
    } cases[] = {
        {"导出数据", Icon::Critical, {}, {"磁盘已满", Buttons::Ok, Icon::Critical, "导出数据"}},
        {"导出数据", Icon::Information, withDetails.details, withDetails},
        // An empty title stands for the application title, as in msgBox.
        {{}, Icon::None, {}, {"磁盘已满", Buttons::Ok, Icon::None, applicationTitle()}},
    };
    for (const auto &c : cases) {
        ScriptedMessages boxes;
        boxes.expect("磁盘已满");
        EXPECT_EQ(showFailure(failure, c.title, c.icon, c.details), Answer::Ok);
        EXPECT_EQ(boxes.only(), c.shown);
    }
}

TEST(FailureBox, IconIsCriticalUnlessGiven)
{
    ScriptedMessages boxes;
    boxes.expect("出错了");
    showFailure(std::runtime_error("出错了"), QStringLiteral("人员维护"));
    EXPECT_EQ(boxes.only(), (MessageRequest{"出错了", Buttons::Ok, Icon::Critical, "人员维护"}));
}
