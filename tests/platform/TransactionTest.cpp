#include "DatabaseFaults.h"
#include "TestHome.h"
#include "platform/Db.h"

#include <gtest/gtest.h>

#include <functional>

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

// A write that runs out of disk once its journal is written, while its pages go into
// the database file, leaves SQLite to finish the rollback at the next read. By the time
// the failure reaches the caller the file alone must already be whole again and no
// journal lie beside it, though the disk is still full: a crash then loses nothing.
TEST(FailedWrite, IsUndoneOnTheDiskBeforeTheCallerHearsOfIt)
{
    ASSERT_TRUE(DiskFull::available());
    // Far more new pages than the disk has room for, and a journal that fits in it.
    const QString manyRows = QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4000) "
        "INSERT INTO A01(A00, A0199, A0101) SELECT printf('%08X-0000-0000-0000-000000000000', i), i, "
        "hex(randomblob(200)) FROM n");
    const struct {
        const char *name;
        std::function<void(const QSqlDatabase &)> write;
    } cases[] = {
        {"a guarded transaction",
         [&](const QSqlDatabase &c) {
             db::Transaction transaction(c);
             db::exec(c, "update A01 set A0101 = A0101 || 'x'");
             db::exec(c, manyRows);
             transaction.commit();
         }},
        {"a statement on its own", [&](const QSqlDatabase &c) { db::exec(c, manyRows); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TestHome home;
        QSqlDatabase conn = home.db();
        // A write larger than the connection's cache, as a big import is: its pages go
        // into the file before the commit.
        db::exec(conn, "PRAGMA cache_size = 20");
        db::exec(conn, "insert into A01(A00, A0199, A0101) values('00000000-0000-0000-0000-00000000000A', 1, '张三')");
        const QByteArray before = TestHome::fileDigest(home.dbPath());
        {
            const DiskFull full(64 * 1024);
            EXPECT_THROW(c.write(conn), db::DbError);
            EXPECT_EQ(db::transactionDepth(conn), 0);
            EXPECT_FALSE(hasJournal(home.dbPath()));
            EXPECT_EQ(integrityOfFileAlone(home.dbPath()), "ok");
            EXPECT_EQ(TestHome::fileDigest(home.dbPath()), before);
        }
        EXPECT_EQ(db::scalar(conn, "select group_concat(A0101) from A01").toString(), "张三");
    }
}
