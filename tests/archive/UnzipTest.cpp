/*
 * Runs cUnzip from listing to unpacking on small archives built for the purpose. The path is the
 * same throughout: setZipFile names the archive, Directory optionally fills a table numbered from
 * 1, setFileSelected narrows it, and Unzip writes to the folder given by setUnzipFolder. Results
 * are read from the return value, LastError and the files on disk. The handlers for prompts,
 * progress, cancelling and overwriting run inside Unzip, so the locals they capture by reference
 * must outlive that call.
 */
#include "archive/Bundra.h"
#include "tests/archive/ArchiveFixtures.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zip.h>

using namespace bundra;
using namespace fixtures;

namespace {

// googletest builds a new fixture for each test, so every test starts with an empty folder and can
// reuse plain names such as out.
class UnzipTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    QString path(const QString &relative) const { return tmp.filePath(relative); }
};

TEST_F(UnzipTest, DirectoryFillsTheEntryTable)
{
    // Chosen for both ways of storing: ccc is too short for deflate to gain anything, while 1000
    // equal bytes shrink to well under 100.
    buildArchive(path("t.zip"), {{"a/b/c.txt", "ccc"}, {"a/b/", ""}, {"x.txt", QByteArray(1000, 'x')}});
    cUnzip u;
    EXPECT_EQ(u.FileCount(), 0);
    u.setZipFile(path("t.zip"));
    ASSERT_EQ(u.Directory(), 0) << u.LastError().toStdString();
    ASSERT_EQ(u.FileCount(), 2); // the folder entry is not listed
    // The folder part uses backslashes and has no separator at the end, although the archive
    // stores a/b/c.txt with slashes.
    EXPECT_EQ(u.FileDirectory(1), "a\\b");
    EXPECT_EQ(u.Filename(1), "c.txt");
    EXPECT_EQ(u.FileSize(1), 3);
    EXPECT_EQ(u.FileCRC(1), crc32("ccc"));
    EXPECT_EQ(u.FileCompressionMethod(1), "Stored");
    // The ratio is the packed size as a percentage of the full size: 3 of 3 bytes is 100, so a
    // smaller number means better packing.
    EXPECT_EQ(u.FileCompressionRatio(1), 100);
    EXPECT_EQ(u.FilePackedSize(1), 3);
    EXPECT_EQ(u.FileDirectory(2), "");
    EXPECT_EQ(u.Filename(2), "x.txt");
    EXPECT_EQ(u.FileCompressionMethod(2), "Deflate");
    EXPECT_LT(u.FilePackedSize(2), 100);

    // Listing again appends; naming the archive again empties the table.
    ASSERT_EQ(u.Directory(), 0);
    EXPECT_EQ(u.FileCount(), 4);
    EXPECT_EQ(u.Filename(3), "c.txt");
    u.setZipFile(path("t.zip"));
    EXPECT_EQ(u.FileCount(), 0);

    // The table has just been emptied, so 1 is as far out of range as 0 and -1.
    for (const int bad : {0, 1, -1})
        EXPECT_EQ(errorNumber([&] { u.Filename(bad); }), ArchiveError::SubscriptOutOfRange) << bad;
    EXPECT_EQ(errorNumber([&] { u.setFileSelected(1, false); }), ArchiveError::SubscriptOutOfRange);
}

