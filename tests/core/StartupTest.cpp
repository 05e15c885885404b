/*
 * Runs the whole start-up on test program folders and checks what it leaves: the main window, the
 * message boxes, the state and the files. StartupFixture supplies a folder with a database and an
 * AppState pointing at it. A test first prepares the folder, then registers the boxes it expects,
 * and only then calls Main(), since the boxes are answered while Main() runs. After a start that
 * succeeds, the main window and the database connection stay alive in the state and have to be
 * torn down, window first. The tests at the end call the ini, program folder and translation
 * functions on their own.
 */
#include "Permissions.h"
#include "ScriptedMessages.h"
#include "TestFiles.h"
#include "TestHome.h"
#include "WindowFixture.h"
#include "core/common/Twips.h"
#include "core/shell/Emblem.h"
#include "core/shell/FrmMain.h"
#include "core/shell/Startup.h"
#include "core/shell/frmSplash.h"
#include "platform/Db.h"
#include "platform/InstanceLock.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

#include <memory>

using namespace quendal;
using platform::Icon;

namespace {

// This installation's unit, so that the main window loads without asking for it.
void insertUserUnit(const QSqlDatabase &db)
{
    platform::db::exec(db, "insert into KDTB76 (DmCod,DmCpt,DmLevCod,Address,PostalCode,PhoneCode,PersonName) "
                           "values ('001000000000000','测试单位','001','某路1号','100000','010-1','张三')");
}

// A start-up on a fresh program folder; tears down the windows and the connection.
struct StartupFixture : ::testing::Test {
    // Declared before the state, so it is destroyed last, after the destructor body has closed the
    // program's connection to the database in this folder.
    TestHome home;
    AppState state;

    StartupFixture()
    {
        state.ProgramDir = home.path();
        // Qt keeps connections in one list for the whole process, and adding a name that exists
        // replaces the old connection. The UUID keeps the tests apart.
        state.DbConnName = QStringLiteral("DbConn-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        insertUserUnit(home.db());
    }
    ~StartupFixture() override
    {
        // Windows go before the connection they may still be using. After a refused start MainForm
        // is null, and deleting null does nothing.
        delete state.MainForm;
        deleteTopLevelWindows();
        // A start that was refused early never registered the connection. The false keeps
        // database() from opening it, and the handle is a temporary that is gone before
        // removeDatabase() runs.
        if (QSqlDatabase::contains(state.DbConnName)) {
            QSqlDatabase::database(state.DbConnName, false).close();
            QSqlDatabase::removeDatabase(state.DbConnName);
        }
    }
    // Runs on the connection of home, not on the program's. A statement outside a transaction is
    // committed at once, so the start-up sees the change through its own connection.
    void sql(const QString &statement) { platform::db::exec(home.db(), statement); }
    void writeIni(const QByteArray &content) { writeFile(home.file(QStringLiteral("PersonList.Ini")), content); }
    bool anyVisibleWindow() const
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible())
                return true;
        return false;
    }
};

} // namespace

TEST_F(StartupFixture, ShowsMainWindowTitledFromVersionRow)
{
    // Ver becomes the version, while VerRemark becomes both the window title and the application
    // name.
    sql("update Version set Ver = 'V3.2', VerRemark = '测试标题'");
    ScriptedMessages boxes;
    Startup s(state);
    ASSERT_TRUE(s.Main());
    ASSERT_NE(state.MainForm, nullptr);
    EXPECT_TRUE(state.MainForm->isVisible());
    EXPECT_EQ(state.MainForm->windowTitle(), "测试标题");
    EXPECT_EQ(state.AppVersion, "V3.2");
    EXPECT_EQ(state.RunMode, RunMode::NominatingUnit);
    EXPECT_EQ(state.UnitKind, UnitKind::Unit);
    EXPECT_TRUE(state.ShowUnitTree);
    EXPECT_TRUE(QSqlDatabase::database(state.DbConnName, false).isOpen());
    // The splash window has gone; the settings store is named after the title.
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->objectName() == "frmSplash" && w->isVisible());
    EXPECT_EQ(QCoreApplication::applicationName(), "测试标题");
}

