/*
 * Makes the import, the export and the unpacking of a package fail on purpose, through a full
 * disk, a locked folder, a damaged archive or a missing table, and checks what the clerk is told
 * and what is left behind. The fixture supplies a database with two units, the program state that
 * points to it and a package to fill. A test scripts the expected box, puts the fault in place for
 * one inner block, runs the operation there, and examines box, files and database once the fault
 * is lifted. The box text stays Chinese, while the words of the libraries belong in its details.
 */
#include "DatabaseFaults.h"
#include "FileSizeLimit.h"
#include "NoSpaceLeft.h"
#include "Permissions.h"
#include "ScriptedMessages.h"
#include "TestFiles.h"
#include "TestHome.h"
#include "ZipParts.h"
#include "core/shell/AppState.h"
#include "core/shell/ProgramFiles.h"
#include "exchange/DataPackage.h"
#include "exchange/PackageMerge.h"
#include "exchange/UnzipToFolder.h"
#include "platform/Db.h"
#include "tests/exchange/PackageFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using namespace quendal;
using platform::db::exec;

namespace {

struct ExchangeWriteFailureTest : ::testing::Test {
    TestHome home;
    QSqlDatabase db = home.db();
    AppState state;
    PackageFixture package;
    QTemporaryDir out;

    ExchangeWriteFailureTest()
    {
        state.ProgramDir = home.path();
        state.DbConnName = db.connectionName();
        state.PhotoPath = home.file("QuenPhotos");
        state.UserUnitCode = "001000000000000";
        exec(db, "insert into KDTB76(DmCod, DmLevCod, DmCpt) values('001000000000000','001','本单位')");
        // The sending unit. Its level code 001002 is what the tests hand to MergePackage as the
        // last argument.
        exec(db, "insert into KDTB76(DmCod, DmLevCod, DmCpt) values('001002000000000','001002','发送单位')");
    }

    // A package of `count` candidates of this unit from the sending unit; their ids.
    QStringList writePackageOf(int count)
    {
        QVector<FixtureCandidate> candidates;
        QStringList ids;
        // Numbering starts at 1, so a count of 2 gives 候选人1 and 候选人2. The ids come back in the
        // same order.
        for (int i = 1; i <= count; ++i) {
            candidates.append({newCandidateId(), QStringLiteral("候选人%1").arg(i), i, "001000000000000"});
            ids << candidates.last().id;
        }
        package.writePackage(candidates, {{"001000000000000", "001", "发送单位"}});
        return ids;
    }
};

TEST_F(ExchangeWriteFailureTest, AnImportThatCannotWriteSaysSoInChineseAndChangesNothing)
{
    // Without this the disk-full faults could not be produced, and the test would prove nothing.
    ASSERT_TRUE(DiskFull::available());
    const QStringList ids = writePackageOf(300);
    for (const DbFault &fault : dbFaults()) {
        SCOPED_TRACE(fault.name);
        // Taken anew for each fault, so a change to the file is blamed on the fault that caused
        // it.
        const QByteArray before = TestHome::fileDigest(home.dbPath());
        ScriptedMessages boxes;
        boxes.expect(QStringLiteral("人员信息没有导入：") + fault.reason);
        {
            // Lives only for this block: the digest and the box are examined after the fault is
            // gone.
            const ScopedDbFault inPlace(fault, db);
            EXPECT_EQ(MergePackage(state, package.path(), ids, "001002"), MergeOutcome::Refused);
        }
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.only().title, "人员信息导入");
        EXPECT_TRUE(boxes.only().text.contains("数据库中的数据没有任何改变。")) << boxes.only().text.toStdString();
        EXPECT_TRUE(boxes.only().details.contains(fault.libraryText)) << boxes.only().details.toStdString();
        EXPECT_EQ(TestHome::fileDigest(home.dbPath()), before);
    }
    // Once the disk has room again the same package goes in.
    ScriptedMessages boxes;
    // The failed tries must have left no candidate behind, since the count below is exactly the
    // 300 of the package.
    EXPECT_EQ(MergePackage(state, package.path(), ids, "001002"), MergeOutcome::Merged);
    EXPECT_EQ(platform::db::scalar(db, "select count(*) from A01").toInt(), 300);
}

