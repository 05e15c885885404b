/*
 * Packs small zip archives into a temporary folder and runs UnzipToFolder on them, checking which
 * entries come out and which packages are turned away. A test builds its archive with archive(),
 * or with writeZerosArchive() when the content is too big to hold in memory, and hands the path to
 * the unpacker. Refusals go through expectRefused(), which scripts the message box first and
 * afterwards looks at what lies on the disk.
 */
#include "ScriptedMessages.h"
#include "TestFiles.h"
#include "TestHome.h"
#include "ZipParts.h"
#include "exchange/MergePlan.h"
#include "exchange/UnzipToFolder.h"
#include "tests/exchange/PackageFixture.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zip.h>

#include <cstring>

using namespace quendal;
using ziptest::RawPart;

namespace {

// Bytes that deflate can hardly shrink, so an entry made of them can meet a size cap without also
// tripping the ratio check. The fixed seed gives the same bytes on each run.
QByteArray noise(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(7);
    for (char &c : bytes)
        c = char(generator.bounded(256));
    return bytes;
}

// A zip whose one large entry of zeros is made as it is packed, never held whole.
void writeZerosArchive(const QString &path, const QList<RawPart> &small, const QByteArray &name, zip_uint64_t size)
{
    struct Zeros {
        zip_uint64_t size, done = 0;
    };
    // Static, because a lambda that becomes a plain C callback can capture nothing. The assignment
    // below starts each call with the new size and with done at 0.
    static Zeros zeros{0};
    zeros = {size};
    const auto read = [](void *, void *data, zip_uint64_t len, zip_source_cmd_t cmd) -> zip_int64_t {
        switch (cmd) {
        case ZIP_SOURCE_OPEN: zeros.done = 0; return 0;
        case ZIP_SOURCE_READ: {
            // Once done has reached size this gives 0, which libzip takes as the end of the data.
            const zip_uint64_t n = std::min(len, zeros.size - zeros.done);
            std::memset(data, 0, n);
            zeros.done += n;
            return zip_int64_t(n);
        }
        case ZIP_SOURCE_CLOSE: return 0;
        case ZIP_SOURCE_STAT: {
            auto *st = static_cast<zip_stat_t *>(data);
            zip_stat_init(st);
            st->size = zeros.size;
            st->valid |= ZIP_STAT_SIZE;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR: {
            zip_error_t none;
            zip_error_init(&none);
            return zip_error_to_data(&none, data, len);
        }
        // Nothing of ours to free, but libzip keeps memory of its own for a source that
        // does not take this command.
        case ZIP_SOURCE_FREE: return 0;
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default: return 0;
        }
    };
    int error = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(z, nullptr);
    // The last argument 0 of zip_source_buffer leaves the bytes with the caller, and libzip reads
    // them only in zip_close(), so the parts must live until then.
    for (const RawPart &part : small)
        zip_file_add(z, part.name.constData(), zip_source_buffer(z, part.data.constData(), part.data.size(), 0), 0);
    const zip_int64_t big = zip_file_add(z, name.constData(), zip_source_function(z, read, nullptr), 0);
    ASSERT_GE(big, 0);
    zip_set_file_compression(z, zip_uint64_t(big), ZIP_CM_DEFLATE, 1);
    ASSERT_EQ(zip_close(z), 0);
}

struct UnzipToFolderTest : ::testing::Test {
    TestHome home;
    QTemporaryDir tmp;
    // Built from tmp, so it must be declared after it.
    QString folder = tmp.filePath("inputTemp");
    QString id = newCandidateId();

    QString archive(const QList<RawPart> &parts)
    {
        const QString path = tmp.filePath("pkg.arj");
        writeFile(path, ziptest::zipOf(parts));
        return path;
    }
    QStringList unpacked() const
    {
        // Hidden entries count too, so a stray dot file would fail a test.
        return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    }
    // Everything in the temporary folder and the program folder's photos, to show nothing landed anywhere.
    QStringList everything() const
    {
        QStringList all = QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        all += QDir(home.file("QuenPhotos")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        return all;
    }
    // Expects a refusal naming `text`, with nothing of the package written.
    void expectRefused(const QString &path, const QString &text)
    {
        ScriptedMessages boxes;
        boxes.expect(text);
        EXPECT_FALSE(UnzipToFolder(home.db(), path, folder));
        EXPECT_EQ(boxes.only().title, "文件解压");
        EXPECT_EQ(boxes.only().icon, platform::Icon::Exclamation);
        EXPECT_TRUE(unpacked().isEmpty()) << unpacked().join(' ').toStdString();
        // The unpacking folder is expected to exist, though empty, even where the test did not
        // make it. The photo folder must add nothing to the list.
        EXPECT_EQ(everything(), QStringList({"inputTemp", "pkg.arj"}));
    }
};

} // namespace

TEST_F(UnzipToFolderTest, OnlyTheEntriesAPackageCanHoldAreUnpacked)
{
    // The case of the letters does not matter: personlst.XML and a lower-case id with .JPG come
    // out under the names they have in the archive. The notes are noise, so that their 2 MiB are
    // skipped without the ratio refusing the package.
    const QString path = archive({{"A01.xml", "<a01/>"},
                                  {"personlst.XML", "<list/>"},
                                  {"Version.xml", "<v/>"},
                                  {id.toLower().toUtf8() + ".JPG", "photo"},
                                  {"notes.txt", noise(2 << 20)},
                                  {"Z99.xml", "<not a set/>"},
                                  {"abc.jpg", "not a candidate"},
                                  {id.toUtf8() + ".jpg.part", "not a photo"}});
    ASSERT_TRUE(QDir().mkpath(folder));
    writeFile(folder + "/left.over", "from an earlier package");

    EXPECT_TRUE(UnzipToFolder(home.db(), path, folder));
    QStringList expected{"A01.xml", "Version.xml", id.toLower() + ".JPG", "personlst.XML"};
    expected.sort();
    EXPECT_EQ(unpacked(), expected);
    EXPECT_EQ(readFile(folder + "/" + id.toLower() + ".JPG"), "photo");
}

TEST_F(UnzipToFolderTest, AnEntryWithAFolderADriveOrARootIsRefusedBeforeAnythingIsWritten)
{
    const QByteArray photo = id.toUtf8() + ".jpg";
    for (const QByteArray &name :
         {QByteArray("sub/A01.xml"), "../QuenPhotos/" + photo, QByteArray("/A01.xml"), QByteArray("C:A01.xml"),
          QByteArray("C:\\A01.xml"), "..\\" + photo, QByteArray("sub\\A01.xml")}) {
        SCOPED_TRACE(name.toStdString());
        // Version.xml stands before the bad name and is an entry a package can hold, so the empty
        // folder shows that one bad name keeps back the good entries as well.
        expectRefused(archive({{"Version.xml", "<v/>"}, {name, "<x/>"}}), "带有文件夹");
    }
}

TEST_F(UnzipToFolderTest, EntriesOverTheirCapsOrInflatedPastTheRatioAreRefused)
{
    const QByteArray photo = id.toUtf8() + ".jpg";
    const QByteArray zeros(300 * 1024, '\0');
    QList<RawPart> manySmall{{"Version.xml", "<v/>"}};
    // Four photos of 300 KiB come to 1200 KiB. The text expected for them speaks of the whole
    // package, so it is their sum that is refused.
    for (int i = 0; i < 4; ++i)
        manySmall.append({newCandidateId().toUtf8() + ".jpg", zeros});
    const struct {
        const char *name;
        QList<RawPart> parts;
        QString text;
    } cases[] = {
        {"a photo over its cap", {{photo, noise(MergePlan::MaxPhotoBytes + 1)}}, "超过了允许的"},
        {"an extra entry past the ratio", {{"A01.xml", "<a/>"}, {"big.bin", QByteArray(64 << 20, '\0')}}, "倍以上"},
        {"a rowset past the ratio", {{"A01.xml", QByteArray(2 << 20, ' ')}}, "倍以上"},
        {"small photos past the ratio together", manySmall, "数据包解压后有"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        expectRefused(archive(c.parts), c.text);
    }
}

TEST_F(UnzipToFolderTest, APhotoAtItsCapIsUnpacked)
{
    // The counterpart of the refused photo of MaxPhotoBytes + 1 bytes: the cap itself is still
    // allowed.
    const QString path = archive({{id.toUtf8() + ".jpg", noise(MergePlan::MaxPhotoBytes)}});
    EXPECT_TRUE(UnzipToFolder(home.db(), path, folder));
    EXPECT_EQ(QFileInfo(folder + "/" + id + ".jpg").size(), MergePlan::MaxPhotoBytes);
}

TEST_F(UnzipToFolderTest, AGigabyteExtraEntryWritesNothing)
{
    const QString path = tmp.filePath("pkg.arj");
    writeZerosArchive(path, {{"Version.xml", "<v/>"}}, "extra.dat", zip_uint64_t(1) << 30);
    // Guards the test itself: 1 GiB packed into less than 8 MiB is a ratio above 128.
    ASSERT_LT(QFileInfo(path).size(), 8 << 20);
    expectRefused(path, "倍以上");
}
