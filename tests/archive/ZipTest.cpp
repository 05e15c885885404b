/*
 * Drives cZip through packing, appending, updating, freshening and deleting, and checks the
 * archives it leaves. A test sets the archive and the FileSpecs, then calls Zip or Delete;
 * entryNames and readArchive show the outcome, and in some tests cUnzip takes the files back out.
 * Failures come as exceptions that errorText and errorNumber turn into values, after which the
 * earlier archive must still be there unchanged. Settings and FileSpecs stay in a cZip between
 * calls, so most tests use a new object for each run, while the delete test reuses one on purpose.
 */
#include "archive/Bundra.h"
#include "tests/archive/ArchiveFixtures.h"

#include <QDir>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace bundra;
using namespace fixtures;

namespace {

QByteArray gbk(const QString &text) { return QStringEncoder("GBK").encode(text); }

class ZipTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    QString path(const QString &relative) const { return tmp.filePath(relative); }

    // QTemporaryDir cannot remove names that are not UTF-8.
    void TearDown() override { removeRawTree(tmp.path()); }

    // A working folder as the package writer fills it.
    QString makeWorkFolder()
    {
        // Of these six files a flat *.* takes four, since .hidden and sub/c.txt are left out. The
        // first is 2700 bytes of repeated text that packs well, the second begins like a JPEG and
        // the fourth is empty. The seconds in the times are even (0, 44, 58, 0) because ZIP's DOS
        // time counts in steps of two and would lose an odd one.
        writeStampedFile(path("work/PersonLst.xml"), QByteArray("<rs:data>").repeated(300), stamp(2, 8, 0, 0));
        writeStampedFile(path("work/0A1B2C3D-0000-0000-0000-000000000001.jpg"),
                         QByteArray("\xff\xd8\xff\xe0\x00\x10JFIF", 10), stamp(3, 9, 15, 44));
        writeStampedFile(path("work/中文名.txt"), "名字", stamp(4, 23, 59, 58));
        writeStampedFile(path("work/录.txt"), "", stamp(5, 0, 0, 0));
        writeStampedFile(path("work/.hidden"), "h");
        writeStampedFile(path("work/sub/c.txt"), "c");
        return path("work");
    }
};

TEST(cZipProperties, DefaultsAndOptionFlags)
{
    cZip z;
    // With nothing set the archive is replaced, holds bare names without folders and is not
    // encrypted; the tests below rely on these defaults where they leave a setter out.
    EXPECT_FALSE(z.StoreDirectories());
    EXPECT_FALSE(z.StoreFolderNames());
    EXPECT_FALSE(z.RecurseSubDirs());
    EXPECT_FALSE(z.AllowAppend());
    EXPECT_FALSE(z.Encrpyt());
    EXPECT_EQ(z.MessageLevel(), ezpNoMessages);
    EXPECT_EQ(z.FileSpecCount(), 0);

    z.setMessageLevel(ezpAllMessages);
    EXPECT_EQ(z.MessageLevel(), ezpAllMessages);
    z.setMessageLevel(static_cast<EZPMsgLevel>(3)); // not a level: changes nothing
    EXPECT_EQ(z.MessageLevel(), ezpAllMessages);
    z.setMessageLevel(ezpPartialMessages);
    EXPECT_EQ(z.MessageLevel(), ezpPartialMessages);

    z.setEncrypt(true);
    EXPECT_TRUE(z.Encrpyt());
    // Freshening and updating are separate switches: turning on the first must not be reported as
    // the second.
    z.setFreshenFiles(true);
    EXPECT_TRUE(z.FreshenFiles());
    EXPECT_FALSE(z.UpdateOnlyIfNewer());
    z.setStoreDirectories(true);
    z.setStoreFolderNames(true);
    z.setRecurseSubDirs(true);
    EXPECT_TRUE(z.StoreDirectories());
    EXPECT_TRUE(z.StoreFolderNames());
    EXPECT_TRUE(z.RecurseSubDirs());
}

TEST(cZipProperties, FileSpecListIsOneBased)
{
    cZip z;
    // The return value is 0 on success, not the number of the new item. The text is kept as given,
    // backslash included, and is not resolved at this point.
    EXPECT_EQ(z.AddFileSpec("first\\*.*"), 0);
    EXPECT_EQ(z.AddFileSpec("second.txt"), 0);
    EXPECT_EQ(z.FileSpecCount(), 2);
    EXPECT_EQ(z.FileSpec(1), "first\\*.*");
    EXPECT_EQ(z.FileSpec(2), "second.txt");
    EXPECT_EQ(errorNumber([&] { z.FileSpec(0); }), ArchiveError::SubscriptOutOfRange);
    EXPECT_EQ(errorNumber([&] { z.FileSpec(3); }), ArchiveError::SubscriptOutOfRange);
    z.ClearFileSpecs();
    // After clearing, even 1 is out of range; the list keeps nothing of its earlier length.
    EXPECT_EQ(z.FileSpecCount(), 0);
    EXPECT_EQ(errorNumber([&] { z.FileSpec(1); }), ArchiveError::SubscriptOutOfRange);
}

