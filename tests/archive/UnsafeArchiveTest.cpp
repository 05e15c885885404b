/*
 * Unpacks archives whose entries try to leave the target folder, go through links, grow past what
 * they declare or are too many, and checks what cUnzip refuses and what it still unpacks. SetUp
 * creates the target box/out and, beside it, box/victim.txt, whose content and presence show
 * whether something got out. The unzipper helper makes a cUnzip aimed at box/out, and outside
 * lists the rest of box. A refusal shows as false from Unzip and a reason in LastError, so the
 * tests look at these together with the files on disk.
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

// Every hostile archive is unpacked into box/out; nothing may appear anywhere else under box.
class UnsafeArchiveTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    QString path(const QString &relative) const { return tmp.filePath(relative); }

    void SetUp() override
    {
        // The file a stray entry would hit: the link in kHostile points at it from box/out, and
        // a/../../b.txt would come out right beside it.
        writeStampedFile(path("box/victim.txt"), "untouched");
        QDir().mkpath(path("box/out"));
    }

    // Keeps out/ itself but drops what lies below it, so an unpacking that stayed inside leaves
    // exactly out/ and victim.txt.
    QStringList outside() const
    {
        QStringList all = tree(path("box"));
        all.erase(std::remove_if(all.begin(), all.end(),
                                 [](const QString &p) { return p.startsWith("out/") && p != "out/"; }),
                  all.end());
        return all;
    }

    // Overwriting is on so that an entry held back was refused for its own sake and not because a
    // file of that name was there.
    cUnzip unzipper(const QString &archive, bool folderNames)
    {
        cUnzip u;
        u.setZipFile(archive);
        u.setUnzipFolder(path("box/out"));
        u.setOverwriteExisting(true);
        u.setUseFolderNames(folderNames);
        return u;
    }
};

// In the link entry the data is the link's target and the last field makes it a link. The folder
// entry sub/ comes after the file inside it, so unpacking cannot count on folders arriving first.
const QList<RawEntry> kHostile = {
    {"../../evil.txt", "e"},
    {"/abs.txt", "a"},
    {"C:\\w.txt", "w"},
    {"..\\..\\win.txt", "v"},
    {"a/../../b.txt", "b"},
    {"sub/ok.txt", "ok"},
    {"link", "../victim.txt", ZIP_FL_ENC_GUESS, true},
    {"sub/", ""},
};

TEST_F(UnsafeArchiveTest, WithoutFolderNamesEveryEntryLandsUnderItsBaseName)
{
    buildArchive(path("h.zip"), kHostile);
    cUnzip u = unzipper(path("h.zip"), false);
    EXPECT_FALSE(u.Unzip()); // the link is refused
    EXPECT_TRUE(u.LastError().contains("链接")) << u.LastError().toStdString();
    // Backslashes separate folders just as slashes do, so ..\..\win.txt becomes win.txt and
    // C:\w.txt becomes w.txt. The folder entry leaves nothing behind.
    EXPECT_EQ(tree(path("box/out")), QStringList({"abs.txt", "b.txt", "evil.txt", "ok.txt", "w.txt", "win.txt"}));
    EXPECT_EQ(outside(), QStringList({"out/", "victim.txt"}));
    EXPECT_EQ(readFile(path("box/victim.txt")), "untouched");
}

TEST_F(UnsafeArchiveTest, WithFolderNamesClimbingEntriesAreRefused)
{
    buildArchive(path("h.zip"), kHostile);
    cUnzip u = unzipper(path("h.zip"), true);
    EXPECT_FALSE(u.Unzip());
    for (const char *refused : {"../../evil.txt", "..\\..\\win.txt", "a/../../b.txt", "link"})
        EXPECT_TRUE(u.LastError().contains(refused)) << refused << "\n" << u.LastError().toStdString();
    // A root or drive prefix is dropped and the entry kept: /abs.txt gives abs.txt. Climbing is
    // refused even after a step down: a/../../b.txt goes down one and up two, ending above the
    // target, and not even the folder a is made.
    EXPECT_EQ(tree(path("box/out")), QStringList({"abs.txt", "sub/", "sub/ok.txt", "w.txt"}));
    EXPECT_EQ(outside(), QStringList({"out/", "victim.txt"}));
}

TEST_F(UnsafeArchiveTest, LinksAlreadyInTheFolderAreNotFollowed)
{
    QDir().mkpath(path("box/elsewhere"));
    // With folder names sub/x.txt would pass through the folder link into elsewhere. Without them
    // x.txt has a harmless place, but t.txt still meets the file link, so Unzip fails in both
    // rounds.
    ASSERT_TRUE(QFile::link(path("box/elsewhere"), path("box/out/sub")));
    ASSERT_TRUE(QFile::link(path("box/victim.txt"), path("box/out/t.txt")));
    buildArchive(path("l.zip"), {{"sub/x.txt", "x"}, {"t.txt", "overwritten"}});
    for (const bool folderNames : {true, false}) {
        cUnzip u = unzipper(path("l.zip"), folderNames);
        EXPECT_FALSE(u.Unzip());
        EXPECT_EQ(tree(path("box/elsewhere")), QStringList()) << folderNames;
        EXPECT_EQ(readFile(path("box/victim.txt")), "untouched") << folderNames;
    }
}

TEST_F(UnsafeArchiveTest, AnUnreasonableExpansionIsRefusedBeforeWriting)
{
    // Two entries that claim nearly 4 GiB each.
    buildArchive(path("big.zip"), {{"one.bin", QByteArray(100000, '\0')}, {"two.bin", QByteArray(100000, '\0')}});
    const QString file = path("big.zip");
    QByteArray all = readFile(file);
    // Goes through the central directory headers by their signature. The unpacked size is 4 bytes
    // at offset 24, lowest first, so F0 FF FF FF reads as 0xFFFFFFF0. That stays below 0xFFFFFFFF,
    // which would send the reader to a ZIP64 field instead.
    for (qsizetype at = all.indexOf("PK\x01\x02"); at >= 0; at = all.indexOf("PK\x01\x02", at + 4))
        for (int k = 0; k < 4; ++k)
            all[at + 24 + k] = char(0xf0 | (k ? 0x0f : 0));
    // A fatal failure inside a helper ends just the helper; the macro makes it end the test as
    // well.
    ASSERT_NO_FATAL_FAILURE(::writeFile(file, all));

    cUnzip u = unzipper(path("big.zip"), false);
    EXPECT_FALSE(u.Unzip());
    EXPECT_TRUE(u.LastError().contains("超出限度")) << u.LastError().toStdString();
    EXPECT_EQ(tree(path("box/out")), QStringList());

    // An entry whose data runs past its declared size is cut off and not kept.
    buildArchive(path("lie.zip"), {{"small.bin", QByteArray(100000, '\0')}, {"fine.txt", "fine"}});
    patchDeclaredSize(path("lie.zip"), 10);
    cUnzip liar = unzipper(path("lie.zip"), false);
    EXPECT_FALSE(liar.Unzip());
    EXPECT_TRUE(liar.LastError().contains("small.bin")) << liar.LastError().toStdString();
    // The refused entry is taken away again and does not stop the one after it.
    EXPECT_EQ(tree(path("box/out")), QStringList({"fine.txt"}));
}

TEST_F(UnsafeArchiveTest, TooManyEntriesAreRefused)
{
    zip_t *z = zip_open(QFile::encodeName(path("many.zip")).constData(), ZIP_CREATE | ZIP_TRUNCATE, nullptr);
    ASSERT_NE(z, nullptr);
    // The <= adds one entry more than the limit. Each is empty and stored, and zip_file_add takes
    // over the source once it succeeds.
    for (qint64 i = 0; i <= cUnzip::kMaxEntries; ++i) {
        const QByteArray name = QByteArray::number(i);
        zip_int64_t index = zip_file_add(z, name.constData(), zip_source_buffer(z, nullptr, 0, 0), 0);
        ASSERT_GE(index, 0);
        zip_set_file_compression(z, zip_uint64_t(index), ZIP_CM_STORE, 0);
    }
    ASSERT_EQ(zip_close(z), 0);
    cUnzip u = unzipper(path("many.zip"), false);
    EXPECT_FALSE(u.Unzip());
    EXPECT_TRUE(u.LastError().contains("超出限度")) << u.LastError().toStdString();
    EXPECT_EQ(tree(path("box/out")), QStringList());
}

TEST_F(UnsafeArchiveTest, AFileCapHoldsForTheRecordedSizeAndForTheBytesWritten)
{
    // One file at the cap and one a byte over it: 1000 passes and 1001 does not, so the cap is
    // inclusive.
    buildArchive(path("cap.zip"), {{"small.txt", QByteArray(1000, 's')}, {"large.txt", QByteArray(1001, 'l')}});
    cUnzip u = unzipper(path("cap.zip"), false);
    u.setMaxFileSize(1000);
    EXPECT_FALSE(u.Unzip());
    EXPECT_TRUE(u.LastError().contains("large.txt")) << u.LastError().toStdString();
    EXPECT_EQ(tree(path("box/out")), QStringList({"small.txt"}));

    // Recorded under the cap, but the data runs past it: stopped and not kept.
    QDir(path("box/out")).removeRecursively();
    buildArchive(path("lie.zip"), {{"lie.bin", QByteArray(5000, '\0')}});
    // The declared 10 is under the cap of 100, so the recorded size passes and the entry can be
    // stopped just by counting bytes as they come.
    patchDeclaredSize(path("lie.zip"), 10);
    cUnzip liar = unzipper(path("lie.zip"), false);
    liar.setMaxFileSize(100);
    EXPECT_FALSE(liar.Unzip());
    EXPECT_EQ(tree(path("box/out")), QStringList());
}

TEST_F(UnsafeArchiveTest, TheListingTellsANameFromTheRootByItsFolder)
{
    buildArchive(path("root.zip"), {{"/abs.txt", "a"}, {"flat.txt", "f"}});
    cUnzip u = unzipper(path("root.zip"), false);
    ASSERT_EQ(u.Directory(), 0);
    ASSERT_EQ(u.FileCount(), 2);
    // A lone backslash marks the root, while an entry with no folder at all gives an empty string;
    // Filename is the bare name in both cases.
    EXPECT_EQ(u.FileDirectory(1), "\\");
    EXPECT_EQ(u.Filename(1), "abs.txt");
    EXPECT_EQ(u.FileDirectory(2), "");
}

} // namespace