// What lies on the disk at the moment a box appears.
class DiskAtTheBox : public ScriptedMessages {
public:
    explicit DiskAtTheBox(const QString &dbPath) : m_dbPath(dbPath) {}
    platform::Answer show(const platform::MessageRequest &request) override
    {
        // Recorded before the base class answers the box. A look at the disk after MergePackage
        // has returned could not tell whether the undoing was finished before the clerk was told.
        journal << hasJournal(m_dbPath);
        integrity << integrityOfFileAlone(m_dbPath);
        return ScriptedMessages::show(request);
    }
    QList<bool> journal;
    QStringList integrity;

private:
    QString m_dbPath;
};

TEST_F(ExchangeWriteFailureTest, AnImportWhoseCommitFillsTheDiskIsUndoneOnTheDiskBeforeItSaysSo)
{
    ASSERT_TRUE(DiskFull::available());
    const QStringList ids = writePackageOf(2000);
    // One candidate who is there before the import, so the database to be restored is not empty;
    // the count at the end must be 1 again.
    exec(db, "insert into A01(A00, A0199, A0101, A0115A) values(?,1,'张三','001000000000000')", {newCandidateId()});
    // A package larger than the connection's cache: its pages go into the file before the commit.
    exec(db, "PRAGMA cache_size = 20");
    // Taken after the insert, so it stands for the state the failed import has to return to.
    const QByteArray before = TestHome::fileDigest(home.dbPath());
    DiskAtTheBox boxes(home.dbPath());
    boxes.expect(QStringLiteral("人员信息没有导入：磁盘已满"));
    {
        // Room for the journal of the few pages the merge changes, not for the pages it adds.
        const DiskFull full(64 * 1024);
        EXPECT_EQ(MergePackage(state, package.path(), ids, "001002"), MergeOutcome::Refused);
    }
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_TRUE(boxes.only().text.contains("数据库中的数据没有任何改变。")) << boxes.only().text.toStdString();
    // A single element each: one box was shown, and at that moment there was no journal beside the
    // database. The "ok" is SQLite's answer for a sound file.
    EXPECT_EQ(boxes.journal, QList<bool>({false}));
    EXPECT_EQ(boxes.integrity, QStringList({"ok"}));
    EXPECT_EQ(TestHome::fileDigest(home.dbPath()), before);
    EXPECT_EQ(platform::db::scalar(db, "select count(*) from A01").toInt(), 1);
    // The connection closes as a quit closes it: nothing is left beside the file.
    db.close();
    // The pattern covers the names SQLite gives its side files, such as Quenbase.db-journal and
    // Quenbase.db-wal.
    EXPECT_EQ(QDir(home.path()).entryList({"Quenbase.db-*"}, QDir::Files | QDir::Hidden), QStringList());
}

