/*
 * Makes saving fail in several ways and checks that the caller is told and that nothing good is
 * lost. The tests share one document whose large picture spreads the save over several writes.
 * Failures come from a device that breaks at a chosen write, from devices that cannot be written,
 * from a cap on file size and from a missing folder. A successful save stands beside the injected
 * failures, so that a refusal can be put down to the fault.
 */
#include "FailingDevice.h"
#include "FileSizeLimit.h"
#include "formats/ooxml/Package.h"
#include "tests/formats/ooxml/OoxmlFixtures.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

using namespace ooxml;
using namespace fixtures;

namespace {

// A document with a picture large enough that saving it takes several writes.
Package largeDocument()
{
    Package package;
    // EXPECT is used since the ASSERT macros return without a value, which a function returning a
    // Package cannot do.
    EXPECT_TRUE(package.open(documentPackage())) << package.errorString().toStdString();
    EXPECT_FALSE(package
                     .addRelatedPart("word/document.xml", kImageRelationship, "word/media/image1.png",
                                     noise(300 * 1024), "image/png")
                     .isEmpty())
        << package.errorString().toStdString();
    return package;
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty, so comparing with a known non-empty content
    // also catches a missing file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(SaveFailureTest, AWriteFailingAtAnyStepFailsTheSave)
{
    Package package = largeDocument();
    FailingDevice counting;
    ASSERT_TRUE(package.save(&counting)) << package.errorString().toStdString();
    // The undisturbed save sets the range of the loop below, which relies on later saves of the
    // same package making the same number of writes.
    const int writes = counting.writes();
    ASSERT_GE(writes, 3) << "the package should take several writes";
    Package written;
    ASSERT_TRUE(written.open(counting.written())) << written.errorString().toStdString();

    for (int n = 1; n <= writes; ++n) {
        FailingDevice device(n);
        EXPECT_FALSE(package.save(&device)) << "write " << n << " of " << writes;
        EXPECT_TRUE(package.errorString().contains("磁盘已满（模拟）"))
            << n << ": " << package.errorString().toStdString();
        // The failing write is counted too, so a failure at write 2 must leave the count at 2. A
        // higher count would mean the save carried on after the error.
        EXPECT_EQ(device.writes(), n) << "nothing is written after a failed write";
    }
}

TEST(SaveFailureTest, ADeviceNotOpenForWritingIsRefused)
{
    Package package = largeDocument();
    QBuffer closed;
    EXPECT_FALSE(package.save(&closed));
    EXPECT_FALSE(package.errorString().isEmpty());
    QByteArray bytes;
    QBuffer readOnly(&bytes);
    ASSERT_TRUE(readOnly.open(QIODevice::ReadOnly));
    EXPECT_FALSE(package.save(&readOnly));
    EXPECT_FALSE(package.save(nullptr));
    EXPECT_TRUE(bytes.isEmpty());
}

TEST(SaveFailureTest, AFileIsReplacedOnlyWhenAllOfItWasWritten)
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath("输出.docx");
    const QByteArray previous = documentPackage();
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(previous);
    }
    Package package = largeDocument();
    {
        // The picture alone is 300 KiB of noise against a cap of 64 KiB, so the save runs out
        // partway. The block ends the limit's life before the larger save further down, which
        // needs the room.
        FileSizeLimit limit(64 * 1024);
        ASSERT_TRUE(limit.isSet());
        EXPECT_FALSE(package.saveToFile(path));
    }
    EXPECT_TRUE(package.errorString().contains(QDir::toNativeSeparators(path))) << package.errorString().toStdString();
    EXPECT_EQ(readFile(path), previous) << "the existing file is left as it was";
    // Hidden files are listed as well, because a leftover temporary file with a leading dot would
    // otherwise go unnoticed.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"输出.docx"}))
        << "no half-written file stays beside it";

    // With room enough the same save replaces the file.
    ASSERT_TRUE(package.saveToFile(path)) << package.errorString().toStdString();
    Package again;
    ASSERT_TRUE(again.open(readFile(path))) << again.errorString().toStdString();
    // Calling noise again with the same length must give the same bytes, which lets the picture be
    // compared without keeping a copy.
    EXPECT_EQ(again.partData("word/media/image1.png"), noise(300 * 1024));
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"输出.docx"}));
}

TEST(SaveFailureTest, AFileInAMissingFolderIsNotSaved)
{
    QTemporaryDir tmp;
    Package package = largeDocument();
    const QString path = tmp.filePath("missing/out.docx");
    EXPECT_FALSE(package.saveToFile(path));
    EXPECT_TRUE(package.errorString().contains("out.docx")) << package.errorString().toStdString();
    // A failed save must not create the folder as a side effect.
    EXPECT_FALSE(QDir(tmp.filePath("missing")).exists());
}

} // namespace
