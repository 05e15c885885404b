/*
 * Checks the database layer against real SQLite files: opening and probing files without changing
 * them, buffered results and the stepping cursor, error texts, transactions, bound lists, and the
 * rules the schema itself enforces. Most tests work on the connection of a TestHome, which has the
 * tables in place; TestHome(false) serves where no database file may exist yet. For the cursor the
 * buffered query is the measure: the same SQL goes through both and the answers must agree. The
 * last tests cover how candidate ids are drawn, stored and checked for form.
 */
#include "TestFiles.h"
#include "TestHome.h"
#include "platform/CandidateId.h"
#include "platform/Db.h"

#include <QDateTime>
#include <QFile>
#include <QSqlQuery>
#include <gtest/gtest.h>

#include <limits>

using namespace platform;

namespace {

// Tables whose rows hang on a candidate through A00. The deletion test covers just the tables
// named here.
const char *const kSetTables[] = {"A02", "A03", "A04", "A05", "A06", "A08", "A09", "A10",
                                  "A11", "A12", "A13", "A14", "A15", "A21", "B01"};

} // namespace

TEST(Db, OpenRefusesMissingFileWithoutCreatingIt)
{
    TestHome home(false);
    QString error;
    EXPECT_FALSE(db::openDatabase(home.dbPath(), "missing", &error));
    EXPECT_FALSE(QFile::exists(home.dbPath()));
    // A refused open must also leave no connection registered under the name, since Qt keeps
    // connections in a registry that outlives the call.
    EXPECT_FALSE(QSqlDatabase::contains("missing"));
}

TEST(Db, OpenRefusesFileThatIsNotADatabaseAndLeavesItAlone)
{
    TestHome home(false);
    // SQLite does not look at a file's header until it first needs data, so merely opening these
    // 4096 bytes would succeed; the refusal shows that openDatabase() makes it read the file.
    ASSERT_NO_FATAL_FAILURE(writeFile(home.dbPath(), QByteArray(4096, 'x')));
    const QByteArray before = TestHome::fileDigest(home.dbPath());
    QString error;
    EXPECT_FALSE(db::openDatabase(home.dbPath(), "garbage", &error));
    EXPECT_TRUE(error.contains("not a database")) << error.toStdString();
    EXPECT_EQ(TestHome::fileDigest(home.dbPath()), before);
}

TEST(Db, MissingTablesReadsTheFileWithoutChangingIt)
{
    TestHome home;
    home.db().close();
    const QByteArray before = TestHome::fileDigest(home.dbPath());
    // Table names are matched without regard to case, as in SQL, so "a01" counts as present; the
    // answer lists just the names not found.
    EXPECT_EQ(db::missingTables(home.dbPath(), {"a01", "KDTB76", "NoSuch"}), QStringList({"NoSuch"}));
    EXPECT_EQ(TestHome::fileDigest(home.dbPath()), before);

    // Neither an empty file nor a missing one is turned into a database.
    ASSERT_NO_FATAL_FAILURE(writeFile(home.file("empty.db"), QByteArray()));
    // SQLite takes a file of zero bytes for a database without tables, so the answer here is a
    // missing table and not an error, unlike the absent file below.
    EXPECT_EQ(db::missingTables(home.file("empty.db"), {"A01"}), QStringList({"A01"}));
    EXPECT_EQ(readFile(home.file("empty.db"), "gone"), QByteArray());
    EXPECT_THROW(db::missingTables(home.file("none.db"), {"A01"}), db::DbError);
    EXPECT_FALSE(QFile::exists(home.file("none.db")));

    ASSERT_NO_FATAL_FAILURE(writeFile(home.file("garbage.db"), QByteArray(4096, 'x')));
    try {
        db::missingTables(home.file("garbage.db"), {"A01"});
        ADD_FAILURE() << "garbage read as a database";
    } catch (const db::DbError &e) {
        EXPECT_TRUE(e.isDriverText());
        EXPECT_EQ(e.message(), "file is not a database");
    }
}

