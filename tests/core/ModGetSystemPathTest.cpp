/*
 * Checks that the documents folder comes back as a non-empty absolute path without a trailing
 * slash.
 */
#include "core/common/ModGetSystemPath.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace quendal;

TEST(ModGetSystemPath, MyDocumentsPathHasNoClosingSeparator)
{
    const QString path = GetMyDocumentsPath();
    ASSERT_FALSE(path.isEmpty());
    EXPECT_FALSE(path.endsWith('/'));
    EXPECT_TRUE(QDir::isAbsolutePath(path));
}