TEST_F(ExchangeWriteFailureTest, AnExportOntoAFullDiskSaysSoAndLeavesNoPackage)
{
    exec(db, "insert into A01(A00, A0199, A0101, A0115A) values(?,1,'张三','001000000000000')", {newCandidateId()});
    // The id was made inside the insert above, so it is read back from the only row.
    const QString id = platform::db::scalar(db, "select A00 from A01").toString();
    const QString path = out.filePath("unit.arj");
    ScriptedMessages boxes;
    boxes.expect("数据包没有导出：磁盘已满");
    {
        // Files may not grow past 2048 bytes within this block. The system reports that as "File
        // too large", which the details must carry, while the clerk reads of a full disk.
        const FileSizeLimit full(2048);
        ASSERT_TRUE(full.isSet());
        EXPECT_FALSE(PersonDataEmport(state, path, {id}));
    }
    EXPECT_EQ(boxes.only().title, "人员信息导出");
    EXPECT_TRUE(boxes.only().details.contains("File too large")) << boxes.only().details.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path));
    // Hidden files are listed as well, so a half-written package under a temporary name would be
    // noticed.
    EXPECT_TRUE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(ExchangeWriteFailureTest, AnExportIntoAFolderThatCannotBeWrittenSaysSo)
{
    exec(db, "insert into A01(A00, A0199, A0101, A0115A) values(?,1,'张三','001000000000000')", {newCandidateId()});
    const QString id = platform::db::scalar(db, "select A00 from A01").toString();
    const QString folder = out.filePath("locked");
    ASSERT_TRUE(QDir().mkpath(folder));
    ScriptedMessages boxes;
    {
        // The lock ends with the block, so that the temporary folder can be removed when the test
        // is over.
        const ReadOnlyFolder locked(folder);
        if (!locked.ok())
            GTEST_SKIP() << "this file system keeps no immutable flag, so root can write any folder";
        // Scripted only after the skip above, so a skipped test leaves no expected box that never
        // came.
        boxes.expect("数据包没有导出：文件或所在文件夹是只读的");
        EXPECT_FALSE(PersonDataEmport(state, QDir(folder).filePath("unit.arj"), {id}));
    }
    EXPECT_FALSE(boxes.only().details.isEmpty());
    EXPECT_TRUE(QDir(folder).isEmpty());
}

TEST_F(ExchangeWriteFailureTest, ADamagedPackageIsNotUnpackedAndTheArchiveLibrarysWordsGoToTheDetails)
{
    // A deflated entry whose compressed bytes were spoiled after packing.
    QByteArray xml = "<xml>";
    // Enough rows for the compressed data to reach well beyond the bytes spoiled below.
    for (int i = 0; i < 2000; ++i)
        xml += "<z:row A00='" + QByteArray::number(i) + "'/>";
    QByteArray zip = ziptest::zipOf({{"A08.xml", xml}});
    // A local header has 30 fixed bytes and "A08.xml" has 7, so the data starts at offset 37.
    // Bytes 41 to 76 are overwritten; the directory at the end of the zip stays whole, so the
    // archive opens and the damage shows when the entry is inflated. Another entry name or an
    // extra field in the header would shift the offset.
    const int data = 30 + 7; // the local header and the entry's name
    for (int i = data + 4; i < data + 40; ++i)
        zip[i] = char(0xFF);
    const QString path = out.filePath("上报.arj");
    writeFile(path, zip);

    ScriptedMessages boxes;
    boxes.expect("数据包没有解压：压缩文件已损坏，或不是压缩文件");
    EXPECT_FALSE(UnzipToFolder(db, path, out.filePath("inputTemp")));
    EXPECT_EQ(boxes.only().title, "文件解压");
    EXPECT_TRUE(boxes.only().details.contains("A08.xml")) << boxes.only().details.toStdString();
    EXPECT_FALSE(boxes.only().text.contains("error", Qt::CaseInsensitive));
}

TEST_F(ExchangeWriteFailureTest, ADatabaseFailureWhileThePackageIsCheckedIsSaidInChineseWithTheDriversWordsInTheDetails)
{
    const QString id = newCandidateId();
    package.writePackage({{id, QStringLiteral("张三"), 1, "001000000000000"}}, {{"001000000000000", "001", "发送单位"}});
    // The check reads the sets' captions before anything is written; without their table the driver fails.
    exec(db, "alter table S_InfoItem rename to S_InfoItem_gone");

    ScriptedMessages boxes;
    boxes.expectDbFailure("no such table");
    EXPECT_EQ(MergePackage(state, package.path(), {id}, "001002"), MergeOutcome::Refused);
    EXPECT_EQ(boxes.only().title, "人员信息导入");
    // The driver's "no such table" must not slip into the text the clerk reads.
    EXPECT_FALSE(boxes.only().text.contains("table", Qt::CaseInsensitive)) << boxes.only().text.toStdString();
    EXPECT_EQ(platform::db::scalar(db, "select count(*) from A01").toInt(), 0);
}

