/*
 * Runs the candidate window through IUserCtrl as a calling program would, with scripted dialogs in
 * place of a user. A test fills the control's properties, registers a handler for frmPersonWh and
 * calls ShowPersonWh, which returns whether the window saved. The handler runs inside that call,
 * so it has to be registered first. The last tests cover GetNewGuid, whose failure must also stop
 * the load of a new candidate.
 */
#include "tests/editor/EditorWindowFixture.h"

#include "ScriptedDialogs.h"
#include "editor/Dossora.h"

#include <QDialog>

using namespace dossora;
using namespace editortest;
namespace db = platform::db;

namespace {

// In these tests operation 0 enters a new candidate and 3 opens the stored one named by the person
// id.
IUserCtrl control(qint16 operation, const QString &person, const QSqlDatabase &conn, const QString &photos)
{
    IUserCtrl ctrl;
    ctrl.setOperationType(operation);
    ctrl.setPersonID(person);
    ctrl.setPersonType(1);
    ctrl.setPhotoPath(photos);
    ctrl.setConnection(conn);
    return ctrl;
}

} // namespace

TEST_F(EditorWindowTest, ShowPersonWhOpensTheWindowForANewCandidateAndReportsASave)
{
    IUserCtrl ctrl = control(0, "X", conn, home.file("QuenPhotos"));
    ScriptedDialogs dialogs;
    QString drawn;
    // Captures by reference: the window's id is copied out here because the window is out of reach
    // once ShowPersonWh returns.
    dialogs.expect("frmPersonWh", [&](QDialog &d) {
        auto &w = static_cast<frmPersonWh &>(d);
        EXPECT_EQ(w.windowTitle(), "人员维护");
        EXPECT_FALSE(w.IsSaved);
        EXPECT_EQ(w.PhotoPath, home.file("QuenPhotos"));
        EXPECT_EQ(w.WhConn.connectionName(), conn.connectionName());
        drawn = w.personID;
        type(w, "A01_A0101_v", "赵六");
        w.TbMain_ButtonClick("Save");
        w.TbMain_ButtonClick("Exit");
    });
    EXPECT_TRUE(ctrl.ShowPersonWh());
    // For a new candidate the passed id "X" is replaced by a drawn one, and the row is stored
    // under that.
    EXPECT_NE(drawn, "X");
    EXPECT_EQ(count("select count(*) from A01 where A00 = ? and A0101 = '赵六'", {drawn}), 1);
}

TEST_F(EditorWindowTest, ShowPersonWhReturnsFalseWithoutASaveAndClearsTheEarlierFlag)
{
    addCandidate(conn, kPerson, "张三");
    for (int round = 0; round < 2; ++round) {
        // Each round builds a new control, so a true result in round 1 could come only from a save
        // flag that outlives the control.
        IUserCtrl ctrl = control(3, kPerson, conn, home.file("QuenPhotos"));
        ScriptedDialogs dialogs;
        dialogs.expect("frmPersonWh", [&](QDialog &d) {
            auto &w = static_cast<frmPersonWh &>(d);
            EXPECT_EQ(w.DealType(), 3);
            EXPECT_EQ(w.GetUserCtrl()->objectName(), "ctrlUserA01");
            if (round == 0) {
                w.TbMain_ButtonClick("Save");
                EXPECT_TRUE(w.IsSaved);
            }
        });
        EXPECT_EQ(ctrl.ShowPersonWh(), round == 0);
    }
}

TEST_F(EditorWindowTest, AFailedLoadReachesTheCallerWithItsTextAndShowsNoWindow)
{
    ScriptedDialogs dialogs; // the window must not be shown
    {
        ScriptedMessages boxes;
        boxes.expect("无法维护此人信息。可能不存在此人Id号或Id号重复。");
        // No candidate was added, so operation 3 finds nobody; the same text is expected in the
        // message box and in the exception.
        IUserCtrl ctrl = control(3, kPerson, conn, home.file("QuenPhotos"));
        try {
            ctrl.ShowPersonWh();
            ADD_FAILURE() << "no failure";
        } catch (const std::runtime_error &e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), "无法维护此人信息。可能不存在此人Id号或Id号重复。");
        }
    }
    {
        IUserCtrl ctrl; // never given a connection
        EXPECT_FALSE(ctrl.Connection().isOpen());
        try {
            ctrl.ShowPersonWh();
            ADD_FAILURE() << "no failure";
        } catch (const std::runtime_error &e) {
            EXPECT_FALSE(QString::fromUtf8(e.what()).isEmpty());
        }
    }
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(EditorWindowTest, GetNewGuidDrawsDistinctIdsAndKeepsOneScratchRow)
{
    const QString a = GetNewGuid(conn);
    const QString b = GetNewGuid(conn);
    EXPECT_TRUE(platform::isCandidateId(a)) << a.toStdString();
    EXPECT_TRUE(platform::isCandidateId(b)) << b.toStdString();
    EXPECT_NE(a, b);
    EXPECT_EQ(count("select count(*) from S_GUID"), 1);
}

TEST_F(EditorWindowTest, AnIdTheTableDoesNotGiveFailsTheNewCandidate)
{
    // The trigger empties S_GUID right after each insert, leaving no row from which the new id
    // could be read.
    db::exec(conn, "create trigger lose_guid after insert on S_GUID begin delete from S_GUID; end");
    EXPECT_THROW(GetNewGuid(conn), std::runtime_error);
    auto w = std::make_unique<frmPersonWh>();
    w->WhConn = conn;
    w->OperationType = 0;
    w->PersonType = 1;
    EXPECT_THROW(w->load(), std::runtime_error);
}
