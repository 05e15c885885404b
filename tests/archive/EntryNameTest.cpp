/*
 * Checks how entry names travel between Qt strings and the raw bytes of a ZIP directory, in both
 * directions. The writing tests run cZip over files in a temporary folder and read the result back
 * with readArchive, comparing stored bytes, the UTF-8 flag and the maker field. The reading tests
 * give buildArchive raw bytes and check the text cUnzip makes of them, both in its listing and on
 * disk. Expected GBK bytes come from Qt's encoder, so the tests need a Qt that knows GBK.
 * Directory has to run before FileCount, FileDirectory or Filename, because it fills the table
 * they read.
 */
#include "archive/Bundra.h"
#include "tests/archive/ArchiveFixtures.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace bundra;
using namespace fixtures;

namespace {

// encode returns a proxy that points at the temporary encoder. Converting it to QByteArray in the
// return statement happens while that encoder still lives; an auto return type would leave the
// proxy dangling.
QByteArray gbk(const QString &text) { return QStringEncoder("GBK").encode(text); }

// Appends one file, by its full path, to an archive.
void appendFile(const QString &archive, const QString &file)
{
    // A fresh cZip for each call, so no FileSpec is carried over from an earlier append. No base
    // path is set, so file must be absolute, and since folder names are not stored by default it
    // goes in under its base name.
    cZip zip;
    zip.AddFileSpec(file);
    zip.setAllowAppend(true);
    zip.setZipFile(archive);
    zip.Zip();
}

TEST(EntryNames, WrittenInTheCodePageOfPeersAndFlaggedUtf8OnlyBeyondIt)
{
    // The five names each stand for one case: plain ASCII, GBK bytes that are not valid UTF-8, GBK
    // bytes that are, characters GBK does not have, and a name with a folder part.
    QTemporaryDir tmp;
    // "录" in GBK happens to be valid UTF-8 ("¼"): it must still go out without the UTF-8 flag.
    const QStringList names = {"plain.txt", "中文名.txt", "录.txt", "한글.txt", "目录/照片.jpg"};
    // Each file holds its own name as UTF-8, so an entry that ended up with the data of another
    // would show.
    for (const QString &name : names)
        writeStampedFile(tmp.filePath("src/" + name), name.toUtf8());
    // The order matters: the append pass needs the archive the first pass left. It adds just
    // later.txt, so the five older entries go through a rewrite and must come out with the same
    // names and flags.
    for (const bool append : {false, true}) {
        SCOPED_TRACE(append ? "rewritten by an append" : "new");
        cZip z;
        z.setBasePath(tmp.filePath("src"));
        z.setStoreFolderNames(true);
        if (append) {
            writeStampedFile(tmp.filePath("src/later.txt"), "later");
            z.AddFileSpec("later.txt");
            z.setAllowAppend(true);
        } else {
            for (const QString &name : names)
                z.AddFileSpec(name);
        }
        z.setZipFile(tmp.filePath("names.zip"));
        z.Zip();

        // Keyed by the readable name, decoded by the flag alone. A name stored under the wrong
        // flag lands under another key, and the lookups below then meet a default entry instead of
        // it.
        QMap<QString, StoredEntry> stored;
        for (const StoredEntry &e : readArchive(tmp.filePath("names.zip")))
            stored.insert(e.utf8Flag ? QString::fromUtf8(e.rawName) : QStringDecoder("GBK").decode(e.rawName), e);
        // Has to come before the lookups: operator[] on a QMap inserts a default entry for a
        // missing key and would change the count. Two entries that decode to one name also show
        // here, as one too few.
        ASSERT_EQ(stored.size(), append ? 6 : 5);
        EXPECT_EQ(stored["中文名.txt"].rawName, gbk("中文名.txt"));
        EXPECT_FALSE(stored["中文名.txt"].utf8Flag);
        EXPECT_EQ(stored["录.txt"].rawName, gbk("录.txt"));
        EXPECT_FALSE(stored["录.txt"].utf8Flag);
        EXPECT_EQ(stored["目录/照片.jpg"].rawName, gbk("目录/照片.jpg"));
        EXPECT_EQ(stored["한글.txt"].rawName, QString("한글.txt").toUtf8());
        EXPECT_TRUE(stored["한글.txt"].utf8Flag);
        EXPECT_EQ(stored["录.txt"].data, QString("录.txt").toUtf8());
    }

    // Unzip runs here without a Directory call before it; a listing is needed just for choosing
    // entries. The archive now mixes flagged and unflagged names, and 目录/ appears on disk although
    // no folder entry was stored.
    cUnzip u;
    u.setZipFile(tmp.filePath("names.zip"));
    u.setUseFolderNames(true);
    u.setUnzipFolder(tmp.filePath("out"));
    ASSERT_TRUE(u.Unzip()) << u.LastError().toStdString();
    EXPECT_EQ(tree(tmp.filePath("out")),
              QStringList({"later.txt", "plain.txt", "中文名.txt", "录.txt", "目录/", "目录/照片.jpg", "한글.txt"}));
}

TEST(EntryNames, ReadAsUtf8WhenFlaggedAndAsGbkOtherwise)
{
    QTemporaryDir tmp;
    buildArchive(tmp.filePath("peer.zip"), {
                                               {gbk("单位/人员.xml"), "gbk"},
                                               {QString("照片.jpg").toUtf8(), "utf8", ZIP_FL_ENC_UTF_8},
                                           });
    cUnzip u;
    u.setZipFile(tmp.filePath("peer.zip"));
    ASSERT_EQ(u.Directory(), 0);
    ASSERT_EQ(u.FileCount(), 2);
    EXPECT_EQ(u.FileDirectory(1), "单位");
    EXPECT_EQ(u.Filename(1), "人员.xml");
    EXPECT_EQ(u.Filename(2), "照片.jpg");
    u.setUnzipFolder(tmp.filePath("out"));
    ASSERT_TRUE(u.Unzip()) << u.LastError().toStdString();
    // Folder names are off unless asked for, so 单位/人员.xml comes out directly in the target folder.
    EXPECT_EQ(tree(tmp.filePath("out")), QStringList({"人员.xml", "照片.jpg"}));
    EXPECT_EQ(readFile(tmp.filePath("out/人员.xml")), "gbk");
}

// The flag decides first. Without it the maker field counts: bytes from a Unix tool are read as
// UTF-8 if they are valid UTF-8 and as GBK if not, while bytes from a Windows peer are read as GBK
// even when they would pass as UTF-8.
TEST(EntryNames, UnflaggedNamesReadAsUtf8OnlyFromUnixTools)
{
    // Info-ZIP's zip on Linux stores UTF-8 without the flag; Windows peers store GBK without it.
    const QByteArray utf8 = QString("张三.txt").toUtf8();
    struct Case {
        const char *what;
        RawEntry entry;
        QString expected;
    };
    // The odd expected name is the six UTF-8 bytes of 张三 read as GBK pairs: E5 BC, A0 E4 and B8 89
    // give 寮, 犱 and 笁. The ASCII ending is the same in both encodings.
    const Case cases[] = {
        {"UTF-8 from a Unix tool", {.name = utf8, .data = "x", .unflagged = true}, "张三.txt"},
        {"GBK from a Unix tool", {.name = gbk("张三.txt"), .data = "x", .unflagged = true}, "张三.txt"},
        {"GBK from a Windows peer", {.name = gbk("张三.txt"), .data = "x", .madeBy = ZIP_OPSYS_DOS}, "张三.txt"},
        {"UTF-8 bytes from a Windows peer",
         {.name = utf8, .data = "x", .madeBy = ZIP_OPSYS_DOS, .unflagged = true},
         "寮犱笁.txt"},
        {"flagged UTF-8 from a Windows peer",
         {.name = utf8, .data = "x", .nameFlags = ZIP_FL_ENC_UTF_8, .madeBy = ZIP_OPSYS_DOS},
         "张三.txt"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A folder for each case, so that tree does not list files unpacked by the case before.
        QTemporaryDir tmp;
        buildArchive(tmp.filePath("in.zip"), {c.entry});
        cUnzip u;
        u.setZipFile(tmp.filePath("in.zip"));
        ASSERT_EQ(u.Directory(), 0) << u.LastError().toStdString();
        EXPECT_EQ(u.Filename(1), c.expected);
        u.setUnzipFolder(tmp.filePath("out"));
        ASSERT_TRUE(u.Unzip()) << u.LastError().toStdString();
        EXPECT_EQ(tree(tmp.filePath("out")), QStringList({c.expected}));
    }
}

TEST(EntryNames, WrittenAsAWindowsPeerWritesThem)
{
    QTemporaryDir tmp;
    writeStampedFile(tmp.filePath("src/中文名.txt"), "c");
    writeStampedFile(tmp.filePath("src/sub/a.txt"), "a");
    cZip z;
    z.setBasePath(tmp.filePath("src"));
    z.AddFileSpec("*.*");
    z.setRecurseSubDirs(true);
    z.setStoreFolderNames(true);
    z.setStoreDirectories(true);
    z.setZipFile(tmp.filePath("new.zip"));
    z.Zip();
    const QList<StoredEntry> written = readArchive(tmp.filePath("new.zip"));
    // The two files and the folder sub/. The base folder has no name relative to itself and gets
    // no entry.
    ASSERT_EQ(written.size(), 3);
    for (const StoredEntry &e : written) {
        // The name goes into the trace as hex because GBK bytes are not readable as UTF-8 test
        // output.
        SCOPED_TRACE(e.rawName.toHex().constData());
        EXPECT_EQ(e.madeBy, ZIP_OPSYS_DOS);
        EXPECT_EQ(e.attributes, e.rawName.endsWith('/') ? 0x10u : 0x20u); // folder, or archive bit
    }

    // A file replacing an entry Info-ZIP wrote on Unix rewrites it the Windows way; other entries
    // stay as that tool left them, and still read right.
    const QString unix = tmp.filePath("unix.zip");
    buildArchive(unix, {{.name = QString("张三.txt").toUtf8(), .data = "old", .unflagged = true},
                        {.name = QString("李四.txt").toUtf8(), .data = "kept", .unflagged = true}});
    writeStampedFile(tmp.filePath("张三.txt"), "new");
    appendFile(unix, tmp.filePath("张三.txt"));
    const QList<StoredEntry> stored = readArchive(unix);
    // Still two: the old entry is matched by what its name reads as, not by its bytes. Comparing
    // the GBK bytes of the new name with the stored UTF-8 would have found no match and left three
    // entries.
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[0].rawName, gbk("张三.txt"));
    EXPECT_EQ(stored[0].madeBy, ZIP_OPSYS_DOS);
    EXPECT_EQ(stored[0].data, "new");
    EXPECT_EQ(stored[1].rawName, QString("李四.txt").toUtf8());
    EXPECT_EQ(stored[1].madeBy, ZIP_OPSYS_UNIX);
    for (const StoredEntry &e : stored)
        EXPECT_FALSE(e.utf8Flag);
    cUnzip u;
    u.setZipFile(unix);
    ASSERT_EQ(u.Directory(), 0) << u.LastError().toStdString();
    // One archive now holds both encodings without a flag. The maker field of each entry tells
    // them apart: DOS for the first, read as GBK, and Unix for the second, read as UTF-8.
    EXPECT_EQ(QStringList({u.Filename(1), u.Filename(2)}), QStringList({"张三.txt", "李四.txt"}));

    // Delete knows such a name by what it reads as.
    cZip remove;
    remove.AddFileSpec("李四.txt");
    remove.setZipFile(unix);
    remove.Delete();
    EXPECT_EQ(readArchive(unix).size(), 1);
}

TEST(EntryNames, AppendingFindsTheRealEndRecordWhenTheCommentHoldsOne)
{
    // An end record is 22 bytes without a comment: the 4-byte signature and 18 more. With all of
    // those zero it describes an archive with no entries and an empty comment.
    const QByteArray emptyRecord = QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0');
    struct Case {
        const char *what;
        std::function<QByteArray(const QByteArray &archive)> comment;
    };
    // A search backwards from the end of the file meets these records before the real one. The
    // second and third also end exactly where the file ends, so a comment length that fits is not
    // enough to tell them from the real record.
    const Case cases[] = {
        {"a record inside the comment", [&](const QByteArray &) { return "note " + emptyRecord + " end"; }},
        {"a record whose own comment reaches the end", [&](const QByteArray &) { return emptyRecord; }},
        {"a copy of the archive's own record", [](const QByteArray &archive) { return archive.right(22); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir tmp;
        const QString archive = tmp.filePath("c.zip");
        buildArchive(archive, {{"old.txt", "old"}});
        // Built from the archive before it has a comment, when its last 22 bytes are the whole end
        // record, which the third case copies.
        const QByteArray comment = c.comment(readFile(archive));
        setArchiveComment(archive, comment);
        // In GBK "录" happens to be valid UTF-8, so libzip flags it and the flag has to come off.
        writeStampedFile(tmp.filePath("录.txt"), "new");

        cZip z;
        z.AddFileSpec(tmp.filePath("录.txt"));
        z.setAllowAppend(true);
        z.setZipFile(archive);
        ASSERT_EQ(errorText([&] { z.Zip(); }), QString());

        EXPECT_EQ(entryNames(archive), QStringList({"old.txt", "录.txt"}));
        for (const StoredEntry &e : readArchive(archive))
            EXPECT_FALSE(e.utf8Flag) << e.rawName.toHex().constData();
        EXPECT_TRUE(readFile(archive).endsWith(comment)); // the comment is kept as it was
    }
}

TEST(EntryNames, AppendingToAZip64ArchiveClearsTheFlagToo)
{
    // More entries than the plain end record counts: the directory is found through the ZIP64 record.
    QTemporaryDir tmp;
    const QString archive = tmp.filePath("big.zip");
    zip_t *z = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE | ZIP_TRUNCATE, nullptr);
    ASSERT_NE(z, nullptr);
    // 0x10000 is 65536, one more than the 16-bit count in the plain end record can hold. Folder
    // entries need no data source, which keeps the set-up small.
    for (int i = 0; i < 0x10000; ++i) {
        const zip_int64_t added = zip_dir_add(z, QByteArray::number(i).constData(), 0);
        ASSERT_GE(added, 0);
        // Stored: a deflate stream set up for each of them would only make the test slow.
        ASSERT_EQ(zip_set_file_compression(z, zip_uint64_t(added), ZIP_CM_STORE, 0), 0);
    }
    ASSERT_EQ(zip_close(z), 0);
    // Makes sure the archive really has a ZIP64 end record; without one the append below would
    // prove nothing about that path.
    ASSERT_TRUE(readFile(archive).contains(QByteArray("PK\x06\x06", 4)));
    writeStampedFile(tmp.filePath("录.txt"), "new");

    appendFile(archive, tmp.filePath("录.txt"));
    const QList<StoredEntry> stored = readArchive(archive);
    ASSERT_EQ(stored.size(), 0x10001);
    EXPECT_EQ(stored.last().rawName, gbk("录.txt"));
    EXPECT_FALSE(stored.last().utf8Flag);
}

} // namespace