TEST(Db, RowSetReadsNullsAsInvalidAndFieldsWithoutCase)
{
    TestHome home;
    QSqlDatabase conn = home.db();
    // Row 1 holds NULL in Nada and '' in Blank; row 2 holds 'x' and NULL. An empty string must
    // stay a valid value, while text() gives an empty string for NULL too, so telling them apart
    // takes value() or isNull().
    db::RowSet rs = db::query(conn, "select 1 as One, NULL as Nada, '' as Blank union all select 2, 'x', NULL");
    ASSERT_EQ(rs.recordCount(), 2);
    EXPECT_EQ(rs.fieldNames(), QStringList({"One", "Nada", "Blank"}));
    EXPECT_EQ(rs.value("one").toInt(), 1);
    EXPECT_FALSE(rs.value("NADA").isValid());
    EXPECT_TRUE(rs.isNull("Nada"));
    EXPECT_TRUE(rs.value("Blank").isValid());
    EXPECT_EQ(rs.text("Nada"), QString());
    rs.moveNext();
    EXPECT_EQ(rs.text("Nada"), "x");
    EXPECT_TRUE(rs.isNull("Blank"));
    rs.moveNext();
    EXPECT_TRUE(rs.eof());
    // Past the last row there is no current record to read. moveFirst() then puts the set back on
    // a row, which leaves the unknown name as the only cause of the next throw.
    EXPECT_THROW(rs.value("One"), db::DbError);
    rs.moveFirst();
    EXPECT_THROW(rs.value("NoSuchField"), db::DbError);
}

TEST(Db, RowSetFromColumnsBehavesAsAQueryResult)
{
    db::RowSet rs = db::RowSet::fromColumns({"Dmcod", "DmCpt"}, {{"001", QVariant()}, {"002", QString("")}});
    ASSERT_EQ(rs.recordCount(), 2);
    EXPECT_EQ(rs.fieldCount(), 2);
    EXPECT_EQ(rs.fieldNames(), QStringList({"Dmcod", "DmCpt"}));
    EXPECT_TRUE(rs.hasField("DMCOD"));
    EXPECT_EQ(rs.text("dmCod"), "001");
    EXPECT_TRUE(rs.isNull("dmcpt"));
    rs.moveNext();
    EXPECT_EQ(rs.value(0).toString(), "002");
    EXPECT_TRUE(rs.value("DmCpt").isValid());
    EXPECT_EQ(rs.at(1, 1).toString(), "");
    rs.moveNext();
    EXPECT_TRUE(rs.eof());
    EXPECT_THROW(rs.value("Dmcod"), db::DbError);
    rs.moveFirst();
    EXPECT_THROW(rs.value("NoSuchField"), db::DbError);

    const db::RowSet empty = db::RowSet::fromColumns({"A"}, {});
    EXPECT_EQ(empty.recordCount(), 0);
    EXPECT_TRUE(empty.eof());
    // A row shorter than the column list is refused, and so are names that differ only in case,
    // because a lookup that ignores case could not choose between them.
    EXPECT_THROW(db::RowSet::fromColumns({"A", "B"}, {{1, 2}, {3}}), db::DbError);
    EXPECT_THROW(db::RowSet::fromColumns({"A", "a"}, {}), db::DbError);
}

TEST(Db, BadStatementThrowsWithDatabaseText)
{
    TestHome home;
    try {
        db::query(home.db(), "select * from NoSuchTable");
        FAIL() << "no error";
    } catch (const db::DbError &e) {
        EXPECT_TRUE(e.message().contains("NoSuchTable")) << e.what();
    }
}

