/*
 * Checks the shared AppState and the user unit row kept beside it: default values, file paths,
 * storage and the status line. The plain tests build an AppState of their own, while those on
 * WindowFixture use its database and state. A unit is written and read back as a whole, and a
 * change reaches the main window through the state's Notifier.
 */
#include "TestFiles.h"
#include "WindowFixture.h"

#include "ScriptedMessages.h"
#include "core/shell/ProgramFiles.h"
#include "core/shell/UserUnit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace quendal;

TEST(AppState, EditionValuesKeepTheirNumbersAndStartAsTheBuildsOwn)
{
    EXPECT_EQ(static_cast<int>(RunMode::NominatingUnit), 1);
    EXPECT_EQ(static_cast<int>(UnitKind::Unit), 2);
    EXPECT_EQ(static_cast<int>(UnitKind::SectorGroup), 3);
    const AppState s;
    EXPECT_EQ(s.RunMode, RunMode::NominatingUnit);
    EXPECT_EQ(s.UnitKind, UnitKind::Unit);
    EXPECT_TRUE(s.ShowUnitTree);
    EXPECT_EQ(s.ListType, 1);
    EXPECT_EQ(s.OrderType, 2);
    EXPECT_TRUE(s.Windows.installed().isEmpty());
}

TEST(AppState, ProgramFilesLieDirectlyInTheProgramFolder)
{
    struct Case {
        const char *folder;
        const char *expected;
    };
    // The second folder ends in a slash, which must not be doubled in the result; the third has a
    // space and non-ASCII letters.
    const Case cases[] = {
        {"/opt/q", "/opt/q/Quenbase.db"},
        {"/opt/q/", "/opt/q/Quenbase.db"},
        {"/opt/推选 系统", "/opt/推选 系统/Quenbase.db"},
    };
    for (const Case &c : cases) {
        AppState s;
        s.ProgramDir = QString::fromUtf8(c.folder);
        EXPECT_EQ(s.programFile(files::Database), QString::fromUtf8(c.expected)) << c.folder;
    }
}

TEST_F(WindowFixture, UserUnitIsReadAndWrittenAsAWholeRow)
{
    // With no row stored, reading does not fail but reports it through exists.
    EXPECT_FALSE(readUserUnit(db()).exists);
    UserUnit unit;
    unit.code = kUserUnitCode;
    unit.name = "某研究所";
    unit.address = "某路1号";
    unit.postalCode = QVariant();
    unit.phone = "010-1";
    unit.person = "张三";
    writeUserUnit(db(), unit);
    writeUserUnit(db(), unit); // a second save replaces the row
    EXPECT_EQ(platform::db::scalar(db(), "select count(*) from KDTB76").toInt(), 1);
    const UserUnit back = readUserUnit(db());
    EXPECT_TRUE(back.exists);
    EXPECT_EQ(back.code, kUserUnitCode);
    EXPECT_EQ(back.name, "某研究所");
    // The missing postal code must come back as an invalid QVariant, not as an empty text.
    EXPECT_FALSE(back.postalCode.isValid());
    EXPECT_EQ(UnitStatusLine(back), "推选单位:某研究所  地址:某路1号  电话:010-1  联系人:张三");
}

TEST_F(WindowFixture, AFailedWriteKeepsTheStoredUnit)
{
    // Stored before the trigger exists, which would refuse this row as well.
    insertUnit("旧单位");
    // The insertion fails after the deletion has run.
    sql("create trigger refuse before insert on KDTB76 begin select raise(abort, 'refused'); end");
    UserUnit unit;
    unit.name = "新单位";
    EXPECT_THROW(writeUserUnit(db(), unit), platform::db::DbError);
    // The old name can only be read here if the deletion was undone along with the failed
    // insertion.
    EXPECT_EQ(readUserUnit(db()).name, "旧单位");
}

TEST_F(WindowFixture, TheStatusLineFollowsASavedUnit)
{
    insertUnit("某研究所");
    FrmMain *w = makeMain();
    ASSERT_TRUE(w->LoadForm());
    UserUnit unit;
    unit.name = "新单位";
    unit.address = "新街2号";
    unit.phone = "021-5";
    unit.person = QVariant();
    // Nothing is written to the database here, so the new text must come from the unit the signal
    // carries.
    emit state.Notifier.userUnitChanged(unit);
    // The person without a value shows as a single space after its label.
    EXPECT_EQ(w->statusPanelText(1), "推选单位:新单位  地址:新街2号  电话:021-5  联系人: ");
}

TEST(AppStateInstalledFile, TheProgramFoldersOwnFileWinsElseTheOneBesideTheExecutable)
{
    QTemporaryDir home;
    quendal::AppState state;
    state.ProgramDir = home.path();
    // The process id keeps test runs going on at the same time from sharing a file in the
    // executable's folder.
    const QString name = QStringLiteral("installed-file-test-%1.txt").arg(QCoreApplication::applicationPid());
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(name);

    // When neither file exists the answer is still the path in the program folder.
    EXPECT_EQ(state.installedFile(name), state.programFile(name)); // neither exists
    writeFile(beside, "beside");
    EXPECT_EQ(state.installedFile(name), beside);
    // Both files exist from here on, so this step settles which one takes precedence.
    writeFile(state.programFile(name), "own");
    EXPECT_EQ(state.installedFile(name), state.programFile(name));
    // The executable's folder outlives the test, unlike the temporary home, so this file is
    // removed by hand.
    QFile::remove(beside);
}