TEST_F(UnzipTest, SelectedEntriesOnly)
{
    // Numbers follow the order in the archive, which makes dir/two.txt entry 2. The expected lists
    // below are in the order tree gives, where three.txt comes before two.txt.
    buildArchive(path("s.zip"), {{"one.txt", "1"}, {"dir/two.txt", "2"}, {"three.txt", "3"}});
    struct Case {
        QList<bool> selected;
        QStringList expected;
    };
    const Case cases[] = {
        {{true, false, true}, {"one.txt", "three.txt"}},
        {{false, true, false}, {"two.txt"}},
        {{true, true, true}, {"one.txt", "three.txt", "two.txt"}},
        {{false, false, false}, {"one.txt", "three.txt", "two.txt"}}, // none selected means all
    };
    int round = 0;
    for (const Case &c : cases) {
        cUnzip u;
        u.setZipFile(path("s.zip"));
        ASSERT_EQ(u.Directory(), 0);
        for (int i = 0; i < c.selected.size(); ++i)
            u.setFileSelected(i + 1, c.selected[i]);
        EXPECT_EQ(u.FileSelected(2), c.selected[1]);
        // A folder for each round; files left by the round before would otherwise show up in tree.
        const QString out = path(QString("out%1").arg(round++));
        u.setUnzipFolder(out);
        EXPECT_TRUE(u.Unzip()) << u.LastError().toStdString();
        EXPECT_EQ(tree(out), c.expected);
    }

    // The archive changed after listing: the selection still finds its entry by name,
    // and an entry that is gone is reported.
    cUnzip u;
    u.setZipFile(path("s.zip"));
    ASSERT_EQ(u.Directory(), 0);
    // Switches off entries 1 and 3, which leaves dir/two.txt as the one chosen. Directory is not
    // called again after this, so the table keeps describing the first archive while the file
    // changes below it.
    u.setFileSelected(1, false);
    u.setFileSelected(3, false);
    buildArchive(path("s.zip"), {{"three.txt", "3"}, {"dir/two.txt", "2 again"}});
    u.setUnzipFolder(path("moved"));
    EXPECT_TRUE(u.Unzip()) << u.LastError().toStdString();
    EXPECT_EQ(tree(path("moved")), QStringList({"two.txt"}));
    // The new text shows that the data comes from the archive as it is now, not as it was when
    // listed.
    EXPECT_EQ(readFile(path("moved/two.txt")), "2 again");

    buildArchive(path("s.zip"), {{"three.txt", "3"}});
    // The one chosen entry no longer exists. That must fail and name it, and must not fall back to
    // the rule that no selection means all.
    u.setUnzipFolder(path("gone"));
    EXPECT_FALSE(u.Unzip());
    EXPECT_TRUE(u.LastError().contains("two.txt")) << u.LastError().toStdString();
}

