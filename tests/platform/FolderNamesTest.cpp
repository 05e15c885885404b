/*
 * Checks which names namesEndingWith returns: files ending with the suffix in any case, hidden
 * ones included, and none for a missing folder.
 */
#include "platform/FolderNames.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

QStringList sorted(QStringList names)
{
    // Makes the check independent of listing order. Capitals sort before small letters, so
    // "B.JPG.PART" precedes "a.jpg.part".
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST(FolderNames, OnlyEntriesThatAreNoFoldersAndEndWithTheSuffixAnyCase)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Seven files give four matches: "part" lacks the dot, and "x.part.jpg" has the suffix in the
    // middle.
    for (const char *name : {"a.jpg", "a.jpg.part", "B.JPG.PART", ".hidden.part", "part", "x.part.jpg", "y.Part"}) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << name;
    }
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.part"));
    EXPECT_EQ(sorted(platform::namesEndingWith(dir.path(), ".part")),
              (QStringList{".hidden.part", "B.JPG.PART", "a.jpg.part", "y.Part"}));
    EXPECT_TRUE(platform::namesEndingWith(dir.path(), ".none").isEmpty());
}

TEST(FolderNames, AFolderThatCannotBeReadGivesNoNames)
{
    QTemporaryDir dir;
    EXPECT_TRUE(platform::namesEndingWith(dir.filePath("missing"), ".part").isEmpty());
}