TEST_F(StartupFixture, SecondInstanceIsRefusedBeforeAnythingElse)
{
    // Stands for the running program by holding the lock for the whole test; Main() has to find it
    // taken even though the holder is in the same process.
    platform::InstanceLock running(home.file("Quenbase.lock"));
    ASSERT_EQ(running.tryLock(), platform::InstanceLock::Result::Acquired);
    ScriptedMessages boxes;
    boxes.expect("程序已经在本机运行！");
    Startup s(state);
    EXPECT_FALSE(s.Main());
    const auto box = boxes.only();
    EXPECT_EQ(box.text, "程序已经在本机运行！");
    EXPECT_EQ(box.title, "重要提示");
    EXPECT_EQ(box.icon, Icon::Information);
    // With no connection registered, the lock must have been checked before the database was
    // opened.
    EXPECT_FALSE(QSqlDatabase::contains(state.DbConnName));
    EXPECT_EQ(state.MainForm, nullptr);
}

TEST_F(StartupFixture, ASecondStartOnAFolderThatCannotBeWrittenIsRefused)
{
    ReadOnlyFolder locked(home.path());
    ASSERT_TRUE(locked.ok());
    ScriptedMessages boxes;
    Startup first(state);
    ASSERT_TRUE(first.Main());
    EXPECT_TRUE(state.MainForm->isVisible());
    // The first start goes ahead although it can't leave its lock file here, so the refusal of the
    // second start can't rest on that file.
    EXPECT_FALSE(QFileInfo::exists(home.file("Quenbase.lock")));

    // Same folder but another connection name, so that the check at the end speaks for the second
    // start alone. The first program's window and connection are still alive at that point.
    AppState again;
    again.ProgramDir = home.path();
    again.DbConnName = state.DbConnName + "-again";
    boxes.expect("程序已经在本机运行！");
    Startup second(again);
    EXPECT_FALSE(second.Main());
    EXPECT_EQ(boxes.only().title, "重要提示");
    EXPECT_FALSE(QSqlDatabase::contains(again.DbConnName));
    EXPECT_EQ(again.MainForm, nullptr);
}

TEST_F(StartupFixture, LockOfAnEndedProgramDoesNotBlock)
{
    {
        // The inner block ends the life of the lock, and so releases it, before the start-up asks
        // for it.
        platform::InstanceLock earlier(home.file("Quenbase.lock"));
        ASSERT_EQ(earlier.tryLock(), platform::InstanceLock::Result::Acquired);
    }
    ScriptedMessages boxes;
    Startup s(state);
    EXPECT_TRUE(s.Main());
}

TEST_F(StartupFixture, AnImportLeftUnpackedIsRemovedAtStartUp)
{
    const QString work = home.file("inputTemp");
    ASSERT_TRUE(QDir().mkpath(work + "/sub"));
    // The subfolder and the file of 1 MiB (1 << 20 bytes) make sure that the removal goes through
    // the whole tree.
    ASSERT_NO_FATAL_FAILURE(writeFile(work + "/PersonLst.xml", QByteArray(1 << 20, '\0')));
    ASSERT_NO_FATAL_FAILURE(writeFile(work + "/sub/x.jpg", "photo"));
    ScriptedMessages boxes;
    Startup s(state);
    ASSERT_TRUE(s.Main());
    EXPECT_FALSE(QFileInfo::exists(work));
}