TEST_F(UnzipTest, OverwriteRulesAndPromptAnswers)
{
    buildArchive(path("o.zip"), {{"f1.txt", "new"}, {"sub/f2.txt", "new"}, {"f3.txt", "new"}});
    // The answers are used in turn, one for each question, and prompts is the number of questions
    // expected, which can be lower than the number of files.
    struct Case {
        const char *what;
        bool overwriteExisting, prompt, handler;
        QList<int> answers;
        QStringList expected; // f1, f2, f3
        int prompts;
    };
    // 102 replaces this file, 100 keeps it, 103 replaces it and all later ones, 104 keeps it and
    // all later ones. With {100, 103} f1 stays old, f2 becomes new and f3 follows without a
    // question, so there are 2 prompts. A number outside these keeps the file and the next one is
    // asked about again.
    const Case cases[] = {
        {"overwrite existing", true, true, true, {}, {"new", "new", "new"}, 0},
        {"neither", false, false, true, {}, {"old", "old", "old"}, 0},
        {"prompt, no handler", false, true, false, {}, {"old", "old", "old"}, 0},
        {"this one each time", false, true, true, {102, 100, 102}, {"new", "old", "new"}, 3},
        {"all from now on", false, true, true, {100, 103}, {"old", "new", "new"}, 2},
        {"none from now on", false, true, true, {102, 104}, {"new", "old", "old"}, 2},
        {"not an answer", false, true, true, {101, 105, 0}, {"old", "old", "old"}, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // f2.txt is written beside the others and not under sub, because folder names are off and
        // sub/f2.txt will be unpacked to that place.
        const QString out = path(QString::fromUtf8(c.what));
        for (const char *name : {"f1.txt", "f2.txt", "f3.txt"})
            writeStampedFile(out + "/" + name, "old");
        cUnzip u;
        u.setZipFile(path("o.zip"));
        u.setUnzipFolder(out);
        u.setOverwriteExisting(c.overwriteExisting);
        u.setPromptToOverwrite(c.prompt);
        QStringList asked;
        if (c.handler)
            u.OverwritePrompt = [&](const QString &sFIle, EUZOverWriteResponse &eResponse) {
                // The response arrives set to keep the file, so a handler that leaves it alone
                // loses nothing.
                EXPECT_EQ(eResponse, euzDoNotOverwrite);
                // Uses the size before the name is added below, which is the index of the current
                // question. Past the end of the list the answer is 100.
                eResponse = static_cast<EUZOverWriteResponse>(c.answers.value(asked.size(), 100));
                asked << sFIle;
            };
        EXPECT_TRUE(u.Unzip()) << u.LastError().toStdString(); // a file kept by choice is not a failure
        EXPECT_EQ(QStringList({readFile(out + "/f1.txt"), readFile(out + "/f2.txt"), readFile(out + "/f3.txt")}),
                  c.expected);
        EXPECT_EQ(asked.size(), c.prompts);
        // The guard is needed because indexing a shorter list is out of bounds. The prompt names
        // the entry by its path in the archive, though the file goes to the flat folder.
        if (asked.size() > 1) {
            EXPECT_EQ(asked[1], "sub\\f2.txt");
        }
    }
}

TEST_F(UnzipTest, ExtractOnlyNewerKeepsNewerFiles)
{
    // Written with libzip directly so that both entries can be given the time stamp(10), between
    // the two files on disk. The 8 is the length of the literal, and the 0 after it tells libzip
    // not to free it.
    zip_t *z = zip_open(QFile::encodeName(path("n.zip")).constData(), ZIP_CREATE | ZIP_TRUNCATE, nullptr);
    ASSERT_NE(z, nullptr);
    for (const char *name : {"older.txt", "newer.txt"}) {
        const zip_int64_t i = zip_file_add(z, name, zip_source_buffer(z, "archived", 8, 0), 0);
        zip_file_set_mtime(z, zip_uint64_t(i), time_t(stamp(10).toSecsSinceEpoch()), 0);
    }
    ASSERT_EQ(zip_close(z), 0);
    writeStampedFile(path("out/older.txt"), "on disk", stamp(5));
    writeStampedFile(path("out/newer.txt"), "on disk", stamp(15));
    cUnzip u;
    u.setZipFile(path("n.zip"));
    u.setUnzipFolder(path("out"));
    u.setOverwriteExisting(true);
    // Works together with setOverwriteExisting: 10 is later than 5, so older.txt is replaced and
    // takes the archived time, while 15 is later than 10, so newer.txt stays. Keeping it does not
    // count as a failure.
    u.setExtractOnlyNewer(true);
    EXPECT_TRUE(u.Unzip()) << u.LastError().toStdString();
    EXPECT_EQ(readFile(path("out/older.txt")), "archived");
    EXPECT_EQ(QFileInfo(path("out/older.txt")).lastModified(), stamp(10));
    EXPECT_EQ(readFile(path("out/newer.txt")), "on disk");
}

TEST_F(UnzipTest, MissingOrDamagedArchivesAreReported)
{
    // b.txt is short enough to be stored unpacked, so its text can be found and changed in the raw
    // archive further down.
    buildArchive(path("good.zip"), {{"a.txt", QByteArray(5000, 'a')}, {"b.txt", "stored text"}});
    const QByteArray good = readFile(path("good.zip"));
    writeStampedFile(path("garbage.zip"), QByteArray(4096, 'g'));
    writeStampedFile(path("empty.zip"), "");
    // The end record is at the end of a ZIP file, so the first half has lost it and the directory
    // cannot be located.
    writeStampedFile(path("truncated.zip"), good.left(good.size() / 2));
    QDir().mkpath(path("folder.zip"));

    for (const char *name : {"missing.zip", "garbage.zip", "empty.zip", "truncated.zip", "folder.zip"}) {
        SCOPED_TRACE(name);
        cUnzip u;
        u.setZipFile(path(name));
        EXPECT_NE(u.Directory(), 0);
        EXPECT_TRUE(u.LastError().contains(path(name))) << u.LastError().toStdString();
        EXPECT_EQ(u.FileCount(), 0);
        u.setUnzipFolder(path("out"));
        // Overwriting is allowed and the folder is shared by all rounds, so the empty tree below
        // comes from the archives being rejected and from nothing else.
        u.setOverwriteExisting(true);
        EXPECT_FALSE(u.Unzip());
        EXPECT_FALSE(u.LastError().isEmpty());
        EXPECT_EQ(tree(path("out")), QStringList());
    }

    // Damaged data: the entry fails its check and an earlier file of that name survives.
    QByteArray damaged = good;
    const qsizetype at = damaged.indexOf("stored text");
    ASSERT_GT(at, 0);
    // One changed letter leaves sizes and headers intact, so the stored checksum is what gives it
    // away, and that is known after the last byte. The earlier b.txt can survive just because it
    // is not replaced before then.
    damaged[at] = 'S';
    writeStampedFile(path("damaged.zip"), damaged);
    writeStampedFile(path("out/b.txt"), "earlier");
    cUnzip u;
    u.setZipFile(path("damaged.zip"));
    u.setUnzipFolder(path("out"));
    u.setOverwriteExisting(true);
    EXPECT_FALSE(u.Unzip());
    EXPECT_TRUE(u.LastError().contains("b.txt")) << u.LastError().toStdString();
    EXPECT_EQ(readFile(path("out/b.txt")), "earlier");
    EXPECT_EQ(readFile(path("out/a.txt")), QByteArray(5000, 'a'));
    // The good entry is unpacked all the same, and no partly written file stays beside the two.
    EXPECT_EQ(tree(path("out")), QStringList({"a.txt", "b.txt"}));

    // Testing reads the archive through and writes nothing.
    u.setTestZip(true);
    u.setUnzipFolder(path("tested"));
    // The object still names damaged.zip, so testing has to find the bad entry too. With good.zip
    // the same object succeeds, and the folder is not even created.
    EXPECT_FALSE(u.Unzip());
    u.setZipFile(path("good.zip"));
    EXPECT_TRUE(u.Unzip()) << u.LastError().toStdString();
    EXPECT_FALSE(QFileInfo::exists(path("tested")));

    // No archive named: nothing happens.
    cUnzip none;
    none.setUnzipFolder(path("never"));
    EXPECT_FALSE(none.Unzip());
    EXPECT_FALSE(QFileInfo::exists(path("never")));
}

TEST_F(UnzipTest, SpacesBecomeUnderscores)
{
    buildArchive(path("sp.zip"), {{"my file.txt", "x"}});
    cUnzip u;
    u.setZipFile(path("sp.zip"));
    u.setUnzipFolder(path("out"));
    u.setSpaceToUnderScore(true);
    ASSERT_TRUE(u.Unzip()) << u.LastError().toStdString();
    EXPECT_EQ(tree(path("out")), QStringList({"my_file.txt"}));
}

TEST_F(UnzipTest, EventsProgressAndCancel)
{
    buildArchive(path("e.zip"), {{"a.txt", "a"}, {"d/b.txt", QByteArray(3000, 'b')}, {"c.txt", "c"}});
    struct Case {
        EUZMsgLevel level;
        QStringList expected;
    };
    // Stored entries are reported as extracting and deflated ones as inflating, padded so that the
    // colons line up. The name is the one written to disk, so d/b.txt appears as b.txt. The other
    // two levels report nothing.
    const Case cases[] = {
        {euzAllMessages, {" extracting: a.txt", "  inflating: b.txt", " extracting: c.txt"}},
        {euzPartialMessages, {}},
        {euzNoMessages, {}},
    };
    for (const Case &c : cases) {
        cUnzip u;
        u.setZipFile(path("e.zip"));
        u.setUnzipFolder(path(QString("p%1").arg(c.level)));
        u.setMessageLevel(c.level);
        EXPECT_EQ(u.MessageLevel(), c.level);
        QStringList messages;
        u.Progress = [&](int lCount, const QString &sMsg) {
            EXPECT_EQ(lCount, 1);
            messages << sMsg;
        };
        EXPECT_TRUE(u.Unzip());
        EXPECT_EQ(messages, c.expected);
    }

    // Cancel is asked after each entry; the rest stays packed and the run reports failure.
    cUnzip u;
    u.setZipFile(path("e.zip"));
    u.setUnzipFolder(path("cancelled"));
    QStringList asked;
    // Says yes at the second question. As that comes after b.txt is written, two files exist and
    // c.txt is never reached. Unlike Progress, it is given the path inside the archive.
    u.Cancel = [&](const QString &sMsg, bool &bCancel) {
        asked << sMsg;
        bCancel = asked.size() == 2;
    };
    EXPECT_FALSE(u.Unzip());
    EXPECT_EQ(asked, QStringList({"a.txt", "d\\b.txt"}));
    EXPECT_EQ(tree(path("cancelled")), QStringList({"a.txt", "b.txt"}));
    EXPECT_TRUE(u.LastError().contains("取消"));

    // Handlers that throw are ignored.
    cUnzip faulty;
    faulty.setZipFile(path("e.zip"));
    faulty.setUnzipFolder(path("faulty"));
    faulty.Progress = [](int, const QString &) { throw std::runtime_error("fault"); };
    // bCancel is not set before the throw, so the run goes on and all three files come out.
    faulty.Cancel = [](const QString &, bool &) { throw std::runtime_error("fault"); };
    EXPECT_TRUE(faulty.Unzip());
    EXPECT_EQ(tree(path("faulty")).size(), 3);
}

TEST_F(UnzipTest, VersionOfTheZipLibrary)
{
    int major = -1, minor = -1, revision = -1;
    QDateTime date(QDate(2000, 1, 2), QTime(3, 4));
    QString extra = "unchanged?";
    cUnzip().GetVersion(major, minor, revision, date, extra);
    // The library's version text may carry a suffix after a dash; the part before it has to match
    // the three numbers.
    EXPECT_EQ(QString("%1.%2.%3").arg(major).arg(minor).arg(revision),
              QString::fromLatin1(zip_libzip_version()).section('-', 0, 0));
    // The date passed in comes back as it was, and the last argument still has 10 characters, the
    // length of the text given.
    EXPECT_EQ(date, QDateTime(QDate(2000, 1, 2), QTime(3, 4)));
    EXPECT_EQ(extra.size(), 10);
}

} // namespace
