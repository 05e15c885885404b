/*
 * Checks that linkOrCopyFile puts a source's bytes under a second name, refuses a target that
 * already exists, and fails for a missing source.
 */
#include "TestFiles.h"
#include "platform/FileLinks.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(FileLinks, TheTargetGetsTheSourcesBytesAndAnExistingTargetIsRefused)
{
    QTemporaryDir dir;
    const QString source = dir.filePath("photo.jpg");
    const QString target = dir.filePath("out/photo.jpg");
    writeFile(source, "jpeg bytes");
    ASSERT_TRUE(QDir(dir.path()).mkdir("out"));

    QString why;
    ASSERT_TRUE(platform::linkOrCopyFile(source, target, &why)) << why.toStdString();
    EXPECT_EQ(readFile(target), "jpeg bytes");
    // Removing the second name leaves the first.
    ASSERT_TRUE(QFile::remove(target));
    EXPECT_EQ(readFile(source), "jpeg bytes");

    // Differs from the source's "jpeg bytes", so reading "other" afterwards shows that the refused
    // call left the target's content alone.
    writeFile(target, "other");
    EXPECT_FALSE(platform::linkOrCopyFile(source, target, &why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_EQ(readFile(target), "other");
    EXPECT_FALSE(platform::linkOrCopyFile(dir.filePath("missing.jpg"), dir.filePath("out/x.jpg"), &why));
}