TEST_F(StartupFixture, AWorkFolderThatIsALinkLosesOnlyTheLinkAtStartUp)
{
    QTemporaryDir elsewhere;
    ASSERT_NO_FATAL_FAILURE(writeFile(elsewhere.filePath("A01.xml"), "kept"));
    const QString work = home.file("inputTemp");
    // A recursive delete that followed the link would empty the other folder, so the link itself
    // has to be removed.
    ASSERT_TRUE(QFile::link(elsewhere.path(), work));
    ScriptedMessages boxes;
    Startup s(state);
    ASSERT_TRUE(s.Main());
    // Checked apart from exists(), which follows the link and would also be false for a link left
    // pointing at nothing.
    EXPECT_FALSE(QFileInfo(work).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(work));
    EXPECT_EQ(readFile(elsewhere.filePath("A01.xml")), "kept");
}

TEST_F(StartupFixture, ARefusedSecondInstanceLeavesTheImportOfTheFirstAlone)
{
    platform::InstanceLock running(home.file("Quenbase.lock"));
    ASSERT_EQ(running.tryLock(), platform::InstanceLock::Result::Acquired);
    ASSERT_TRUE(QDir().mkpath(home.file("inputTemp")));
    // The folder is in use by the first instance. The clean-up therefore has to come after the
    // lock check, or a refused start would delete a file that is being read.
    ASSERT_NO_FATAL_FAILURE(writeFile(home.file("inputTemp/PersonLst.xml"), "being read"));
    ScriptedMessages boxes;
    boxes.expect("程序已经在本机运行！");
    Startup s(state);
    EXPECT_FALSE(s.Main());
    EXPECT_EQ(readFile(home.file("inputTemp/PersonLst.xml")), "being read");
}

TEST_F(StartupFixture, MissingDatabaseEndsWithoutCreatingIt)
{
    // SQLite creates a missing file when it opens one for writing, so the start-up has to look for
    // the file first. Otherwise it would go on with an empty database.
    QFile::remove(home.dbPath());
    ScriptedMessages boxes;
    boxes.expect("不存在");
    Startup s(state);
    EXPECT_FALSE(s.Main());
    const auto box = boxes.only();
    EXPECT_EQ(box.text, "数据库文件 Quenbase.db 不存在或不在应用程序目录下！");
    EXPECT_EQ(box.title, "建立数据库连接");
    EXPECT_EQ(box.icon, Icon::Information);
    EXPECT_FALSE(QFile::exists(home.dbPath()));
    EXPECT_FALSE(anyVisibleWindow());
}

