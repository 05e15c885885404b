// The editor's deletes driven into a full disk and into a database that cannot be
// written: one box says in Chinese what was not deleted and why, the library's
// words behind its details, and the stored records stay as they were.

#include "DatabaseFaults.h"
#include "ScriptedMessages.h"
#include "TestHome.h"
#include "tests/editor/EditorTestData.h"
#include "tests/editor/EditorWindowFixture.h"

#include <gtest/gtest.h>

using namespace editortest;
using platform::Answer;

namespace {

void expectTheFailure(const ScriptedMessages &boxes, const DbFault &fault, const QString &title)
{
    const platform::MessageRequest &box = boxes.shown().last();
    EXPECT_EQ(box.title, title);
    EXPECT_TRUE(box.text.contains("数据库中的数据没有任何改变。")) << box.text.toStdString();
    EXPECT_FALSE(box.text.contains(fault.libraryText)) << box.text.toStdString();
    EXPECT_TRUE(box.details.contains(fault.libraryText)) << box.details.toStdString();
}

} // namespace

using EditorDeleteFailure = EditorWindowTest;

TEST_F(EditorDeleteFailure, ADeleteThatCannotWriteSaysWhatWasNotDeletedAndKeepsTheRecords)
{
    ASSERT_TRUE(DiskFull::available());
    addCandidate(conn, kPerson, "张三");
    addStudy(conn, kPerson, 1, "1990-09-01", "甲");
    const struct {
        const char *what;
        QString set;
        QString question;
        QString notDone;
    } paths[] = {
        {"the candidate", "A01", "此操作将删除此人所有信息，是否删除？", "此人的信息没有删除："},
        {"a study record", "A02", "是否删除此条记录？", "此条记录没有删除："},
    };
    for (const auto &path : paths) {
        for (const DbFault &fault : dbFaults()) {
            SCOPED_TRACE(std::string(path.what) + " onto " + fault.name);
            auto w = open(3, kPerson);
            if (path.set != "A01")
                choose(*w, path.set);
            const QByteArray before = TestHome::fileDigest(home.dbPath());
            ScriptedMessages boxes;
            boxes.expect(path.question, Answer::Yes).expect(path.notDone + fault.reason);
            {
                const ScopedDbFault inPlace(fault, conn);
                w->TbMain_ButtonClick("Delete");
            }
            ASSERT_EQ(boxes.shown().size(), 2);
            expectTheFailure(boxes, fault, "人员维护");
            EXPECT_EQ(TestHome::fileDigest(home.dbPath()), before);
            EXPECT_EQ(w->personID, kPerson);
        }
    }
}
