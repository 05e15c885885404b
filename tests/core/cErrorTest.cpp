/*
 * Checks how a failure becomes a description and a number, and how ReportError joins both behind a
 * prefix in a message box.
 */
#include "core/common/cError.h"
#include "platform/FailureBox.h"

#include "ScriptedMessages.h"
#include "platform/Db.h"
#include "platform/MessageBox.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace quendal;

// The text is the prefix, a blank, the description, a full stop with a blank, and the number. A
// database error has no number of its own and is shown with ErrDatabase.
TEST(cError, ReportErrorShowsPrefixDescriptionAndNumber)
{
    platform::setApplicationTitle("测试系统");
    ScriptedMessages boxes;
    boxes.expect("FillGrid:").expect("FillControl:");
    ReportError("FillGrid:", ErrSubscript);
    ReportError("FillControl:", platform::db::DbError("no such table: X"));
    ASSERT_EQ(boxes.shown().size(), 2);
    EXPECT_EQ(boxes.shown()[0].text, "FillGrid: " + ErrorDescription(ErrSubscript) + ". 9");
    EXPECT_EQ(boxes.shown()[0].title, "测试系统");
    EXPECT_EQ(boxes.shown()[0].icon, platform::Icon::None);
    EXPECT_EQ(boxes.shown()[1].text, "FillControl: no such table: X. " + QString::number(ErrDatabase));
}

// Without this the box would read 。. 5, with two stops in a row.
TEST(cError, ReportErrorDropsTheSentencesFullStopBeforeTheNumber)
{
    ScriptedMessages boxes;
    boxes.expect("Save:");
    ReportError("Save:", RunError(ErrInvalidCall, "磁盘空间不足。"));
    EXPECT_EQ(boxes.only().text, "Save: 磁盘空间不足. 5");
}

// A text given to RunError wins over the standard description of its number.
TEST(cError, ErrorTextOfEachKindOfFailure)
{
    EXPECT_EQ(platform::failureText(RunError(ErrKeyNotUnique)), ErrorDescription(ErrKeyNotUnique));
    EXPECT_EQ(platform::failureText(RunError(ErrInvalidCall, "自定义")), "自定义");
    EXPECT_EQ(platform::failureText(platform::db::DbError("数据库")), "数据库");
    EXPECT_EQ(platform::failureText(std::runtime_error("plain")), "plain");
    EXPECT_EQ(errorNumber(RunError(ErrKeyNotUnique)), ErrKeyNotUnique);
    EXPECT_EQ(errorNumber(platform::db::DbError("x")), ErrDatabase);
    // A known number must not fall back to the text of an unknown one.
    EXPECT_NE(ErrorDescription(ErrInvalidNull), ErrorDescription(12345));
}