struct FullFolderCase {
    const char *what;
    QString folder; // the program folder's subfolder that is full
    QString message;
    QString title;
    // Called while the folder is full. It gets the fixture as a parameter, so the cases need not
    // capture the test.
    std::function<void(ExchangeWriteFailureTest &)> run;
};

TEST_F(ExchangeWriteFailureTest, AFullProgramFolderIsSaidInTheClerksWordsWithThePathsInTheDetails)
{
    // The program speaks Chinese, and so does Qt's own word for the full disk.
    const ChineseSystemTexts chinese;
    const QString id = newCandidateId();
    // The cases run in this order on one fixture and share its database, so each has to leave A01
    // empty for the next.
    const QList<FullFolderCase> cases = {
        {"the unpacking of a package", files::ImportWork, "数据包没有解压：磁盘已满。请腾出磁盘空间后再试。", "文件解压",
         [](ExchangeWriteFailureTest &t) {
             const QString archive = t.out.filePath("上报.arj");
             writeFile(archive, ziptest::zipOf({{"KDTB76.xml", QByteArray(5000, 'x')}}));
             EXPECT_FALSE(UnzipToFolder(t.db, archive, t.home.file(files::ImportWork)));
         }},
        {"the photos of an import", files::Photos,
         "人员信息没有导入：磁盘已满。数据库中的数据没有任何改变。请腾出磁盘空间后再试。", "人员照片导入",
         [id](ExchangeWriteFailureTest &t) {
             t.package.writePackage({{id, QStringLiteral("张三"), 1, "001000000000000"}},
                                    {{"001000000000000", "001", "发送单位"}});
             // The photo bears the candidate's id, which gives the import something to write into
             // the full folder. The failure comes under the photo title, yet the candidate must
             // not stay in the database either.
             t.package.writeBytes(id + ".jpg", QByteArray(5000, 'j'));
             EXPECT_EQ(MergePackage(t.state, t.package.path(), {id}, "001002"), MergeOutcome::Refused);
             EXPECT_EQ(platform::db::scalar(t.db, "select count(*) from A01").toInt(), 0);
         }},
        {"the work folder of an export", files::ExportWork, "数据包没有导出：磁盘已满。请腾出磁盘空间后再试。",
         "人员信息导出",
         [id](ExchangeWriteFailureTest &t) {
             exec(t.db, "insert into A01(A00, A0199, A0101, A0115A) values(?,1,'张三','001000000000000')", {id});
             EXPECT_FALSE(PersonDataEmport(t.state, t.out.filePath("unit.arj"), {id}));
             EXPECT_FALSE(QFileInfo::exists(t.out.filePath("unit.arj")));
             // The candidate was only there to be exported; removing the row restores the empty
             // table.
             exec(t.db, "delete from A01");
         }},
    };
    for (const FullFolderCase &c : cases) {
        SCOPED_TRACE(c.what);
        // The folder has to exist before NoSpaceLeft is set on it.
        ASSERT_TRUE(QDir().mkpath(home.file(c.folder)));
        ScriptedMessages boxes;
        boxes.expect(c.message);
        {
            const NoSpaceLeft full(home.file(c.folder));
            c.run(*this);
        }
        ASSERT_EQ(boxes.shown().size(), 1);
        const platform::MessageRequest box = boxes.only();
        EXPECT_EQ(box.text, c.message);
        EXPECT_EQ(box.title, c.title);
        // Where it happened is for the one who looks into it: the details.
        EXPECT_TRUE(box.details.contains(QDir::toNativeSeparators(home.file(c.folder)))) << box.details.toStdString();
        // Looked up in Qt's own translation context, so the expected words follow the Chinese
        // texts installed at the top of the test.
        EXPECT_TRUE(box.details.contains(QCoreApplication::translate("QIODevice", "No space left on device")))
            << box.details.toStdString();
    }
}

} // namespace