TEST_F(ZipTest, PacksAWorkFolderFlatAndUnpacksTheSameFiles)
{
    const QString work = makeWorkFolder();
    cZip z;
    z.ClearFileSpecs();
    // On Unix toNativeSeparators changes nothing, so the spec mixes slashes with one backslash and
    // cZip has to accept both in a single path.
    z.AddFileSpec(QDir::toNativeSeparators(work) + "\\*.*"); // as the package writer spells it
    z.setAllowAppend(false);
    // The ending plays no part: the file is written as a ZIP and cUnzip opens it as one.
    z.setZipFile(path("unit.arj"));
    z.Zip();

    const QStringList packed = {"0A1B2C3D-0000-0000-0000-000000000001.jpg", "PersonLst.xml", "中文名.txt", "录.txt"};
    EXPECT_EQ(entryNames(path("unit.arj")), QStringList(packed));
    EXPECT_EQ(tree(tmp.path()).filter(".tmp"), QStringList()); // no temporary file left beside it

    cUnzip u;
    u.setZipFile(path("unit.arj"));
    ASSERT_EQ(u.Directory(), 0) << u.LastError().toStdString();
    ASSERT_EQ(u.FileCount(), 4);
    // Looks each entry up by its name, so the test does not depend on the order in which the files
    // were packed.
    for (int i = 1; i <= u.FileCount(); ++i) {
        SCOPED_TRACE(u.Filename(i).toStdString());
        const QString source = work + "/" + u.Filename(i);
        const QByteArray data = readFile(source);
        EXPECT_TRUE(packed.contains(u.Filename(i)));
        EXPECT_EQ(u.FileDirectory(i), QString());
        EXPECT_EQ(u.FileSize(i), data.size());
        EXPECT_EQ(u.FileCRC(i), crc32(data));
        // Holds to the second because the work files have even seconds.
        EXPECT_EQ(u.FileDate(i), QFileInfo(source).lastModified());
        EXPECT_FALSE(u.FileEncrypted(i));
        EXPECT_TRUE(u.FileSelected(i));
        if (u.Filename(i) == "PersonLst.xml") {
            EXPECT_EQ(u.FileCompressionMethod(i), "Deflate");
            EXPECT_LT(u.FilePackedSize(i), u.FileSize(i) / 10);
            // Adding half the size before dividing rounds to the nearest percent. For 2700 bytes
            // packed to 50 that is (5000 + 1350) / 2700 = 2, where the exact share is 1.85. The
            // empty 录.txt does not reach this line, so the division cannot be by zero.
            EXPECT_EQ(u.FileCompressionRatio(i), int((u.FilePackedSize(i) * 100 + u.FileSize(i) / 2) / u.FileSize(i)));
        } else if (u.Filename(i).endsWith(".jpg")) {
            // JPEG goes in as it is.
            EXPECT_EQ(u.FileCompressionMethod(i), "Stored");
            EXPECT_EQ(u.FilePackedSize(i), u.FileSize(i));
        }
    }

    u.setOverwriteExisting(true);
    // The folder is given with a backslash at its end, which must not become part of a file name.
    // It does not exist yet and is made by the unpacking.
    u.setUnzipFolder(QDir::toNativeSeparators(path("inputTemp")) + "\\");
    ASSERT_TRUE(u.Unzip()) << u.LastError().toStdString();
    EXPECT_EQ(u.LastError(), QString());
    EXPECT_EQ(tree(path("inputTemp")), QStringList(packed));
    for (const QString &name : packed) {
        EXPECT_EQ(readFile(path("inputTemp/" + name)), readFile(work + "/" + name)) << name.toStdString();
        // The time is restored along with the content.
        EXPECT_EQ(QFileInfo(path("inputTemp/" + name)).lastModified(), QFileInfo(work + "/" + name).lastModified())
            << name.toStdString();
    }
}