TEST_F(StartupFixture, DatabaseFilesThatAreNotThisProgramsEndTheStartUpUntouched)
{
    // A database of some other program: valid, but without the data tables.
    QByteArray foreign;
    {
        // With false the folder comes without the program's own tables, which lets the test create
        // a Version table of its own.
        TestHome other(false);
        const QString name = QStringLiteral("foreign-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        {
            // The handle has to go out of scope before removeDatabase(), which otherwise warns
            // that the connection is still in use. The bytes are read only after the close, when
            // everything has reached the file.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
            db.setDatabaseName(other.dbPath());
            ASSERT_TRUE(db.open());
            platform::db::exec(db, "create table Version (VerCod integer, Ver text)");
            platform::db::exec(db, "create table A01 (A00 text)"); // one of the two is not enough
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        foreign = readFile(other.dbPath());
        ASSERT_FALSE(foreign.isEmpty());
    }
    struct Case {
        const char *name;
        QByteArray content;
        QString text;
        QString details; // the driver's words behind the box's button
    };
    const Case cases[] = {
        {"empty file, as an interrupted copy leaves it", QByteArray(),
         "数据库文件 Quenbase.db 是空文件（可能是复制没有完成），不是本系统的数据库！", {}},
        {"another program's database", foreign, "数据库文件 Quenbase.db 中没有本系统的数据表，不是本系统的数据库！", {}},
        {"not a database at all", "This is a letter, not a database.\n" + QByteArray(2000, '.'),
         "数据库文件已损坏，或不是数据库文件。", "file is not a database"},
    };
    for (const Case &c : cases) {
        ASSERT_NO_FATAL_FAILURE(writeFile(home.dbPath(), c.content));
        // An old time stamp shows whether anything so much as touched the file.
        const QDateTime stamp = QDateTime::currentDateTime().addDays(-3);
        {
            QFile f(home.dbPath());
            // setFileTime() needs an open file. ReadWrite opens it without truncating, while
            // WriteOnly alone would empty the content just written.
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.setFileTime(stamp, QFileDevice::FileModificationTime));
        }
        // Taken after the content and the time stamp are in place, as the state that the start-up
        // must leave unchanged.
        const QByteArray before = TestHome::fileDigest(home.dbPath());
        ScriptedMessages boxes;
        boxes.expect(c.text);
        Startup s(state);
        EXPECT_FALSE(s.Main()) << c.name;
        const auto box = boxes.only();
        EXPECT_EQ(box.text, c.text) << c.name;
        EXPECT_TRUE(box.details.contains(c.details)) << c.name << ": " << box.details.toStdString();
        EXPECT_EQ(box.title, "建立数据库连接") << c.name;
        EXPECT_EQ(box.icon, Icon::Critical) << c.name;
        EXPECT_EQ(TestHome::fileDigest(home.dbPath()), before) << c.name;
        // Compared in whole seconds, because a file system may store times more coarsely than
        // QDateTime does.
        EXPECT_EQ(QFileInfo(home.dbPath()).lastModified().toSecsSinceEpoch(), stamp.toSecsSinceEpoch()) << c.name;
        // Finds the side files that SQLite puts next to a database, such as -journal, -wal and
        // -shm. One of them would show that a write or a recovery had begun.
        EXPECT_EQ(QDir(home.path()).entryList({"Quenbase.db-*"}, QDir::Files), QStringList()) << c.name;
        EXPECT_FALSE(QSqlDatabase::contains(state.DbConnName)) << c.name;
        EXPECT_EQ(state.MainForm, nullptr) << c.name;
        EXPECT_FALSE(anyVisibleWindow()) << c.name;
    }
}

