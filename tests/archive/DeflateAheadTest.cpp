#include "Permissions.h"
#include "archive/Bundra.h"
#include "archive/DeflateQueue.h"
#include "tests/archive/ArchiveFixtures.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <new>
#include <stdexcept>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace bundra;
using namespace fixtures;

namespace {

// Rows of a rowset file, varied enough that deflating takes several blocks.
QByteArray rowsetLike(int rows)
{
    QRandomGenerator random(20261217);
    QByteArray xml = "<xml>\n<rs:data>\n";
    for (int i = 0; i < rows; ++i)
        xml += QByteArray("<z:row A00='") + QByteArray::number(random.generate(), 16).toUpper() + "' A0199='" +
               QByteArray::number(i) + "' A0101='" + QByteArray::number(random.bounded(100000)) +
               "' A0104='1960-03-01T00:00:00'/>\n";
    return xml + "</rs:data>\n</xml>\n";
}

class DeflateAheadTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    QString path(const QString &relative) const { return tmp.filePath(relative); }

    // The files a package's work folder holds, of every size a deflater treats apart.
    void writeWorkFolder()
    {
        writeStampedFile(path("work/A11.xml"), rowsetLike(40000), stamp(2, 8, 0, 0));
        writeStampedFile(path("work/A02.xml"), rowsetLike(300), stamp(2, 8, 0, 2));
        writeStampedFile(path("work/Version.xml"), "<xml/>", stamp(3, 9, 15, 44)); // deflating would grow it
        writeStampedFile(path("work/empty.xml"), "", stamp(4, 23, 59, 58));
        writeStampedFile(path("work/0A1B2C3D-0000-0000-0000-000000000001.jpg"),
                         QByteArray("\xff\xd8\xff\xe0", 4) + rowsetLike(50), stamp(5));
    }