TEST_F(ZipTest, FolderNamesRecursionAndFolderEntries)
{
    writeStampedFile(path("tree/x.txt"), "x");
    writeStampedFile(path("tree/y.dat"), "y");
    writeStampedFile(path("tree/sub/c.txt"), "c");
    writeStampedFile(path("tree/sub/deeper/d.txt"), "d");
    // Holds no file, so it can reach the archive just as a folder entry of its own.
    QDir().mkpath(path("tree/empty"));

    struct Case {
        bool recurse, folderNames, folderEntries;
        QStringList expected;
    };
    // y.dat never matches *.txt. Folder entries follow the search: without recursion just tree/ is
    // stored, with it also the folders below, including empty/, where nothing matches. Dropping
    // folder names puts c.txt and d.txt on one level with x.txt.
    const Case cases[] = {
        {false, false, false, {"x.txt"}},
        {false, false, true, {"x.txt"}}, // folder entries need folder names
        {false, true, false, {"tree/x.txt"}},
        {false, true, true, {"tree/", "tree/x.txt"}},
        {true, false, false, {"c.txt", "d.txt", "x.txt"}},
        {true, true, false, {"tree/sub/c.txt", "tree/sub/deeper/d.txt", "tree/x.txt"}},
        {true,
         true,
         true,
         {"tree/", "tree/empty/", "tree/sub/", "tree/sub/c.txt", "tree/sub/deeper/", "tree/sub/deeper/d.txt",
          "tree/x.txt"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.recurse << c.folderNames << c.folderEntries);
        cZip z;
        // Stored paths are relative to this folder, which is why the names begin with tree/. The
        // archive lies outside tree, so the search does not come across it, and each case replaces
        // the one before because appending is off.
        z.setBasePath(tmp.path());
        z.AddFileSpec("tree/*.txt");
        z.setRecurseSubDirs(c.recurse);
        z.setStoreFolderNames(c.folderNames);
        z.setStoreDirectories(c.folderEntries);
        z.setZipFile("out.zip"); // relative to the base folder
        z.Zip();
        EXPECT_EQ(entryNames(path("out.zip")), c.expected);
    }

    // The last archive unpacks into the same tree, or flat without folder names.
    cUnzip u;
    u.setZipFile(path("out.zip"));
    u.setUseFolderNames(true);
    u.setUnzipFolder(path("deep"));
    ASSERT_TRUE(u.Unzip()) << u.LastError().toStdString();
    EXPECT_EQ(tree(path("deep")), QStringList({"tree/", "tree/empty/", "tree/sub/", "tree/sub/c.txt",
                                               "tree/sub/deeper/", "tree/sub/deeper/d.txt", "tree/x.txt"}));
    // The same object and archive with one setting changed: the folder entries now leave nothing,
    // and files from three levels end up side by side.
    u.setUseFolderNames(false);
    u.setUnzipFolder(path("flat"));
    ASSERT_TRUE(u.Unzip()) << u.LastError().toStdString();
    EXPECT_EQ(tree(path("flat")), QStringList({"c.txt", "d.txt", "x.txt"}));
    EXPECT_EQ(readFile(path("flat/d.txt")), "d");
}

TEST_F(ZipTest, WildcardFileSpecs)
{
    // Each name is there for a rule: README has no dot, .hidden.xml is hidden on Unix, and c.XML
    // differs from *.xml in case alone.
    for (const char *name : {"a.xml", "ab.xml", "b.jpg", "README", ".hidden.xml", "c.XML"})
        writeStampedFile(path(QString("w/") + name), name);

    struct Case {
        QStringList specs;
        bool hidden;
        QStringList expected;
    };
    // Patterns follow DOS habits in that *.* and README.* also match a name without a dot, but
    // letter case counts, so *.xml leaves c.XML out. A question mark stands for one character,
    // which is why ab.xml fails ?.xml. A spec that matches nothing is accepted as long as another
    // finds a file.
    const Case cases[] = {
        {{"*.xml"}, false, {"a.xml", "ab.xml"}},
        {{"?.xml"}, false, {"a.xml"}},
        {{"a*.*"}, false, {"a.xml", "ab.xml"}},
        {{"*.*"}, false, {"README", "a.xml", "ab.xml", "b.jpg", "c.XML"}},
        {{"*"}, false, {"README", "a.xml", "ab.xml", "b.jpg", "c.XML"}},
        {{"README.*"}, false, {"README"}},
        {{"b.jpg"}, false, {"b.jpg"}},
        {{".\\b.jpg"}, false, {"b.jpg"}},
        {{"*.xml"}, true, {".hidden.xml", "a.xml", "ab.xml"}},
        {{"*.xml", "a.xml"}, false, {"a.xml", "ab.xml"}}, // one file named twice is stored once
        {{"*.jpg", "*.none"}, false, {"b.jpg"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.specs.join(" ").toStdString());
        cZip z;
        z.setBasePath(path("w"));
        for (const QString &s : c.specs)
            z.AddFileSpec(s);
        z.setIncludeSystemAndHiddenFiles(c.hidden);
        // Kept beside the folder w and not in it, so that *.* does not have an archive among its
        // candidates.
        z.setZipFile(path("spec.zip"));
        z.Zip();
        EXPECT_EQ(entryNames(path("spec.zip")), c.expected);
    }

    // An absolute FileSpec needs no base folder.
    cZip z;
    z.AddFileSpec(path("w") + "/*.jpg");
    z.setZipFile(path("abs.zip"));
    z.Zip();
    EXPECT_EQ(entryNames(path("abs.zip")), QStringList({"b.jpg"}));
}

TEST_F(ZipTest, FileNamesThatAreNotUtf8AreReadAsGbk)
{
    // As left by a tool that unpacked a GBK archive without converting the names.
    const QByteArray raw = QFile::encodeName(path("raw")) + '/';
    writeRawFile(raw + gbk("张三.txt"), "zhang");
    writeRawFile(raw + gbk("单位/李四.txt"), "li");
    writeStampedFile(path("raw/plain.txt"), "plain");

    struct Case {
        bool recurse, folderNames;
        QStringList expected;
    };
    // The order of the list is the one entryNames gives. Folder entries are switched on together
    // with folder names, so 单位/ appears in the last case alone.
    const Case cases[] = {
        {false, false, {"plain.txt", "张三.txt"}},
        {true, false, {"plain.txt", "张三.txt", "李四.txt"}},
        {true, true, {"plain.txt", "单位/", "单位/李四.txt", "张三.txt"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.recurse << c.folderNames);
        cZip z;
        z.setBasePath(path("raw"));
        z.AddFileSpec("*.*");
        z.setRecurseSubDirs(c.recurse);
        z.setStoreFolderNames(c.folderNames);
        z.setStoreDirectories(c.folderNames);
        z.setZipFile(path("raw.zip"));
        z.Zip();
        EXPECT_EQ(entryNames(path("raw.zip")), c.expected);
        // Looking up by stored bytes shows that the name went in as the same GBK bytes it has on
        // disk, and that the file behind it could be opened and read.
        QMap<QByteArray, QByteArray> data; // by the stored bytes of the name
        for (const StoredEntry &e : readArchive(path("raw.zip")))
            data.insert(e.rawName, e.data);
        EXPECT_EQ(data.value(gbk("张三.txt")), "zhang");
        if (c.recurse) {
            EXPECT_EQ(data.value(gbk(c.folderNames ? "单位/李四.txt" : "李四.txt")), "li");
        }
    }
}

TEST_F(ZipTest, FileNamesNeitherUtf8NorGbkStopTheZipWhenTheyWouldBeStored)
{
    // "\xD5" opens a two-byte GBK character that "." cannot finish; it is no UTF-8 either.
    const QByteArray raw = QFile::encodeName(path("bad")) + '/';
    writeRawFile(raw + "ok.xml", "ok");
    writeRawFile(raw + "bad\xD5.txt", "bad");
    writeRawFile(raw + "sub\xD5/inner.txt", "inner");
    // Plain text and not a ZIP. That does no harm because appending is off and the old content is
    // not needed, and it makes an untouched target easy to recognise.
    writeStampedFile(path("target.zip"), "an earlier archive");

    struct Case {
        const char *what;
        QString spec;
        bool recurse, folderNames;
        const char *named; // in the message; null when the Zip succeeds
        QStringList expected;
    };
    // A name that cannot be converted matters when it would be written into the archive and not
    // before. bad\xD5.txt is passed over when *.xml does not match it, and inner.txt can be taken
    // from sub\xD5 as long as the folder part is dropped. With folder names on, the same file
    // stops the run.
    const Case cases[] = {
        {"the file is taken", "*.*", false, false, "bad\\xD5.txt", {}},
        {"the file is not matched", "*.xml", true, false, nullptr, {"ok.xml"}},
        {"its folder is searched, nothing taken", "*.xml", true, true, nullptr, {"ok.xml"}},
        {"inside, folder name dropped", "inner.*", true, false, nullptr, {"inner.txt"}},
        {"inside, folder name stored", "inner.*", true, true, "sub\\xD5", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        cZip z;
        z.setBasePath(path("bad"));
        z.AddFileSpec(c.spec);
        z.setRecurseSubDirs(c.recurse);
        z.setStoreFolderNames(c.folderNames);
        z.setZipFile(path("target.zip"));
        z.setAllowAppend(false);
        const QString text = errorText([&] { z.Zip(); });
        if (c.named) {
            // The message shows the unreadable byte as the four characters \xD5, so the user can
            // still tell which name is meant.
            EXPECT_TRUE(text.contains(QString::fromUtf8(c.named))) << text.toStdString();
            EXPECT_EQ(readFile(path("target.zip")), "an earlier archive");
        } else {
            EXPECT_EQ(text, QString());
            EXPECT_EQ(entryNames(path("target.zip")), c.expected);
            // Puts the marker text back, because this case has replaced it and the next one may
            // compare against it.
            writeStampedFile(path("target.zip"), "an earlier archive");
        }
    }
}

TEST_F(ZipTest, AppendKeepsEntriesAndANewArchiveDoesNot)
{
    writeStampedFile(path("old.txt"), "old");
    writeStampedFile(path("new.txt"), "new");
    // Makes a new cZip each time, so a FileSpec from one call cannot slip into the next and the
    // result depends on the append switch alone.
    const auto zipOne = [&](const QString &file, bool append) {
        cZip z;
        z.AddFileSpec(path(file));
        z.setAllowAppend(append);
        z.setZipFile(path("a.zip"));
        z.Zip();
    };
    zipOne("old.txt", false);
    zipOne("new.txt", false);
    // The second run had appending off, so old.txt is gone and the archive holds just what that
    // run was given.
    EXPECT_EQ(entryNames(path("a.zip")), QStringList({"new.txt"}));

    zipOne("old.txt", true);
    EXPECT_EQ(entryNames(path("a.zip")), QStringList({"new.txt", "old.txt"}));

    writeStampedFile(path("new.txt"), "newer content");
    zipOne("new.txt", true);
    // Appending a name that is already there replaces the entry, so the count stays at two; the
    // loop below checks that it has the new data and that the other entry kept its own.
    EXPECT_EQ(entryNames(path("a.zip")), QStringList({"new.txt", "old.txt"}));
    for (const StoredEntry &e : readArchive(path("a.zip")))
        EXPECT_EQ(e.data, e.rawName == "new.txt" ? QByteArray("newer content") : QByteArray("old"));
}

TEST_F(ZipTest, UpdateAndFreshenCompareTimes)
{
    for (const bool freshen : {false, true}) {
        SCOPED_TRACE(freshen ? "freshen" : "update");
        writeStampedFile(path("d/a.txt"), "a1", stamp(1));
        writeStampedFile(path("d/b.txt"), "b1", stamp(1));
        // Left over from the first round, where it would turn up in the starting archive of the
        // second.
        QFile::remove(path("d/c.txt"));
        cZip first;
        first.AddFileSpec(path("d/*.txt"));
        first.setZipFile(path("u.zip"));
        first.Zip();

        writeStampedFile(path("d/a.txt"), "a2", stamp(5)); // newer
        writeStampedFile(path("d/b.txt"), "b2", stamp(1)); // changed, not newer
        writeStampedFile(path("d/c.txt"), "c2", stamp(5)); // not in the archive
        cZip z;
        z.AddFileSpec(path("d/*.txt"));
        // Appending is not switched on here, yet b.txt keeps its old entry: updating and
        // freshening both work on the archive that is there and do not start a new one.
        z.setZipFile(path("u.zip"));
        z.setUpdateOnlyIfNewer(!freshen);
        z.setFreshenFiles(freshen);
        z.Zip();

        QMap<QByteArray, QByteArray> content;
        for (const StoredEntry &e : readArchive(path("u.zip")))
            content.insert(e.rawName, e.data);
        // a.txt goes from time 1 to 5 and is replaced. b.txt has new content but the same time,
        // and equal does not count as newer, so b1 stays. c.txt is not in the archive: updating
        // adds it, freshening does not.
        QMap<QByteArray, QByteArray> expected{{"a.txt", "a2"}, {"b.txt", "b1"}};
        if (!freshen)
            expected.insert("c.txt", "c2");
        EXPECT_EQ(content, expected);
    }
}

TEST_F(ZipTest, DeleteRemovesOnlyTheNamedEntries)
{
    for (const char *name : {"a.xml", "b.jpg", "c.jpg", "sub/d.txt"})
        writeStampedFile(path(QString("src/") + name), name);
    const auto build = [&] {
        cZip z;
        z.setBasePath(path("src"));
        z.AddFileSpec("*.*");
        // Recursion is off, so *.* finds the three files at the top and the fourth needs a
        // FileSpec of its own.
        z.AddFileSpec("sub/d.txt");
        z.setStoreFolderNames(true);
        z.setZipFile(path("del.zip"));
        z.Zip();
    };
    build();
    ASSERT_EQ(entryNames(path("del.zip")), QStringList({"a.xml", "b.jpg", "c.jpg", "sub/d.txt"}));

    cZip z;
    z.setZipFile(path("del.zip"));
    // For Delete a FileSpec is matched against entries in the archive and not against files on
    // disk, so no base folder is set.
    z.AddFileSpec("*.jpg");
    z.Delete();
    EXPECT_EQ(entryNames(path("del.zip")), QStringList({"a.xml", "sub/d.txt"}));

    // Without folder names a FileSpec names an entry by its base name only, so this one matches
    // nothing: there is nothing to do, and the archive is not even rewritten.
    z.ClearFileSpecs();
    z.AddFileSpec("sub\\d.txt");
    const QByteArray before = readFile(path("del.zip"));
    {
        // Sets an old time on the archive, since a rewrite might produce the same bytes but would
        // give it a new time. Append mode opens the file without emptying it, and the block closes
        // it before Delete runs.
        QFile archive(path("del.zip"));
        ASSERT_TRUE(archive.open(QIODevice::Append));
        ASSERT_TRUE(archive.setFileTime(stamp(1), QFileDevice::FileModificationTime));
    }
    // Finding nothing is no error for Delete, whereas Zip reports it when no file matches.
    EXPECT_EQ(errorText([&] { z.Delete(); }), QString());
    EXPECT_EQ(readFile(path("del.zip")), before);
    EXPECT_EQ(QFileInfo(path("del.zip")).lastModified(), stamp(1));
    EXPECT_EQ(tree(tmp.path()).filter(".tmp"), QStringList());
    // With folder names the same FileSpec is compared with the whole path, and its backslash
    // matches the slash in sub/d.txt.
    z.setStoreFolderNames(true);
    z.Delete();
    EXPECT_EQ(entryNames(path("del.zip")), QStringList({"a.xml"}));

    // Deleting is a one-off: the next Zip adds again.
    z.ClearFileSpecs();
    z.AddFileSpec(path("src/b.jpg"));
    z.setStoreFolderNames(false);
    // Needed to keep a.xml, as the default would start a new archive.
    z.setAllowAppend(true);
    z.Zip();
    EXPECT_EQ(entryNames(path("del.zip")), QStringList({"a.xml", "b.jpg"}));

    // Deleting every entry leaves an empty archive that still opens.
    z.ClearFileSpecs();
    z.AddFileSpec("*");
    z.Delete();
    cUnzip u;
    u.setZipFile(path("del.zip"));
    EXPECT_EQ(u.Directory(), 0) << u.LastError().toStdString();
    EXPECT_EQ(u.FileCount(), 0);

    cZip missing;
    // Deleting from an archive that does not exist fails, and must not leave an empty one behind.
    missing.setZipFile(path("none.zip"));
    missing.AddFileSpec("*");
    EXPECT_TRUE(errorText([&] { missing.Delete(); }).contains("找不到压缩文件"));
    EXPECT_FALSE(QFileInfo::exists(path("none.zip")));
}

TEST_F(ZipTest, ANameStoredTwiceIsReplacedOrDeletedInEveryCopy)
{
    // Dated a day ahead so that it is newer than the entries built below, which the update case
    // depends on.
    writeStampedFile(path("src/twin.txt"), "new", QDateTime::currentDateTime().addDays(1));
    struct Case {
        const char *what;
        std::function<void(cZip &)> run;
        QStringList expected; // name=data, sorted
    };
    const Case cases[] = {
        {"append",
         [&](cZip &z) {
             z.AddFileSpec(path("src/twin.txt"));
             z.setAllowAppend(true);
             z.Zip();
         },
         {"other.txt=other", "twin.txt=new"}},
        {"update",
         [&](cZip &z) {
             z.AddFileSpec(path("src/twin.txt"));
             z.setUpdateOnlyIfNewer(true);
             z.Zip();
         },
         {"other.txt=other", "twin.txt=new"}},
        {"delete",
         [](cZip &z) {
             z.AddFileSpec("twin.txt");
             z.Delete();
         },
         {"other.txt=other"}},
        {"delete by pattern",
         [](cZip &z) {
             z.AddFileSpec("t*.*");
             z.Delete();
         },
         {"other.txt=other"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // libzip does not add the same name twice, so the second copy goes in as twiN.txt and is
        // renamed in the finished file. Both names are 8 bytes long, which leaves the offsets
        // valid, and the checksums cover the data and not the names.
        buildArchive(path("twins.zip"), {{"twin.txt", "first"}, {"other.txt", "other"}, {"twiN.txt", "second"}});
        replaceBytes(path("twins.zip"), "twiN.txt", "twin.txt");
        ASSERT_EQ(entryNames(path("twins.zip")), QStringList({"other.txt", "twin.txt", "twin.txt"}));

        cZip z;
        z.setZipFile(path("twins.zip"));
        c.run(z);
        // A list and not a map, so that a surviving second copy would show as an extra line.
        // Sorting takes the order in the archive out of the comparison.
        QStringList contents;
        for (const StoredEntry &e : readArchive(path("twins.zip")))
            contents << QString::fromUtf8(e.rawName + "=" + e.data);
        contents.sort();
        EXPECT_EQ(contents, c.expected);
    }
}

TEST_F(ZipTest, FailuresAreReportedAndLeaveTheArchiveAsItWas)
{
    writeStampedFile(path("src/one.txt"), "1");
    writeStampedFile(path("src/a/same.txt"), "a");
    writeStampedFile(path("src/b/same.txt"), "b");
    QDir().mkpath(path("src/nothing"));
    writeStampedFile(path("out/target.zip"), "an earlier archive");

    struct Case {
        // setUp runs after the usual target has been set, so a case can name another archive
        // instead. The message is a fragment that must occur in the error text.
        const char *what;
        std::function<void(cZip &)> setUp;
        const char *message;
    };
    // One bad FileSpec fails the whole run even if another is good. Freshening has to read the old
    // archive, and the target is plain text. src/a/same.txt and src/b/same.txt would both be
    // stored as same.txt, because folder names are off. The password case sets no handler to
    // supply one.
    const Case cases[] = {
        {"no archive named",
         [](cZip &z) {
             z.setZipFile("");
             z.AddFileSpec("*");
         },
         "没有指定压缩文件"},
        {"missing folder",
         [&](cZip &z) {
             z.setZipFile(path("absent/x.zip"));
             z.AddFileSpec(path("src/one.txt"));
         },
         "不存在"},
        {"archive is a folder",
         [&](cZip &z) {
             z.setZipFile(path("src"));
             z.AddFileSpec(path("src/one.txt"));
         },
         "是文件夹"},
        {"missing file",
         [&](cZip &z) {
             z.AddFileSpec(path("src/one.txt"));
             z.AddFileSpec(path("src/gone.txt"));
         },
         "找不到要压缩的文件"},
        {"missing spec folder", [&](cZip &z) { z.AddFileSpec(path("gone/*.*")); }, "找不到要压缩的文件"},
        {"nothing matches", [&](cZip &z) { z.AddFileSpec(path("src/nothing/*.*")); }, "没有找到要压缩的文件"},
        {"no FileSpec", [](cZip &) {}, "没有找到要压缩的文件"},
        {"freshen without entries",
         [&](cZip &z) {
             z.AddFileSpec(path("src/one.txt"));
             z.setFreshenFiles(true);
         },
         "不是有效的压缩文件"},
        {"two files, one name",
         [&](cZip &z) {
             z.AddFileSpec(path("src/*.txt"));
             z.setRecurseSubDirs(true);
         },
         "同名"},
        {"password refused",
         [&](cZip &z) {
             z.AddFileSpec(path("src/one.txt"));
             z.setEncrypt(true);
         },
         "密码"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Taken for each case before it runs; the comparison at the end catches a folder or
        // temporary file left behind by the failure.
        const QStringList before = tree(tmp.path());
        cZip z;
        z.setZipFile(path("out/target.zip"));
        c.setUp(z);
        const QString text = errorText([&] { z.Zip(); });
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.message))) << text.toStdString();
        EXPECT_EQ(readFile(path("out/target.zip")), "an earlier archive");
        EXPECT_EQ(tree(tmp.path()), before);
    }
}

TEST_F(ZipTest, EventsProgressCancelAndFaultyHandlers)
{
    const QString work = makeWorkFolder();
    const auto zipWith = [&](cZip &z) {
        z.AddFileSpec(work + "/*.*");
        z.setZipFile(path("ev.zip"));
        z.Zip();
    };

    struct Case {
        EZPMsgLevel level;
        int minimum, maximum;
    };
    // The counts do not rise with the level: ezpNoMessages gives one call for each of the four
    // files, ezpPartialMessages gives none, and ezpAllMessages gives more than four, with a loose
    // upper limit.
    for (const Case c : {Case{ezpNoMessages, 4, 4}, Case{ezpPartialMessages, 0, 0}, Case{ezpAllMessages, 5, 1000}}) {
        cZip z;
        int count = 0;
        z.Progress = [&](int lCount, const QString &sMsg) {
            EXPECT_EQ(lCount, 1);
            // The text is empty at each level, so a handler can count the calls but not learn a
            // file name from them.
            EXPECT_EQ(sMsg, QString());
            ++count;
        };
        z.setMessageLevel(c.level);
        zipWith(z);
        EXPECT_GE(count, c.minimum) << c.level;
        EXPECT_LE(count, c.maximum) << c.level;
    }

    // Cancelling leaves the earlier archive in place.
    const QByteArray before = readFile(path("ev.zip"));
    // Without this file a finished run would pack the same files as before; with it the unchanged
    // archive shows that the cancelled run was not kept.
    writeStampedFile(work + "/added.txt", "added");
    cZip cancelled;
    int asked = 0;
    cancelled.Cancel = [&](const QString &, bool &bCancel) {
        ++asked;
        bCancel = true;
    };
    EXPECT_TRUE(errorText([&] { zipWith(cancelled); }).contains("取消"));
    EXPECT_GE(asked, 1);
    EXPECT_EQ(readFile(path("ev.zip")), before);

    // A handler that throws is ignored.
    cZip faulty;
    faulty.Progress = [](int, const QString &) { throw std::runtime_error("handler fault"); };
    faulty.Cancel = [](const QString &, bool &) { throw std::runtime_error("handler fault"); };
    // The same files as in the cancelled run: now added.txt is stored, although both handlers
    // throw each time they are called.
    zipWith(faulty);
    EXPECT_TRUE(entryNames(path("ev.zip")).contains("added.txt"));
}

TEST_F(ZipTest, EncryptionAsksForThePasswordOnce)
{
    const QString work = makeWorkFolder();
    cZip z;
    int asked = 0;
    z.PasswordRequest = [&](QString &sPassword, bool &) {
        ++asked;
        // The spaces on both sides are there on purpose. The archive opens further down with the
        // password without them, so they are cut off before it is used.
        sPassword = "  秘密pass  ";
    };
    z.setEncrypt(true);
    z.AddFileSpec(work + "/*.*");
    z.setZipFile(path("enc.zip"));
    z.Zip();
    // One question serves all four files of the run.
    EXPECT_EQ(asked, 1);
    for (const StoredEntry &e : readArchive(path("enc.zip")))
        EXPECT_TRUE(e.encrypted) << e.rawName.constData();

    cUnzip u;
    u.setZipFile(path("enc.zip"));
    ASSERT_EQ(u.Directory(), 0);
    EXPECT_TRUE(u.FileEncrypted(1));

    // Without a password nothing is extracted, and that is reported.
    u.setUnzipFolder(path("locked"));
    // No handler is set on this object yet, so there is nowhere to get a password from.
    EXPECT_FALSE(u.Unzip());
    EXPECT_TRUE(u.LastError().contains("密码")) << u.LastError().toStdString();
    EXPECT_EQ(tree(path("locked")), QStringList());

    // A wrong password is asked again; the right one opens every entry.
    QStringList answers = {"wrong", "秘密pass"};
    int requests = 0;
    // The first request gets the wrong password and any later one the right one, also past the end
    // of the list. The number of requests is left open; what counts is that a wrong answer does
    // not end the run.
    u.PasswordRequest = [&](QString &sPassword, bool &) { sPassword = answers.value(requests++, "秘密pass"); };
    u.setUnzipFolder(path("open"));
    ASSERT_TRUE(u.Unzip()) << u.LastError().toStdString();
    EXPECT_EQ(readFile(path("open/PersonLst.xml")), readFile(work + "/PersonLst.xml"));
    EXPECT_EQ(tree(path("open")).size(), 4);
}

TEST_F(ZipTest, TheArchiveNeverPacksItself)
{
    writeStampedFile(path("self/a.txt"), "a");
    // In the first round the archive does not exist when the run starts. In the second it lies in
    // the folder being packed and matches *.*, so it has to be left out by what it is and not by
    // the pattern.
    for (int round = 0; round < 2; ++round) {
        cZip z;
        z.setBasePath(path("self"));
        z.AddFileSpec("*.*");
        // A relative name is taken from the base folder, which puts the archive among the files to
        // be packed.
        z.setZipFile("self.zip");
        z.setAllowAppend(round == 1);
        z.Zip();
        EXPECT_EQ(entryNames(path("self/self.zip")), QStringList({"a.txt"}));
    }
}

} // namespace
