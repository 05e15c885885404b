/*
 * Checks the text of an SQL "in" list built from ids, and the lookup of a value among ids.
 */
#include "core/common/ModCollection.h"

#include <gtest/gtest.h>

using namespace quendal;

TEST(ModCollection, GetSqlInListQuotesEachId)
{
    EXPECT_EQ(GetSqlInList({"x"}), "('x')");
    EXPECT_EQ(GetSqlInList({"a", "b"}), "('a','b')");
    // A quote inside an id is doubled, so it stays part of the literal.
    EXPECT_EQ(GetSqlInList({"O'x", "y"}), "('O''x','y')");
    EXPECT_EQ(GetSqlInList({}), "(");
}

TEST(ModCollection, IsInCollectionComparesExactly)
{
    const QStringList ids{"AB", "cd", "1"};
    EXPECT_TRUE(IsInCollection(QString("AB"), ids));
    EXPECT_FALSE(IsInCollection(QString("ab"), ids));
    EXPECT_FALSE(IsInCollection(QString("AB "), ids));
    // A number is compared by its text.
    EXPECT_TRUE(IsInCollection(qlonglong(1), ids));
    EXPECT_FALSE(IsInCollection(QVariant(), ids));
    EXPECT_FALSE(IsInCollection(QString("AB"), {}));
}
