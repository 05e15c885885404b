#include "TestHome.h"
#include "platform/Db.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// A program folder with two connections to its database: `conn` writes, `other`
// reads only what has really been committed.
class NestedTransaction : public testing::Test {
protected:
    void SetUp() override
    {
        conn = home.db();
        QString error;
        ASSERT_TRUE(db::openDatabase(home.dbPath(), otherName, &error)) << error.toStdString();
        other = QSqlDatabase::database(otherName);
    }

    void TearDown() override
    {
        EXPECT_EQ(db::transactionDepth(conn), 0);
        other = QSqlDatabase();
        QSqlDatabase::database(otherName, false).close();
        QSqlDatabase::removeDatabase(otherName);
    }

    void add(const char *id) { db::exec(conn, "insert into A01(A00) values(?)", {QString::fromLatin1(id)}); }

    // The candidate ids a connection sees, in order.
    static QStringList ids(const QSqlDatabase &c)
    {
        QStringList result;
        db::RowSet rs = db::query(c, "select A00 from A01 order by A00");
        for (; !rs.eof(); rs.moveNext())
            result << rs.text("A00");
        return result;
    }

    TestHome home;
    QSqlDatabase conn;
    const QString otherName = QStringLiteral("nested-transaction-reader");
    QSqlDatabase other;
};

} // namespace

TEST_F(NestedTransaction, InnerCommitIsUndoneByOuterRollback)
{
    {
        db::Transaction outer(conn);
        add("O1");
        {
            db::Transaction inner(conn);
            EXPECT_EQ(db::transactionDepth(conn), 2);
            add("I1");
            inner.commit();
        }
        EXPECT_EQ(ids(conn), QStringList({"I1", "O1"}));
    }
    EXPECT_EQ(ids(conn), QStringList());
    EXPECT_EQ(ids(other), QStringList());
}

TEST_F(NestedTransaction, InnerRollbackKeepsTheOuterWritesBeforeAndAfterIt)
{
    {
        db::Transaction outer(conn);
        add("O1");
        {
            db::Transaction inner(conn);
            add("I1");
        }
        EXPECT_EQ(db::transactionDepth(conn), 1);
        add("O2");
        outer.commit();
    }
    EXPECT_EQ(ids(other), QStringList({"O1", "O2"}));
}

// Three guards, each writing one row; at most one of them ends without commit.
TEST_F(NestedTransaction, ThreeLevelsKeepWhatEveryEnclosingGuardCommitted)
{
    struct Case {
        int failing; // the level that ends without commit; 0: none
        QStringList kept;
    };
    const Case cases[] = {
        {0, {"L1", "L2", "L3"}},
        {3, {"L1", "L2"}},
        {2, {"L1"}},
        {1, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.failing);
        db::exec(conn, "delete from A01");
        {
            db::Transaction level1(conn);
            add("L1");
            {
                db::Transaction level2(conn);
                add("L2");
                {
                    db::Transaction level3(conn);
                    add("L3");
                    EXPECT_EQ(db::transactionDepth(conn), 3);
                    if (c.failing != 3)
                        level3.commit();
                }
                if (c.failing != 2)
                    level2.commit();
            }
            if (c.failing != 1)
                level1.commit();
        }
        EXPECT_EQ(db::transactionDepth(conn), 0);
        EXPECT_EQ(ids(other), c.kept);
    }
}

// After nested guards have finished, the next guard is an outermost one again:
// its rollback undoes its own writes and nothing committed before.
TEST_F(NestedTransaction, GuardsAfterNestedOnesStartAfresh)
{
    {
        db::Transaction outer(conn);
        {
            db::Transaction first(conn);
            add("A");
            first.commit();
        }
        {
            db::Transaction second(conn);
            add("B");
        }
        {
            db::Transaction third(conn);
            add("C");
            third.commit();
        }
        outer.commit();
    }
    EXPECT_EQ(ids(other), QStringList({"A", "C"}));
    {
        db::Transaction next(conn);
        EXPECT_EQ(db::transactionDepth(conn), 1);
        add("D");
    }
    {
        db::Transaction last(conn);
        add("E");
        last.commit();
    }
    EXPECT_EQ(ids(other), QStringList({"A", "C", "E"}));
}

// The case the nesting is for: a helper guards its own writes, fails half-way,
// and the caller catches the error and goes on with its own transaction.
TEST_F(NestedTransaction, FailingStatementInInnerGuardRollsBackOnlyItsWrites)
{
    {
        db::Transaction outer(conn);
        add("K1");
        try {
            db::Transaction helper(conn);
            add("H1");
            add("K1"); // duplicate key
            helper.commit();
            FAIL() << "the duplicate was accepted";
        } catch (const db::DbError &) {}
        add("K2");
        outer.commit();
    }
    EXPECT_EQ(ids(other), QStringList({"K1", "K2"}));
}

TEST_F(NestedTransaction, CommittingOuterWhileInnerIsOpenThrowsAndChangesNothing)
{
    {
        db::Transaction outer(conn);
        add("O1");
        db::Transaction inner(conn);
        add("I1");
        EXPECT_THROW(outer.commit(), db::DbError);
        EXPECT_EQ(db::transactionDepth(conn), 2);
        inner.commit();
        EXPECT_THROW(inner.commit(), db::DbError);
    }
    EXPECT_EQ(ids(other), QStringList());
}

TEST_F(NestedTransaction, EachConnectionNestsOnItsOwn)
{
    db::Transaction onConn(conn);
    db::Transaction onOther(other);
    EXPECT_EQ(db::transactionDepth(conn), 1);
    EXPECT_EQ(db::transactionDepth(other), 1);
    db::exec(other, "insert into A01(A00) values('X')");
    onOther.commit();
    EXPECT_EQ(db::transactionDepth(other), 0);
}