// The list cursor steps on the connection's own handle: its values, their types, its
// field names, how it binds and how it fails are those of a query through the driver.
TEST(Db, CursorReadsAndBindsAsTheDriverDoes)
{
    TestHome home;
    QSqlDatabase conn = home.db();
    db::exec(conn, "create table T (i INTEGER, r REAL, t TEXT, b BLOB, \"Quoted\" TEXT)");
    // The values are picked for what a conversion could lose: 1 shifted by 40 does not fit in 32
    // bits, the blob starts with a zero byte and so needs its length of 3 given, and the last text
    // is empty but not NULL.
    db::exec(conn, "insert into T values (?, ?, ?, ?, ?)",
             {qlonglong(1) << 40, 2.5, QString::fromUtf8("推荐 \"x\" 'y'"), QByteArray("\0\1z", 3), ""});
    db::exec(conn, "insert into T values (NULL, NULL, NULL, NULL, NULL)");
    // Walks the buffered result and the cursor in step over the same statement. Type ids are
    // compared besides the values because QVariant's == holds numbers of different types equal, so
    // an int in place of a qlonglong would slip through.
    const auto same = [&](const QString &sql, const QVariantList &params) {
        SCOPED_TRACE(sql.toStdString());
        db::RowSet expected = db::query(conn, sql, params);
        db::Cursor rows(conn, sql, params);
        EXPECT_EQ(rows.fieldNames(), expected.fieldNames());
        int n = 0;
        for (; rows.next(); ++n, expected.moveNext()) {
            ASSERT_FALSE(expected.eof());
            for (int c = 0; c < expected.fieldCount(); ++c) {
                SCOPED_TRACE(c);
                const QVariant want = expected.value(c), got = rows.value(c);
                EXPECT_EQ(got.isValid(), want.isValid());
                EXPECT_EQ(got.typeId(), want.typeId());
                EXPECT_EQ(got, want);
                EXPECT_EQ(rows.value(expected.fieldNames()[c].toUpper()), want);
            }
        }
        EXPECT_TRUE(expected.eof());
        EXPECT_EQ(n, expected.recordCount());
        // SQLite starts a finished statement over when it is stepped again, so next() has to go on
        // answering false after the end.
        EXPECT_FALSE(rows.next());
    };
    same("select i, r, t, b, \"Quoted\", t as \"Alias\", i * 2 as Twice from T order by rowid", {});
    same("select count(*) from T where 0", {});
    same("select * from T where 0", {});
    // Each kind of bound value, and what SQLite took it for.
    const QVariantList values = {QVariant(),          QString(),          QString(""),    QString::fromUtf8("天"),
                                 7,                   qlonglong(1) << 40, 2.25,           true,
                                 QByteArray("ab"),    QByteArray(),       QDate(2026, 1, 2), QDate(),
                                 QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)), 7u};
    // typeof() names the storage class SQLite gave the bound value. A null string or an unset date
    // that the two paths bind differently shows up there.
    for (const QVariant &v : values) {
        SCOPED_TRACE(v.typeName() ? v.typeName() : "invalid");
        same("select v, typeof(v) as t from (select ? as v)", {v});
    }
}

