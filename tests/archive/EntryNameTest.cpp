#include "ArchiveFixtures.h"
#include "Bundra.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace bundra;
using namespace fixtures;

namespace {

QByteArray gbk(const QString &text)
{
    return QStringEncoder("GBK").encode(text);
}

TEST(EntryNames, WrittenInTheCodePageOfPeersAndFlaggedUtf8OnlyBeyondIt)
{
    QTemporaryDir tmp;
    // "录" in GBK happens to be valid UTF-8 ("¼"): it must still go out without the UTF-8 flag.
    const QStringList names = {"plain.txt", "中文名.txt", "录.txt", "한글.txt", "目录/照片.jpg"};
    for (const QString &name : names)
        writeFile(tmp.filePath("src/" + name), name.toUtf8());
    for (const bool append : {false, true}) {
        SCOPED_TRACE(append ? "rewritten by an append" : "new");
        cZip z;
        z.setBasePath(tmp.filePath("src"));
        z.setStoreFolderNames(true);
        if (append) {
            writeFile(tmp.filePath("src/later.txt"), "later");
            z.AddFileSpec("later.txt");
            z.setAllowAppend(true);
        } else {
            for (const QString &name : names)
                z.AddFileSpec(name);
        }
        z.setZipFile(tmp.filePath("names.zip"));
        z.Zip();

        QMap<QString, StoredEntry> stored;
        for (const StoredEntry &e : readArchive(tmp.filePath("names.zip")))
            stored.insert(e.utf8Flag ? QString::fromUtf8(e.rawName) : QStringDecoder("GBK").decode(e.rawName), e);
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
    EXPECT_EQ(tree(tmp.filePath("out")), QStringList({"人员.xml", "照片.jpg"}));
    EXPECT_EQ(readFile(tmp.filePath("out/人员.xml")), "gbk");
}

TEST(EntryNames, AppendingFindsTheRealEndRecordWhenTheCommentHoldsOne)
{
    const QByteArray emptyRecord = QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0');
    struct Case
    {
        const char *what;
        std::function<QByteArray(const QByteArray &archive)> comment;
    };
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
        const QByteArray comment = c.comment(readFile(archive));
        setArchiveComment(archive, comment);
        // In GBK "录" happens to be valid UTF-8, so libzip flags it and the flag has to come off.
        writeFile(tmp.filePath("录.txt"), "new");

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
    for (int i = 0; i < 0x10000; ++i)
        ASSERT_GE(zip_dir_add(z, QByteArray::number(i).constData(), 0), 0);
    ASSERT_EQ(zip_close(z), 0);
    ASSERT_TRUE(readFile(archive).contains(QByteArray("PK\x06\x06", 4)));
    writeFile(tmp.filePath("录.txt"), "new");

    cZip zip;
    zip.AddFileSpec(tmp.filePath("录.txt"));
    zip.setAllowAppend(true);
    zip.setZipFile(archive);
    zip.Zip();
    const QList<StoredEntry> stored = readArchive(archive);
    ASSERT_EQ(stored.size(), 0x10001);
    EXPECT_EQ(stored.last().rawName, gbk("录.txt"));
    EXPECT_FALSE(stored.last().utf8Flag);
}

} // namespace