    // The archive libzip writes of the work folder when it deflates every entry itself, with
    // the settings the zip class gives its entries.
    QByteArray inPlaceArchive()
    {
        const QString target = path("reference.zip");
        int error = 0;
        zip_t *z = zip_open(QFile::encodeName(target).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        EXPECT_NE(z, nullptr);
        // In the zip class's order: by the bytes of the names.
        QStringList names = QDir(path("work")).entryList(QDir::Files);
        std::sort(names.begin(), names.end(),
                  [](const QString &a, const QString &b) { return a.toUtf8() < b.toUtf8(); });
        for (const QString &name : names) {
            zip_source_t *src = zip_source_file(z, QFile::encodeName(path("work/" + name)).constData(), 0, -1);
            const zip_int64_t index = zip_file_add(z, name.toUtf8().constData(), src, ZIP_FL_ENC_GUESS);
            EXPECT_GE(index, 0) << name.toStdString();
            zip_file_set_external_attributes(z, zip_uint64_t(index), 0, ZIP_OPSYS_DOS, 0x20);
            if (name.endsWith(".jpg"))
                zip_set_file_compression(z, zip_uint64_t(index), ZIP_CM_STORE, 0);
            else
                zip_set_file_compression(z, zip_uint64_t(index), ZIP_CM_DEFLATE, 3);
        }
        EXPECT_EQ(zip_close(z), 0);
        return readFile(target);
    }

    void zipWork(cZip &zip, const QString &target)
    {
        zip.AddFileSpec(path("work/*.*"));
        zip.setZipFile(target);
        zip.Zip();
    }
};

// Deflated on worker threads, whether by Zip itself or ahead, the archive is byte for byte the
// one libzip writes deflating in place: names, flags, made-by, times, sizes, CRCs and data.
TEST_F(DeflateAheadTest, EveryEntryIsTheOneLibzipDeflatesInPlace)
{
    writeWorkFolder();
    const QByteArray reference = inPlaceArchive();
    ASSERT_FALSE(reference.isEmpty());

    struct Case {
        const char *what;
        QStringList ahead; // files deflated ahead
    };
    const Case cases[] = {
        {"by Zip", {}},
        {"ahead, every file", {"A11.xml", "A02.xml", "Version.xml", "empty.xml"}},
        {"ahead, some, a photo among them", {"A11.xml", "0A1B2C3D-0000-0000-0000-000000000001.jpg"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        cZip zip;
        for (const QString &name : c.ahead)
            zip.DeflateAhead(path("work/" + name));
        zipWork(zip, path("out.zip"));
        EXPECT_TRUE(readFile(path("out.zip")) == reference);
        for (const StoredEntry &e : readArchive(path("out.zip")))
            EXPECT_EQ(e.data, readFile(path("work/" + QString::fromUtf8(e.rawName)))) << e.rawName.constData();
    }
}

// What was deflated ahead is used only while the file is the one deflated.
TEST_F(DeflateAheadTest, AFileChangedOrGoneSinceGoesInAsItIsThen)
{
    writeWorkFolder();
    cZip zip;
    for (const char *name : {"A11.xml", "A02.xml", "Version.xml"})
        zip.DeflateAhead(path("work/") + name);
    // The same size at another time; another size at the same time; gone.
    const QByteArray changed = QByteArray(rowsetLike(300)).replace("1960", "1970");
    writeStampedFile(path("work/A02.xml"), changed, stamp(6));
    writeStampedFile(path("work/A11.xml"), "<other/>", stamp(2, 8, 0, 0));
    QFile::remove(path("work/Version.xml"));
    zipWork(zip, path("out.zip"));

    cUnzip unzip;
    unzip.setZipFile(path("out.zip"));
    unzip.setUnzipFolder(path("back"));
    ASSERT_TRUE(unzip.Unzip()) << unzip.LastError().toStdString();
    EXPECT_EQ(tree(path("back")),
              QStringList({"0A1B2C3D-0000-0000-0000-000000000001.jpg", "A02.xml", "A11.xml", "empty.xml"}));
    EXPECT_EQ(readFile(path("back/A02.xml")), changed);
    EXPECT_EQ(readFile(path("back/A11.xml")), "<other/>");

    // A later Zip of the same object deflates everything afresh.
    writeStampedFile(path("work/A02.xml"), "again", stamp(7));
    zipWork(zip, path("again.zip"));
    unzip.setZipFile(path("again.zip"));
    unzip.setUnzipFolder(path("again"));
    ASSERT_TRUE(unzip.Unzip()) << unzip.LastError().toStdString();
    EXPECT_EQ(readFile(path("again/A02.xml")), "again");
}

// A file a worker cannot read stops the Zip as it always has: the error names the archive and
// nothing is left beside it.
TEST_F(DeflateAheadTest, AnUnreadableFileStopsTheZipAndLeavesTheArchiveAsItWas)
{
    writeWorkFolder();
    writeStampedFile(path("out/target.zip"), "an earlier archive");
    OrdinaryUser::openToEveryone(tmp.path());
    QFile::setPermissions(path("work/A02.xml"), QFileDevice::WriteOwner);
    {
        // As a user whom the permissions stop, root included.
        const OrdinaryUser user;
        if (!user.ok())
            GTEST_SKIP() << "root cannot take another user's ids here (no CAP_SETUID)";
        // Only the one file stops the zip: its neighbours stay readable.
        ASSERT_TRUE(QFile(path("work/A11.xml")).open(QIODevice::ReadOnly));
        ASSERT_FALSE(QFile(path("work/A02.xml")).open(QIODevice::ReadOnly));
        for (const bool ahead : {false, true}) {
            SCOPED_TRACE(ahead);
            cZip zip;
            if (ahead)
                zip.DeflateAhead(path("work/A02.xml"));
            const QString text = errorText([&] { zipWork(zip, path("out/target.zip")); });
            EXPECT_TRUE(text.contains("target.zip")) << text.toStdString();
            EXPECT_EQ(readFile(path("out/target.zip")), "an earlier archive");
            EXPECT_EQ(tree(path("out")), QStringList({"target.zip"}));
        }
    }
    QFile::setPermissions(path("work/A02.xml"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST_F(DeflateAheadTest, TheQueueHandsOverOnlyWhatItDeflatedOfTheFileAsItIs)
{
    writeWorkFolder();
    const QByteArray file = QFile::encodeName(path("work/A11.xml"));
    EXPECT_EQ(detail::DeflatedFile::deflate(QFile::encodeName(path("work/missing.xml"))), nullptr);
    EXPECT_EQ(detail::DeflatedFile::deflate(QFile::encodeName(path("work"))), nullptr);

    detail::DeflateQueue queue;
    EXPECT_EQ(queue.take(file), nullptr); // never queued
    queue.add(file);
    queue.add(file); // once only
    EXPECT_TRUE(queue.contains(file));
    const std::unique_ptr<detail::DeflatedFile> deflated = queue.take(file);
    ASSERT_NE(deflated, nullptr);
    EXPECT_TRUE(deflated->unchanged());
    EXPECT_FALSE(queue.contains(file));
    EXPECT_EQ(queue.take(file), nullptr); // handed over already

    // A file changed after its deflating is not handed over (take() asks unchanged()).
    writeStampedFile(path("work/A11.xml"), "changed", stamp(8));
    EXPECT_FALSE(deflated->unchanged());
    // Changed while queued: the worker may read it before or after the change, and what it
    // hands over, if anything, is the file as it is now.
    writeStampedFile(path("work/A11.xml"), "changed again", stamp(9));
    queue.add(file);
    writeStampedFile(path("work/A11.xml"), "changed once more", stamp(10));
    if (const std::unique_ptr<detail::DeflatedFile> raced = queue.take(file))
        EXPECT_TRUE(raced->unchanged());

    // Dropping a queue with work in it waits for its workers.
    auto busy = std::make_unique<detail::DeflateQueue>();
    for (const char *name : {"A02.xml", "Version.xml", "empty.xml"})
        busy->add(QFile::encodeName(path("work/") + name));
    busy.reset();
}

} // namespace

namespace {

// What a deflating worker throws, and what take() then does on the caller's thread.
struct WorkerFailure {
    const char *what;
    std::function<void()> fail;
    bool handedToZip; // take() gives nothing and the Zip reads the file itself
    QString reason;   // else the ArchiveError's text names the file and this
};

} // namespace

TEST_F(DeflateAheadTest, AWorkerThatThrowsIsReportedByTakeNeverEndingTheProgram)
{
    writeWorkFolder();
    const QByteArray file = QFile::encodeName(path("work/A11.xml"));
    const QList<WorkerFailure> failures{
        {"a library's failure", [] { throw std::runtime_error("读取中断 read interrupted"); }, false,
         QStringLiteral("读取中断 read interrupted")},
        {"something that is no std::exception", [] { throw 42; }, false, QString()},
        {"out of memory", [] { throw std::bad_alloc(); }, true, QString()},
    };
    for (const WorkerFailure &failure : failures) {
        SCOPED_TRACE(failure.what);
        detail::DeflateQueue queue([&failure](const QByteArray &) -> std::unique_ptr<detail::DeflatedFile> {
            failure.fail();
            return nullptr;
        });
        queue.add(file);
        if (failure.handedToZip) {
            EXPECT_EQ(queue.take(file), nullptr);
            continue;
        }
        try {
            queue.take(file);
            ADD_FAILURE() << "take() did not report the worker's failure";
        } catch (const ArchiveError &e) {
            EXPECT_EQ(e.number(), ArchiveError::OperationFailed);
            EXPECT_TRUE(e.text().contains(QStringLiteral("A11.xml"))) << e.text().toStdString();
            EXPECT_TRUE(e.text().contains(failure.reason)) << e.text().toStdString();
        }
        EXPECT_FALSE(queue.contains(file));
    }
}