// A list reads its cells as texts through one buffer per column: each text is the
// value's own, whatever came through the buffer before it.
TEST(Db, CursorTextIsTheValuesText)
{
    TestHome home;
    QSqlDatabase conn = home.db();
    // A column without a declared type lets SQLite keep each value in the class it was bound in,
    // so numbers and blobs reach the cursor as such and not as text.
    db::exec(conn, "create table T (v)");
    // The longest text comes first, so the shorter ones that follow would show leftovers if the
    // buffer's old length were used. The texts with U+FEFF check that text() and value() treat
    // that character alike.
    const QVariantList values = {QString::fromUtf8("一段比较长的文字，长过后面的每一个值"),
                                 QString("ab"),
                                 QString(""),
                                 QVariant(),
                                 QString::fromUtf8("\xEF\xBB\xBF推荐"),
                                 QString::fromUtf8("𠀀 x "),
                                 QString::fromUtf8("ab\xEF\xBB\xBF" "c 单位"),
                                 qlonglong(1) << 40,
                                 -7,
                                 0,
                                 std::numeric_limits<qlonglong>::min(),
                                 2.25,
                                 1e300,
                                 QByteArray("z\xE5\x8D\x95", 4),
                                 QString("tail")};
    for (const QVariant &v : values)
        db::exec(conn, "insert into T values (?)", {v});
    db::Cursor rows(conn, "select v from T order by rowid");
    QString buffer;
    int n = 0;
    for (; rows.next(); ++n) {
        SCOPED_TRACE(n);
        const QVariant want = rows.value(0);
        // An unset optional stands for NULL, as distinct from an empty view for ''. The view is
        // compared before the next call reuses the buffer.
        const std::optional<QStringView> got = rows.text(0, buffer);
        ASSERT_EQ(got.has_value(), want.isValid());
        if (got)
            EXPECT_EQ(got->toString(), want.toString());
    }
    EXPECT_EQ(n, values.size());
}

TEST(Db, CursorFailsWhereTheQueryIsMade)
{
    TestHome home;
    QSqlDatabase conn = home.db();
    struct Case {
        const char *sql;
        QVariantList params;
        const char *text;
    };
    const Case cases[] = {
        {"select * from NoSuchTable", {}, "NoSuchTable"},
        {"select ?", {}, "Parameter count mismatch"},
        {"select ?", {1, 2}, "Parameter count mismatch"},
        // A failure in the first row's step, not in the statement's text.
        {"select abs(-9223372036854775807 - 1)", {}, "integer overflow"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql);
        try {
            // Nothing but the constructor is called, so the error has to come out of it. For the
            // abs() case this means that it already steps to the first row: the smallest 64-bit
            // integer has no positive counterpart, which SQLite finds out only when it computes
            // the row.
            db::Cursor rows(conn, c.sql, c.params);
            ADD_FAILURE() << "no error";
        } catch (const db::DbError &e) {
            EXPECT_TRUE(e.isDriverText());
            EXPECT_TRUE(e.message().contains(c.text)) << e.what();
        }
    }
}

TEST(Db, TransactionRollsBackUnlessCommitted)
{
    TestHome home;
    QSqlDatabase conn = home.db();
    {
        // This block ends without commit(), so the insert must be undone when t is destroyed. The
        // block below inserts the same id, and its count of 1 shows that nothing was left over.
        db::Transaction t(conn);
        db::exec(conn, "insert into A01(A00, A0101) values(?, ?)", {"X1", "甲"});
    }
    EXPECT_EQ(db::scalar(conn, "select count(*) from A01").toInt(), 0);
    {
        db::Transaction t(conn);
        db::exec(conn, "insert into A01(A00, A0101) values(?, ?)", {"X1", "甲"});
        t.commit();
    }
    EXPECT_EQ(db::scalar(conn, "select count(*) from A01").toInt(), 1);
}

TEST(Db, InListBindsEveryIdAndEmptyMatchesNothing)
{
    TestHome home;
    QSqlDatabase conn = home.db();
    for (const char *id : {"A", "B", "C'D"})
        db::exec(conn, "insert into A01(A00) values(?)", {id});
    QVariantList params;
    // The quote in C'D would end a literal in pasted SQL; bound, it matches its row. Z has no row,
    // so three placeholders give a count of 2.
    const QString in = db::bindInList({"A", "C'D", "Z"}, params);
    EXPECT_EQ(in, "(?,?,?)");
    EXPECT_EQ(db::scalar(conn, "select count(*) from A01 where A00 in " + in, params).toInt(), 2);
    QVariantList none;
    EXPECT_EQ(db::scalar(conn, "select count(*) from A01 where A00 in " + db::bindInList({}, none), none).toInt(), 0);
}