namespace {

// A program folder whose database holds 300 candidates, committed.
void fillCandidates(const QSqlDatabase &db)
{
    // One transaction spares a commit for each of the 300 rows. The 200 characters of three UTF-8
    // bytes in each row come to 180,000 bytes, so the table spreads over many database pages.
    platform::db::Transaction transaction(db);
    for (int i = 1; i <= 300; ++i)
        platform::db::exec(db, "insert into A01 (A00, A0199, A0101, A0102) values (?, ?, ?, ?)",
                           {QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(), i,
                            QStringLiteral("候选人%1").arg(i), QString(200, QChar(u'某'))});
    transaction.commit();
}

// A database of some other program with a table of the same name, so that the
// writer's change reaches it too.
void writeForeignDatabase(const QString &path)
{
    const QString name = QStringLiteral("foreign-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
        db.setDatabaseName(path);
        // A fatal assertion only leaves this function, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_TRUE(db.open());
        platform::db::exec(db, "create table A01 (A00 text, A0101 text)");
        for (int i = 1; i <= 300; ++i)
            platform::db::exec(db, "insert into A01 values (?, ?)", {QString::number(i), QString(300, u'x')});
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// The first value a statement gives on a connection that may not write, or the error.
QString countReadOnly(const QString &path, const QString &sql)
{
    const QString name = QStringLiteral("reader-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QString result;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
        db.setDatabaseName(path);
        // SQLite can't roll back a leftover journal on a read-only connection. Such a reader
        // therefore gets an error instead of a count as long as recovery is still due.
        db.setConnectOptions("QSQLITE_OPEN_READONLY");
        // An open that fails is turned into the same exception as a query that fails. Either way
        // the error text is returned in place of the value, so a comparison with "0" fails and
        // shows the reason.
        try {
            if (!db.open())
                throw platform::db::DbError(db.lastError());
            result = platform::db::scalar(db, sql).toString();
        } catch (const platform::db::DbError &e) {
            result = e.message();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return result;
}

// Runs a writer that kills itself inside its write; its journal stays.
void killWriterInsideItsWrite(const QString &db, const QString &mode)
{
    QProcess writer;
    writer.start(QCoreApplication::applicationDirPath() + "/interrupted_writer", {db, mode});
    ASSERT_TRUE(writer.waitForFinished(60000));
    // A normal exit would mean that the writer ended its work in order and left nothing to
    // recover.
    ASSERT_EQ(writer.exitStatus(), QProcess::CrashExit) << writer.readAllStandardError().toStdString();
    // The size matters as well as the file: SQLite takes an empty journal as having nothing to
    // roll back.
    ASSERT_GT(QFileInfo(db + "-journal").size(), 0);
}

} // namespace

// A writer killed inside its write (a crash, a kill, a power cut) leaves a journal that
// only a connection that may write can roll back. The next start recovers the file to
// its last committed state and opens on it without a word; where the folder cannot be
// written, or the file is some other program's, nothing is written to the file.
TEST_F(StartupFixture, AWriteCutShortIsRolledBackAtTheNextStart)
{
    const struct Case {
        const char *name;
        const char *mode;      // whether the writer's pages reached the file before the kill
        bool foreign;          // some other program's database
        bool readOnlyFolder;
        QString refusal;       // the box of a start that ends; empty for a start that opens
    } cases[] = {
        {"killed before its pages reached the file", "held", false, false, {}},
        {"killed after its pages reached the file", "spilled", false, false, {}},
        {"killed in a folder that cannot be written", "spilled", false, true, "数据库文件不能写入"},
        {"another program's database with its journal", "spilled", true, false,
         "数据库文件 Quenbase.db 中没有本系统的数据表，不是本系统的数据库！"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestHome folder(!c.foreign);
        if (c.foreign) {
            ASSERT_NO_FATAL_FAILURE(writeForeignDatabase(folder.dbPath()));
        } else {
            insertUserUnit(folder.db());
            fillCandidates(folder.db());
            // Closed before the writer starts, so that no connection of this process holds the
            // file while it is being changed and killed.
            folder.db().close();
        }
        // Two digests are kept: the committed file and the file as the kill left it. In mode
        // "held" they are equal and only the journal tells of the cut write; in mode "spilled"
        // they differ.
        const QByteArray committed = TestHome::fileDigest(folder.dbPath());
        ASSERT_NO_FATAL_FAILURE(killWriterInsideItsWrite(folder.dbPath(), c.mode));
        const QByteArray killed = TestHome::fileDigest(folder.dbPath());
        // The fixture: the spilled writer's pages did reach the file.
        EXPECT_EQ(killed == committed, QString::fromLatin1(c.mode) == "held");

        AppState started;
        started.ProgramDir = folder.path();
        started.DbConnName = QStringLiteral("DbConn-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        {
            // Locked only now, because the writer needed to create its journal in the folder.
            // Declared ahead of the boxes and the start-up, the lock outlasts both, and it ends
            // with the block before the results are read.
            std::unique_ptr<ReadOnlyFolder> locked;
            if (c.readOnlyFolder) {
                locked = std::make_unique<ReadOnlyFolder>(folder.path());
                ASSERT_TRUE(locked->ok());
            }
            ScriptedMessages boxes;
            if (!c.refusal.isEmpty())
                boxes.expect(c.refusal);
            Startup s(started);
            // The refusal text decides both sides: a row without one must start, a row with one
            // must end with false.
            EXPECT_EQ(s.Main(), c.refusal.isEmpty());
            EXPECT_TRUE(boxes.allAnswered());
        }
        if (c.refusal.isEmpty()) {
            ASSERT_NE(started.MainForm, nullptr);
            EXPECT_TRUE(started.MainForm->isVisible());
            const QSqlDatabase db = started.DbConn();
            EXPECT_EQ(platform::db::scalar(db, "select count(*) from A01").toInt(), 300);
            // The committed names end in a number, as in 候选人300, so a name ending in X could only
            // come from the killed writer. LIKE ignores the case of ASCII letters, so x would be
            // found too.
            EXPECT_EQ(platform::db::scalar(db, "select count(*) from A01 where A0101 like '%X'").toInt(), 0);
            EXPECT_EQ(platform::db::scalar(db, "PRAGMA integrity_check").toString(), "ok");
            // Nothing is left to roll back: a reader that may not write reads the file as it is.
            EXPECT_EQ(countReadOnly(folder.dbPath(), "select count(*) from A01 where A0101 like '%X'"), "0");
        } else {
            // Nothing touched the file, and the journal that holds its committed pages stays.
            EXPECT_EQ(TestHome::fileDigest(folder.dbPath()), killed);
            // The spilled pages can only be undone from the journal. Deleting it would make the
            // half-finished write permanent.
            EXPECT_GT(QFileInfo(folder.dbPath() + "-journal").size(), 0);
            EXPECT_EQ(started.MainForm, nullptr);
        }
        // The fixture's destructor knows only its own state, so each round removes its window and
        // connection itself, before its folder goes.
        delete started.MainForm;
        deleteTopLevelWindows();
        if (QSqlDatabase::contains(started.DbConnName)) {
            QSqlDatabase::database(started.DbConnName, false).close();
            QSqlDatabase::removeDatabase(started.DbConnName);
        }
    }
}

TEST_F(StartupFixture, LockLeftByAnotherComputerNamesItAndTheFileToDelete)
{
    // What QLockFile writes: process id, program name, host name.
    const QByteArray lock = "4242\nQuendal\nzhangsan-pc\n";
    ASSERT_NO_FATAL_FAILURE(writeFile(home.file("Quenbase.lock"), lock));
    ScriptedMessages boxes;
    boxes.expect("zhangsan-pc");
    Startup s(state);
    EXPECT_FALSE(s.Main());
    const auto box = boxes.only();
    EXPECT_EQ(box.text, "程序正在计算机“zhangsan-pc”上使用本程序文件夹运行，不能同时启动。\n"
                        "如果程序在那台计算机上已经不再运行（例如程序文件夹是在程序运行时复制过来的），"
                        "请删除程序文件夹中的文件 Quenbase.lock，然后重新启动程序。");
    EXPECT_EQ(box.title, "重要提示");
    EXPECT_EQ(box.icon, Icon::Exclamation);
    // The program must leave the lock file alone, because the other computer may really be
    // running; removing it is left to the user.
    EXPECT_EQ(readFile(home.file("Quenbase.lock")), lock);
    EXPECT_FALSE(QSqlDatabase::contains(state.DbConnName));
    EXPECT_EQ(state.MainForm, nullptr);

    // Once the clerk has removed it, the program starts.
    QFile::remove(home.file("Quenbase.lock"));
    ScriptedMessages none;
    Startup again(state);
    EXPECT_TRUE(again.Main());
}

TEST_F(StartupFixture, EveryWindowCarriesTheProgramsEmblem)
{
    // The icon belongs to the whole application and may still be set from an earlier test.
    // Clearing it shows that this start sets it.
    QApplication::setWindowIcon(QIcon());
    ScriptedMessages boxes;
    Startup s(state);
    ASSERT_TRUE(s.Main());
    // QIcon has no comparison of its own, so the icons are compared as the images they give at 32
    // by 32.
    const QImage emblem = emblemIcon().pixmap(32, 32).toImage();
    EXPECT_FALSE(QApplication::windowIcon().isNull());
    EXPECT_EQ(QApplication::windowIcon().pixmap(32, 32).toImage(), emblem);
    ASSERT_NE(state.MainForm, nullptr);
    EXPECT_EQ(state.MainForm->windowIcon().pixmap(32, 32).toImage(), emblem);
    // Small and large sizes are painted for the size asked, not scaled from one.
    EXPECT_TRUE(QApplication::windowIcon().availableSizes().contains(QSize(16, 16)));
    EXPECT_TRUE(QApplication::windowIcon().availableSizes().contains(QSize(256, 256)));
}

TEST_F(StartupFixture, VersionRowCases)
{
    struct Case {
        const char *name;
        QStringList statements;
        const char *version;
        const char *title;
    };
    // The row with VerCod 5 is inserted before the one with 2, so taking the first row inserted
    // would give V5 instead of V2. An empty text counts as missing just as NULL does, and each
    // column falls back on its own: an empty Ver gives V1.0 while the title 题 is kept.
    const Case cases[] = {
        {"no rows", {"delete from Version"}, "V1.0", "VelmarArvesh的科学、技术、管理专家评选系统"},
        {"two rows: smallest VerCod wins",
         {"delete from Version", "insert into Version values (5, 'V5', '五', '08')",
          "insert into Version values (2, 'V2', '二', '08')"},
         "V2",
         "二"},
        {"empty Ver", {"update Version set Ver = '', VerRemark = '题'"}, "V1.0", "题"},
        {"null Ver and VerRemark",
         {"update Version set Ver = NULL, VerRemark = NULL"},
         "V1.0",
         "VelmarArvesh的科学、技术、管理专家评选系统"},
        {"empty VerRemark",
         {"update Version set Ver = 'V9', VerRemark = ''"},
         "V9",
         "VelmarArvesh的科学、技术、管理专家评选系统"},
    };
    for (const Case &c : cases) {
        // Every case gets its own folder, but all use the fixture's connection name, so a round
        // has to remove the connection before the next begins. If an assertion ends the test
        // early, the fixture's destructor still closes it.
        TestHome h;
        insertUserUnit(h.db());
        for (const QString &st : c.statements)
            platform::db::exec(h.db(), st);
        AppState st;
        st.ProgramDir = h.path();
        st.DbConnName = state.DbConnName;
        ScriptedMessages boxes;
        Startup s(st);
        ASSERT_TRUE(s.Main()) << c.name;
        EXPECT_EQ(st.AppVersion, c.version) << c.name;
        EXPECT_EQ(st.AppTitle, c.title) << c.name;
        EXPECT_TRUE(boxes.shown().isEmpty()) << c.name;
        delete st.MainForm;
        QSqlDatabase::database(st.DbConnName, false).close();
        QSqlDatabase::removeDatabase(st.DbConnName);
    }
}

TEST_F(StartupFixture, MissingVersionTableGivesDefaultsAfterTwoCriticalMessages)
{
    sql("drop table Version");
    ScriptedMessages boxes;
    // Version and title are read by separate steps, and each reports the missing table in its own
    // box before it takes its default. Neither failure stops the start-up, hence two boxes and a
    // main window.
    boxes.expect("数据库操作失败。").expect("数据库操作失败。");
    Startup s(state);
    ASSERT_TRUE(s.Main());
    ASSERT_EQ(boxes.shown().size(), 2);
    EXPECT_EQ(boxes.shown()[0].text, "数据库操作失败。");
    EXPECT_EQ(boxes.shown()[0].details, "no such table: Version");
    EXPECT_EQ(boxes.shown()[1].details, "no such table: Version");
    EXPECT_EQ(boxes.shown()[0].title, "提取应用程序版本号");
    EXPECT_EQ(boxes.shown()[1].title, "获取应用程序名称");
    EXPECT_EQ(boxes.shown()[0].icon, Icon::Critical);
    EXPECT_EQ(boxes.shown()[1].icon, Icon::Critical);
    EXPECT_EQ(state.AppVersion, "V1.0");
    EXPECT_EQ(state.AppTitle, "VelmarArvesh的科学、技术、管理专家评选系统");
}

TEST_F(StartupFixture, BrowseOptionsFromIniFile)
{
    struct Case {
        const char *name;
        const char *content; // nullptr: no file
        int listType, orderType;
    };
    // The defaults are 1 for ListType and 2 for OrderType, and each is kept on its own when its
    // value is missing, empty or not a number. There is no range check: 7 and -3 come through.
    // Halves go to the even neighbour, so 2.5 and 1.5 both give 2.
    const Case cases[] = {
        {"no file", nullptr, 1, 2},
        {"ListType 2, no OrderType", "[Person]\r\nListType=2\r\n", 2, 2},
        {"letters keep the default", "[Person]\r\nListType=abc\r\nOrderType=1\r\n", 1, 1},
        {"one-character values", "[Person]\nListType=1\nOrderType=1\n", 1, 1},
        {"other numbers are taken as they are", "[Person]\nListType=7\nOrderType=-3\n", 7, -3},
        {"fractions round half to even", "[Person]\nListType=2.5\nOrderType=1.5\n", 2, 2},
        {"empty values keep the defaults", "[Person]\nListType=\nOrderType=\n", 1, 2},
        {"other section", "[Other]\nListType=2\nOrderType=1\n", 1, 2},
    };
    for (const Case &c : cases) {
        // Removes what the previous case wrote, as the first case and a null content mean that
        // there is no file.
        QFile::remove(home.file("PersonList.Ini"));
        if (c.content)
            writeIni(c.content);
        // 99 is neither a default nor an expected value, so an option that LoadIniOptions() failed
        // to set would show.
        state.ListType = 99;
        state.OrderType = 99;
        Startup s(state);
        s.LoadIniOptions();
        EXPECT_EQ(state.ListType, c.listType) << c.name;
        EXPECT_EQ(state.OrderType, c.orderType) << c.name;
    }
}

TEST(ReadIni, CutsAt254Characters)
{
    TestHome home(false);
    // The value has 300 characters and comes back with 254, without an error. A missing key and a
    // missing file can't be told apart: both give an empty text.
    ASSERT_NO_FATAL_FAILURE(writeFile(home.file("x.ini"), "[S]\nK=" + QByteArray(300, 'a') + "\n"));
    EXPECT_EQ(Startup::ReadIni("S", "K", home.file("x.ini")).size(), 254);
    EXPECT_EQ(Startup::ReadIni("S", "Missing", home.file("x.ini")), QString());
    EXPECT_EQ(Startup::ReadIni("S", "K", home.file("none.ini")), QString());
}

TEST(ProgramFolder, CommandLineThenEnvironmentThenExecutableFolder)
{
    // The variable may be set in the shell that runs the tests and would hide the fallback to the
    // folder of the executable.
    qunsetenv("QUENDAL_HOME");
    EXPECT_EQ(ResolveProgramDir({"Quendal", "--home", "/tmp/a"}), "/tmp/a");
    EXPECT_EQ(ResolveProgramDir({"Quendal", "--home=/tmp/b"}), "/tmp/b");
    EXPECT_EQ(ResolveProgramDir({"Quendal"}), QCoreApplication::applicationDirPath());
    // With the variable set, it wins over the executable's folder, but --home still wins over the
    // variable.
    qputenv("QUENDAL_HOME", "/tmp/c");
    EXPECT_EQ(ResolveProgramDir({"Quendal"}), "/tmp/c");
    EXPECT_EQ(ResolveProgramDir({"Quendal", "--home", "/tmp/a"}), "/tmp/a");
    // The environment is shared by the whole process, so the variable is taken out again for the
    // tests that follow.
    qunsetenv("QUENDAL_HOME");
}

TEST(Translations, StandardButtonsReadChinese)
{
    InstallChineseTranslations(*qApp);
    // Translations differ in where they put the & and in what follows the word, such as a shortcut
    // letter in brackets, so only the first character is compared. When no translation is found,
    // translate() returns the English source text and the check fails.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes").remove('&').left(1), "是");
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "取消");
}