TEST(Schema, DeletingACandidateRemovesEverySetRow)
{
    TestHome home;
    QSqlDatabase conn = home.db();
    db::exec(conn, "insert into A01(A00, A0101) values('K1', '甲'), ('K2', '乙')");
    for (const char *t : kSetTables) {
        const QString table = QString::fromLatin1(t);
        // Tables that take several rows per candidate number them in a column named after the
        // table plus 99, such as A0299 for A02. The four named here get one row without a number.
        const bool several = !QStringList({"A12", "A13", "A14", "B01"}).contains(table);
        for (const char *id : {"K1", "K2"}) {
            if (several)
                db::exec(conn, "insert into " + table + "(A00, " + table + "99) values(?, 1), (?, 2)", {id, id});
            else
                db::exec(conn, QString("insert into %1(A00) values(?)").arg(table), {id});
        }
    }
    // Only the A01 row is deleted by hand; the rows in the other tables must follow by the
    // schema's own rules. K2 is there to show that the deletion stops at its own candidate.
    db::exec(conn, "delete from A01 where A00 = 'K1'");
    for (const char *t : kSetTables) {
        EXPECT_EQ(db::scalar(conn, QString("select count(*) from %1 where A00='K1'").arg(t)).toInt(), 0) << t;
        EXPECT_GT(db::scalar(conn, QString("select count(*) from %1 where A00='K2'").arg(t)).toInt(), 0) << t;
    }
}

TEST(Schema, RecordNumbersAreUniquePerCandidate)
{
    TestHome home;
    QSqlDatabase conn = home.db();
    db::exec(conn, "insert into A01(A00) values('K1')");
    db::exec(conn, "insert into A03(A00, A0399) values('K1', 1)");
    EXPECT_THROW(db::exec(conn, "insert into A03(A00, A0399) values('K1', 1)"), db::DbError);
}

TEST(Schema, SetRowNeedsItsCandidate)
{
    TestHome home;
    EXPECT_THROW(db::exec(home.db(), "insert into A12(A00, A1201) values('nobody', 'x')"), db::DbError);
}

TEST(CandidateIdTest, DrawsWellFormedDistinctIdsAndKeepsOneRow)
{
    TestHome home;
    QSqlDatabase conn = home.db();
    const QString a = drawCandidateId(conn);
    const QString b = drawCandidateId(conn);
    EXPECT_EQ(a.size(), 36);
    EXPECT_TRUE(isCandidateId(a)) << a.toStdString();
    EXPECT_TRUE(isCandidateId(b)) << b.toStdString();
    EXPECT_NE(a, b);
    // Two draws leave one row holding the later id, so a draw replaces the stored value. The table
    // keeps the id in braces, the caller gets it without.
    EXPECT_EQ(db::scalar(conn, "select count(*) from S_GUID").toInt(), 1);
    const QString stored = db::scalar(conn, "select id from S_GUID").toString();
    EXPECT_EQ(stored, "{" + b + "}");
}

TEST(CandidateIdTest, FormCheck)
{
    struct Case {
        const char *id;
        bool ok;
    };
    // Upper-case hex digits in groups of 8, 4, 4, 4 and 12 pass, without braces. The case with a
    // line feed catches a pattern that ends in $, which also matches just before a final line
    // feed.
    const Case cases[] = {
        {"0F1E2D3C-4B5A-6978-8A9B-0C1D2E3F4A5B", true},
        {"0f1e2d3c-4b5a-6978-8a9b-0c1d2e3f4a5b", false},
        {"{0F1E2D3C-4B5A-6978-8A9B-0C1D2E3F4A5B}", false},
        {"0F1E2D3C-4B5A-6978-8A9B-0C1D2E3F4A5", false},
        {"../../etc/passwd-4B5A-6978-8A9B-0C1D2E", false},
        {"0F1E2D3C-4B5A-6978-8A9B-0C1D2E3F4A5B\n", false},
        {"", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isCandidateId(QString::fromUtf8(c.id)), c.ok) << c.id;
}
