// The test-data generator: a small folder made once and read back against the
// metadata, the code tables and the unit scheme; repeatability; refusals.
#include "bench/TextMaker.h"
#include "platform/CandidateId.h"
#include "tests/bench/GendbFolders.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <tuple>

using namespace platform;
using gendbtest::folderBytes;
using gendbtest::generate;

namespace {

// The tests compare the shared folder's contents with this count, so it is both the generator's
// input and the expected result.
constexpr int kCount = 20;
// Fixed, so that every run checks the same data. Several tests below need something to turn up by
// chance, such as a set filled to its limit or an average between two bounds, and another seed may
// move those.
constexpr quint64 kSeed = 20261217;

// Generates one folder for the whole suite and opens its database under the connection name
// "gendb-test". The tests only read from it through conn(), q() and column(). They must stay
// read-only, because a change made by one test would be seen by those that run after it.
class GeneratedFolder : public ::testing::Test {
protected:
    // The steps depend on each other: the folder must exist before the generator fills it, and the
    // database before it is opened. An ASSERT leaves only this function, so s_report is stored
    // before it is checked and SetUp() can still see how the run ended.
    static void SetUpTestSuite()
    {
        s_dir = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(s_dir->isValid());
        s_report = generate(s_dir->path(), kCount, kSeed);
        ASSERT_TRUE(s_report.ok) << s_report.error.toStdString();
        QString error;
        ASSERT_TRUE(db::openDatabase(QDir(s_dir->path()).filePath("Quenbase.db"), "gendb-test", &error))
            << error.toStdString();
    }

    // The connection is closed and removed before the folder is deleted, since some systems cannot
    // delete a file that is still open. The `false` keeps database() from reopening a connection
    // that is already closed. The handle is a temporary, gone by the time removeDatabase() runs.
    static void TearDownTestSuite()
    {
        QSqlDatabase::database("gendb-test", false).close();
        QSqlDatabase::removeDatabase("gendb-test");
        s_dir.reset();
    }

    // Skips the single tests after a failed generation, so that the one real cause is reported
    // instead of a failure for each expectation.
    void SetUp() override
    {
        if (!s_report.ok)
            GTEST_SKIP() << "generation failed";
    }

    // Looks the connection up by name on each call. No handle is kept in the fixture, because
    // removeDatabase() wants none left in use.
    static QSqlDatabase conn() { return QSqlDatabase::database("gendb-test"); }
    static db::RowSet q(const QString &sql, const QVariantList &params = {}) { return db::query(conn(), sql, params); }

    // One column as the metadata describes it. items() puts fieldType and style in lower case, so
    // the tests compare them with lower-case literals. A length of 0 means that no length is
    // checked.
    struct Item {
        QString table, column, fieldType, codeTable, style;
        int length = 0;
        bool required = false;
    };

    // The metadata's columns that the tables really have.
    static QList<Item> items()
    {
        QList<Item> out;
        db::RowSet rs =
            q("select tblname, ItemName, FieldType, FieldLength, CodeTable, style, \"IsNUll\" from S_InfoItem "
              "where exists (select 1 from pragma_table_info(S_InfoItem.tblname) c "
              "where c.name = S_InfoItem.ItemName collate nocase) order by tblname, FldOrder");
        // The values follow the order of Item's members, not that of the select: CodeTable (4) and
        // style (5) come before FieldLength (3). The metadata says whether a field may be empty,
        // so 0 there turns into required = true.
        for (int r = 0; r < rs.recordCount(); ++r) {
            out << Item{rs.at(r, 0).toString(),  rs.at(r, 1).toString(),           rs.at(r, 2).toString().toLower(),
                        rs.at(r, 4).toString(),  rs.at(r, 5).toString().toLower(), rs.at(r, 3).toInt(),
                        rs.at(r, 6).toInt() == 0};
        }
        return out;
    }

    // Returns a single value as text, not a whole column. A caller that wants a number converts
    // it, as the count of units without candidates does.
    static QString column(const QString &sql, const QVariantList &params = {})
    {
        return db::scalar(conn(), sql, params).toString();
    }

    // Static because googletest builds a new fixture object for each test, while the folder and
    // its report must last for the whole suite.
    static inline std::unique_ptr<QTemporaryDir> s_dir;
    static inline gendb::GenerateReport s_report;
};

TEST_F(GeneratedFolder, ReportsWhatItMade)
{
    EXPECT_EQ(s_report.candidates, kCount);
    EXPECT_EQ(db::scalar(conn(), "select count(*) from A01").toInt(), kCount);
    EXPECT_EQ(db::scalar(conn(), "select count(*) from KDTB76").toInt(), s_report.units);
    // Adds up the rows of every table in S_InfoTable but A01, which holds one row per candidate
    // and is compared with the candidate count above.
    qint64 setRows = 0;
    db::RowSet sets = q("select TblName from S_InfoTable where TblName <> 'A01'");
    for (int r = 0; r < sets.recordCount(); ++r)
        setRows +=
            db::scalar(conn(), QString("select count(*) from \"%1\"").arg(sets.at(r, 0).toString())).toLongLong();
    EXPECT_EQ(s_report.setRows, setRows);
    EXPECT_EQ(s_report.photos, kCount);
    // Nothing awkward without the options.
    for (const int awkward : {s_report.withoutUnit, s_report.orphaned, s_report.nullOrders, s_report.duplicateOrders,
                              s_report.orderGaps, s_report.missingPhotos, s_report.largePhotos, s_report.nonJpegPhotos})
        EXPECT_EQ(awkward, 0);
}

TEST_F(GeneratedFolder, CandidatesHaveWellFormedIdsAndOrderNumbersOneToN)
{
    // Sorted by order number, row r must hold r + 1, which rules out gaps, duplicates and Nulls in
    // one pass: 1, 2, 4 fails at r = 2, where 3 is expected, and a Null sorts first and reads as
    // 0.
    db::RowSet rs = q("select A00, A0199, A0136 from A01 order by A0199");
    ASSERT_EQ(rs.recordCount(), kCount);
    for (int r = 0; r < rs.recordCount(); ++r) {
        EXPECT_TRUE(isCandidateId(rs.at(r, 0).toString())) << rs.at(r, 0).toString().toStdString();
        EXPECT_EQ(rs.at(r, 1).toInt(), r + 1);
        EXPECT_EQ(rs.at(r, 2).toInt(), 1);
    }
}

TEST_F(GeneratedFolder, EveryCodedValueExistsAndCanBeChosen)
{
    // Counts the coded fields met, so that the test cannot pass by finding none; the minimum is
    // checked after the loop.
    int coded = 0;
    for (const Item &item : items()) {
        if (item.codeTable.isEmpty())
            continue;
        SCOPED_TRACE((item.table + "." + item.column + " " + item.codeTable).toStdString());
        ++coded;
        // The code lengths allowed for this code table. With levels 1 and 3, a code of one or
        // three characters sits on a level and one of two does not.
        QSet<int> levels;
        db::RowSet lv = q("select Bit from S_CodeLevDefine where dmgrp = ?", {item.codeTable});
        for (int r = 0; r < lv.recordCount(); ++r)
            levels.insert(lv.at(r, 0).toInt());
        ASSERT_FALSE(levels.isEmpty());
        // Grouping gives each distinct value once, so a code is looked up once however many rows
        // use it. Nulls form a group of their own, so a single Null in any row shows up in the
        // loop below.
        db::RowSet values =
            q(QString("select \"%1\", count(*) from \"%2\" group by \"%1\"").arg(item.column, item.table));
        // Full dossiers: the coded fields are filled.
        EXPECT_GT(values.recordCount(), 0);
        for (int r = 0; r < values.recordCount(); ++r) {
            const QVariant v = values.at(r, 0);
            ASSERT_TRUE(v.isValid()) << "Null in a coded field";
            const QString code = v.toString();
            db::RowSet hit = q(QString("select DmCpt, DmAttr from \"%1\" where DmCod = ?").arg(item.codeTable), {code});
            // Exactly one hit: none means an unknown code, two would mean that the code table
            // lists it twice. It also has to hold before hit.at(0, ...) is read.
            ASSERT_EQ(hit.recordCount(), 1) << code.toStdString() << " is not in the code table";
            EXPECT_EQ(hit.at(0, 1).toInt(), 1) << code.toStdString() << " cannot be chosen";
            EXPECT_FALSE(hit.at(0, 0).toString().isEmpty()) << code.toStdString();
            EXPECT_TRUE(levels.contains(int(code.size()))) << code.toStdString() << " sits on no level";
        }
    }
    EXPECT_GE(coded, 20);
    // The candidates' sex agrees with the identity number: odd for men.
    db::RowSet sex = q("select A0102, A0131 from A01");
    for (int r = 0; r < sex.recordCount(); ++r) {
        const QString id = sex.at(r, 1).toString();
        // Must stop the test on a wrong length, because id[16] is read next.
        ASSERT_EQ(id.size(), 18);
        // Index 16 is the seventeenth character. A 3 there leaves remainder 1 and expects sex "1",
        // a 4 leaves 0 and expects "2".
        EXPECT_EQ(sex.at(r, 0).toString(), (id[16].digitValue() % 2) ? QString("1") : QString("2"));
    }
}

TEST_F(GeneratedFolder, UnitTreeHangsBelowThisInstallationsUnit)
{
    // The top unit has the one-group level code 001, and its unit code is the same text filled up
    // with zeros to fifteen characters.
    db::RowSet root = q("select DmCpt, Address, PostalCode, PhoneCode, PersonName from KDTB76 "
                        "where DmCod = '001000000000000' and DmLevCod = '001'");
    ASSERT_EQ(root.recordCount(), 1);
    for (int f = 0; f < root.fieldCount(); ++f)
        EXPECT_FALSE(root.at(0, f).toString().trimmed().isEmpty()) << root.fieldNames()[f].toStdString();
    EXPECT_TRUE(QRegularExpression("^[0-9]{6}$").match(root.at(0, 2).toString()).hasMatch());

    db::RowSet units = q("select DmCod, DmLevCod, DmCpt from KDTB76");
    // Collected in a pass of its own, because the query sets no order and a unit may come before
    // its parent.
    QSet<QString> levelCodes;
    for (int r = 0; r < units.recordCount(); ++r)
        levelCodes.insert(units.at(r, 1).toString());
    int deepest = 0;
    // A level code is one to five groups of three characters, one group for each level of the
    // tree.
    const QRegularExpression groups("^(?:[0-9A-Z]{3}){1,5}$");
    for (int r = 0; r < units.recordCount(); ++r) {
        const QString code = units.at(r, 0).toString(), lev = units.at(r, 1).toString();
        SCOPED_TRACE(lev.toStdString());
        EXPECT_TRUE(groups.match(lev).hasMatch());
        EXPECT_TRUE(lev.startsWith("001"));
        // The unit code is the level code padded on the right: 001002 gives 001002000000000.
        EXPECT_EQ(code, lev.leftJustified(15, '0'));
        EXPECT_FALSE(units.at(r, 2).toString().isEmpty());
        // A group of 000 could not be told from the padding: 001 and 001000 would both give the
        // unit code 001000000000000.
        for (int g = 0; g < lev.size(); g += 3)
            EXPECT_NE(lev.mid(g, 3), "000");
        // Dropping the last group gives the parent, so 001002003 needs 001002. The top unit, with
        // its single group, has no parent to look for.
        if (lev.size() > 3) {
            EXPECT_TRUE(levelCodes.contains(lev.left(lev.size() - 3))) << "no parent";
        }
        deepest = std::max(deepest, int(lev.size()) / 3);
    }
    // Fifteen characters make five groups, so at least one unit has to reach the deepest level
    // that the pattern allows.
    EXPECT_EQ(deepest, 5);
    // Every candidate stands in a unit of the tree.
    EXPECT_EQ(db::scalar(conn(), "select count(*) from A01 left join KDTB76 on A01.A0115A = KDTB76.DmCod "
                                 "where KDTB76.DmCod is null")
                  .toInt(),
              0);
}

// The query counts the two kinds of codes differently. For subordinate units the `_` asks for at
// least one more character, so 001002 matches 001002003 but not itself. Candidates carry the
// padded fifteen-character code, so a plain prefix finds those in the unit itself as well as those
// further down.
TEST_F(GeneratedFolder, UnitTreeHasEmptyBranchesAndUnitsWithoutSubunits)
{
    // The units right below this unit, with their subordinate units and the
    // candidates in their branch.
    db::RowSet branches = q("select k.DmLevCod, "
                            "(select count(*) from KDTB76 s where s.DmLevCod like k.DmLevCod || '_%'), "
                            "(select count(*) from A01 where A0115A like k.DmLevCod || '%') "
                            "from KDTB76 k where length(k.DmLevCod) = 6 order by k.DmLevCod");
    ASSERT_GE(branches.recordCount(), 3);
    int leaves = 0, emptyBranches = 0, staffed = 0;
    for (int r = 0; r < branches.recordCount(); ++r) {
        // A unit without subordinate units counts as a leaf whether or not it has candidates. An
        // empty branch needs both subordinate units and no candidate anywhere in it, so the two
        // counts never share a unit.
        const int subunits = branches.at(r, 1).toInt(), candidates = branches.at(r, 2).toInt();
        leaves += subunits == 0;
        emptyBranches += subunits > 0 && candidates == 0;
        staffed += candidates > 0;
    }
    EXPECT_GE(leaves, 1) << "no unit without subordinate units";
    EXPECT_GE(emptyBranches, 1) << "no branch of units without candidates";
    EXPECT_GE(staffed, 1);
    // Looks at single units on every level, not at whole branches: a unit counts here even when
    // the units below it have candidates.
    EXPECT_GT(
        column("select count(*) from KDTB76 k where not exists (select 1 from A01 where A01.A0115A = k.DmCod)").toInt(),
        0)
        << "every unit has candidates";
}

TEST_F(GeneratedFolder, SetRowsAverageAboutTwentyFivePerCandidate)
{
    // setRows leaves out the A01 rows. For 20 candidates the bounds allow 420 to 560 rows in all.
    const double perCandidate = double(s_report.setRows) / kCount;
    EXPECT_GE(perCandidate, 21.0);
    EXPECT_LE(perCandidate, 28.0);
}

TEST_F(GeneratedFolder, EveryItemIsFilledByItsKind)
{
    // A kind of field: how to recognise it from the metadata, and the form that each filled value
    // must have.
    struct Kind {
        const char *name;
        bool (*applies)(const Item &);
        QRegularExpression form;
    };
    // The order decides, as the first kind that applies is taken. Codes come first whatever their
    // field type, "month" takes the datetime fields that "day date" left over, and "text" accepts
    // everything that remains. Moving "text" up would hide the kinds after it.
    const Kind kinds[] = {
        {"code", [](const Item &i) { return !i.codeTable.isEmpty(); }, QRegularExpression("^[0-9A-Z]+$")},
        {"day date", [](const Item &i) { return i.fieldType == "datetime" && i.style == "yyyy-mm-dd"; },
         QRegularExpression("^\\d{4}-\\d{2}-\\d{2}$")},
        {"month", [](const Item &i) { return i.fieldType == "datetime"; }, QRegularExpression("^\\d{4}-\\d{2}-01$")},
        {"year", [](const Item &i) { return i.style == "yyyy"; }, QRegularExpression("^(19|20)\\d{2}$")},
        {"whole number", [](const Item &i) { return i.fieldType == "int"; }, QRegularExpression("^\\d+$")},
        {"text", [](const Item &) { return true; }, QRegularExpression("^\\S(.*\\S)?$")},
    };
    QSet<QString> kindsSeen;
    for (const Item &item : items()) {
        // Never null after the loop, because the last kind applies to every item; the trace below
        // relies on that.
        const Kind *kind = nullptr;
        for (const Kind &k : kinds) {
            if (k.applies(item)) {
                kind = &k;
                break;
            }
        }
        SCOPED_TRACE((item.table + "." + item.column + " " + kind->name).toStdString());
        kindsSeen.insert(kind->name);
        db::RowSet rs = q(QString("select \"%1\" from \"%2\"").arg(item.column, item.table));
        int filled = 0;
        for (int r = 0; r < rs.recordCount(); ++r) {
            const QString v = rs.at(r, 0).toString();
            // An empty value is no error here, required fields have their own test. The item only
            // has to be filled in at least one row.
            if (!rs.at(r, 0).isValid() || v.isEmpty())
                continue;
            ++filled;
            EXPECT_TRUE(kind->form.match(v).hasMatch()) << v.toStdString();
        }
        EXPECT_GT(filled, 0) << "never filled";
    }
    // Every kind must have been met, otherwise one of the patterns was never tried on any data.
    EXPECT_EQ(kindsSeen.size(), int(std::size(kinds)));
}

TEST_F(GeneratedFolder, SetsRespectTheirLimitsAndNumberRowsOneToN)
{
    db::RowSet sets = q("select TblName, Property, maxnumber from S_InfoTable");
    ASSERT_GT(sets.recordCount(), 10);
    bool limitReached = false;
    for (int s = 0; s < sets.recordCount(); ++s) {
        const QString table = sets.at(s, 0).toString();
        // Property 1 marks a set with exactly one row per candidate; any other value allows
        // several, up to maxnumber if that is above 0.
        const bool several = sets.at(s, 1).toInt() != 1;
        const int limit = sets.at(s, 2).toInt();
        SCOPED_TRACE(table.toStdString());
        // The left join keeps candidates without rows in the set, and count(t.A00) gives 0 for
        // them. count(*) would give 1 and hide the missing rows.
        db::RowSet counts =
            q(QString("select A01.A00, count(t.A00) from A01 left join \"%1\" t on t.A00 = A01.A00 group by A01.A00")
                  .arg(table));
        ASSERT_EQ(counts.recordCount(), kCount);
        for (int r = 0; r < counts.recordCount(); ++r) {
            const int n = counts.at(r, 1).toInt();
            if (!several) {
                EXPECT_EQ(n, 1);
                continue;
            }
            EXPECT_GE(n, 1) << "every set of a full dossier has rows";
            if (limit > 0) {
                EXPECT_LE(n, limit);
                limitReached = limitReached || n == limit;
            }
            // The column with the row number is named after its table plus 99, so A02 has A0299.
            // `order by 1` sorts by that selected column, and each candidate's rows must then read
            // 1, 2, 3 and so on.
            db::RowSet numbers =
                q(QString("select \"%2\" from \"%1\" where A00 = ? order by 1").arg(table, table + "99"),
                  {counts.at(r, 0)});
            for (int i = 0; i < numbers.recordCount(); ++i)
                EXPECT_EQ(numbers.at(i, 0).toInt(), i + 1);
        }
    }
    // Shows that the limit itself was tried: if each set stayed well below its limit, the check
    // for too many rows would prove little.
    EXPECT_TRUE(limitReached) << "no set was filled up to its limit";
}

TEST_F(GeneratedFolder, EveryCandidateHasASmallJpegPhoto)
{
    const QDir photos(QDir(s_dir->path()).filePath("QuenPhotos"));
    QSet<QString> expected;
    db::RowSet ids = q("select A00 from A01");
    for (int r = 0; r < ids.recordCount(); ++r)
        expected.insert(ids.at(r, 0).toString() + ".jpg");
    const QStringList files = photos.entryList(QDir::Files);
    // Comparing sets works both ways: a missing photo fails, and so does a file that belongs to no
    // candidate.
    EXPECT_EQ(QSet<QString>(files.cbegin(), files.cend()), expected);
    for (const QString &name : expected) {
        SCOPED_TRACE(name.toStdString());
        const QString path = photos.filePath(name);
        // 300 * 1024 is 307200 bytes, the same bound that the command line names when it reports
        // large photos.
        EXPECT_LT(QFileInfo(path).size(), 300 * 1024);
        QImageReader reader(path);
        EXPECT_EQ(reader.format(), "jpeg");
        const QImage image = reader.read();
        ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
        EXPECT_EQ(image.size(), QSize(120, 160));
    }
}

TEST_F(GeneratedFolder, DatesAndYearsAreWellFormedAndInOrder)
{
    const QRegularExpression iso("^\\d{4}-\\d{2}-\\d{2}$"), year("^\\d{4}$");
    // The last day of the generator's last year; no date or year in the data may lie beyond it.
    const QDate last(gendb::DossierGenerator::LastYear, 12, 31);
    for (const Item &item : items()) {
        const bool isDate = item.fieldType == "datetime", isYear = item.style == "yyyy";
        if (!isDate && !isYear)
            continue;
        SCOPED_TRACE((item.table + "." + item.column).toStdString());
        // The join puts the candidate's birth (A0104) and start of work (A0116) beside each value,
        // so every date is compared with its own candidate's life.
        db::RowSet rs = q(QString("select t.\"%1\", A01.A0104, A01.A0116 from \"%2\" t join A01 on A01.A00 = t.A00")
                              .arg(item.column, item.table));
        for (int r = 0; r < rs.recordCount(); ++r) {
            if (!rs.at(r, 0).isValid())
                continue;
            const QString v = rs.at(r, 0).toString();
            const QDate birth = QDate::fromString(rs.at(r, 1).toString(), Qt::ISODate);
            const QDate workStart = QDate::fromString(rs.at(r, 2).toString(), Qt::ISODate);
            // A bare year can only be compared by year: with work starting in July 2004, 2004
            // passes though the month is unknown.
            if (isYear) {
                ASSERT_TRUE(year.match(v).hasMatch()) << v.toStdString();
                EXPECT_GE(v.toInt(), workStart.year());
                EXPECT_LE(v.toInt(), last.year());
                continue;
            }
            ASSERT_TRUE(iso.match(v).hasMatch()) << v.toStdString();
            const QDate d = QDate::fromString(v, Qt::ISODate);
            ASSERT_TRUE(d.isValid()) << v.toStdString();
            EXPECT_LE(d, last);
            EXPECT_GE(d, birth);
            // Fields shown without a day still store a full date, and the day is then fixed at 01.
            if (item.style != "yyyy-mm-dd") {
                EXPECT_EQ(d.day(), 1) << "a year-month date has day 01: " << v.toStdString();
            }
            // A01 holds the birth date and A02 the studies, both of which come before work. Dates
            // in the other sets may not be earlier than the start of work.
            if (item.table != "A01" && item.table != "A02") {
                EXPECT_GE(d, workStart) << v.toStdString();
            }
        }
    }

    // Birth, study, graduation, work: one after another for every candidate.
    db::RowSet people = q("select A00, A0104, A0108, A0116, A0131 from A01");
    for (int p = 0; p < people.recordCount(); ++p) {
        const QString id = people.at(p, 0).toString();
        SCOPED_TRACE(id.toStdString());
        const QDate birth = QDate::fromString(people.at(p, 1).toString(), Qt::ISODate);
        const QDate graduation = QDate::fromString(people.at(p, 2).toString(), Qt::ISODate);
        const QDate workStart = QDate::fromString(people.at(p, 3).toString(), Qt::ISODate);
        // Characters 7 to 14 of the identity number are the birth date, so 1980-05-01 must appear
        // there as 19800501.
        EXPECT_EQ(people.at(p, 4).toString().mid(6, 8), birth.toString("yyyyMMdd"));
        // Carries the end of the period before. It starts at the sixteenth birthday, so the first
        // study must begin after it: born 1980-05-01, not before 1996-05-02.
        QDate previous = birth.addYears(16);
        db::RowSet study = q("select A0201, A0201A from A02 where A00 = ? order by A0299", {id});
        ASSERT_GE(study.recordCount(), 1);
        for (int r = 0; r < study.recordCount(); ++r) {
            const QDate start = QDate::fromString(study.at(r, 0).toString(), Qt::ISODate);
            const QDate end = QDate::fromString(study.at(r, 1).toString(), Qt::ISODate);
            EXPECT_GT(start, previous);
            EXPECT_LT(start, end);
            previous = end;
        }
        // After the loop `previous` is the end of the last study, and graduation must be that very
        // day.
        EXPECT_EQ(graduation, previous) << "graduation is the end of the last study";
        EXPECT_GT(workStart, graduation);
        db::RowSet work = q("select A0301, A0301A from A03 where A00 = ? order by A0399", {id});
        ASSERT_GE(work.recordCount(), 1);
        EXPECT_EQ(QDate::fromString(work.at(0, 0).toString(), Qt::ISODate), workStart);
        // One day earlier, so that the strict comparison in the loop lets the first post begin on
        // the start of work itself: for 2004-07-01 `previous` is 2004-06-30.
        previous = workStart.addDays(-1);
        for (int r = 0; r < work.recordCount(); ++r) {
            const QDate start = QDate::fromString(work.at(r, 0).toString(), Qt::ISODate);
            EXPECT_GT(start, previous);
            const QVariant end = work.at(r, 1);
            // With three posts the first two (r = 0 and 1) need an end and the last must have
            // Null.
            EXPECT_EQ(end.isValid(), r + 1 < work.recordCount()) << "only the present post is open-ended";
            if (end.isValid()) {
                // Updated before the comparison, so the start is checked against the end of its
                // own post. The same value then bounds the start of the next one.
                previous = QDate::fromString(end.toString(), Qt::ISODate);
                EXPECT_LE(start, previous);
            }
        }
    }

    // Periods: an end never comes before its start.
    for (const auto &[table, start, end] : {std::tuple{"A04", "A0401", "A0402"}, {"A05", "A0501", "A0502"}}) {
        // ISO dates sort as text in date order, so a plain `<` is enough. An open period has a
        // Null end and is left out.
        EXPECT_EQ(db::scalar(conn(),
                             QString("select count(*) from %1 where %3 is not null and %3 < %2").arg(table, start, end))
                      .toInt(),
                  0)
            << table;
    }
}

TEST_F(GeneratedFolder, TextsFitTheirColumnsAndRequiredFieldsAreFilled)
{
    // Set once a long text is exactly as long as its column. Without such a value the length check
    // would never be tried at its limit.
    bool fullLength = false;
    for (const Item &item : items()) {
        SCOPED_TRACE((item.table + "." + item.column).toStdString());
        db::RowSet rs = q(QString("select \"%1\" from \"%2\"").arg(item.column, item.table));
        for (int r = 0; r < rs.recordCount(); ++r) {
            const QVariant v = rs.at(r, 0);
            if (item.required) {
                EXPECT_TRUE(v.isValid() && !v.toString().isEmpty()) << "a required field is empty";
            }
            // Null has no length, and 0 sets no limit. The length is that of the value as text, so
            // numbers and dates are measured too.
            if (item.length > 0 && v.isValid()) {
                EXPECT_LE(v.toString().size(), item.length) << v.toString().toStdString();
                fullLength = fullLength || (item.fieldType == "ntext" && v.toString().size() == item.length);
            }
        }
    }
    EXPECT_TRUE(fullLength) << "no long text fills its column";
    // Names are Chinese.
    db::RowSet names = q("select A0101 from A01");
    for (int r = 0; r < names.recordCount(); ++r)
        EXPECT_TRUE(QRegularExpression("^\\p{Han}{2,4}$").match(names.at(r, 0).toString()).hasMatch());
}

TEST_F(GeneratedFolder, ForeignKeysAndIntegrityHold)
{
    // Returns one row for each broken reference, so no rows means that all hold. It finds them
    // even if the connection does not enforce foreign keys.
    EXPECT_EQ(q("PRAGMA foreign_key_check").recordCount(), 0);
    EXPECT_EQ(column("PRAGMA integrity_check"), "ok");
    // The id scratch table is left as the template has it.
    EXPECT_EQ(db::scalar(conn(), "select count(*) from S_GUID").toInt(), 0);
}

TEST(GendbNames, SurnamesComeAsOftenAsInThePopulation)
{
    // A fixed seed makes the draws the same in every run, so the shares below cannot fail by bad
    // luck.
    gendb::Rng rng(7);
    gendb::TextMaker text(rng);
    QMap<QString, int> counts;
    // Enough draws for the shares: 5 percent is 1000 for each common surname, and 1 percent is 200
    // for the four two-character surnames together.
    constexpr int draws = 20000;
    for (int i = 0; i < draws; ++i)
        ++counts[text.surname()];
    // The map is sorted by name. Putting the count first in each pair lets the default pair order
    // rank by frequency.
    QList<std::pair<int, QString>> ranked;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        ranked << std::pair{it.value(), it.key()};
    // Sorting through the reverse iterators puts the largest count first.
    std::sort(ranked.rbegin(), ranked.rend());
    // Also guards the three reads of `ranked` that follow.
    ASSERT_GE(ranked.size(), 50) << "few surnames";
    QSet<QString> top3 = {ranked[0].second, ranked[1].second, ranked[2].second};
    // Compared as a set, since the order among the top three does not matter.
    EXPECT_EQ(top3, (QSet<QString>{"王", "李", "张"}));
    for (const char *common : {"王", "李", "张"}) {
        EXPECT_GE(counts.value(QString::fromUtf8(common)), draws * 5 / 100) << common;
    }
    EXPECT_LE(counts.value("欧阳") + counts.value("司马") + counts.value("诸葛") + counts.value("上官"), draws / 100);

    const QRegularExpression name("^\\p{Han}{2,4}$");
    for (int i = 0; i < 200; ++i) {
        // Alternates the argument, so each of its two values gets 100 names.
        const QString n = text.personName(i % 2 == 0);
        EXPECT_TRUE(name.match(n).hasMatch()) << n.toStdString();
    }
}

TEST(Gendb, SameSeedGivesIdenticalBytesAndAnotherSeedOthers)
{
    // a and b share count and seed; c differs from them in the seed alone.
    QTemporaryDir a, b, c;
    ASSERT_TRUE(generate(a.path(), 12, 99).ok);
    ASSERT_TRUE(generate(b.path(), 12, 99).ok);
    ASSERT_TRUE(generate(c.path(), 12, 100).ok);
    // The keys are paths relative to each root, so two folders in different places can be equal.
    const QMap<QString, QByteArray> first = folderBytes(a.path()), second = folderBytes(b.path());
    EXPECT_EQ(first.size(), 13); // the database and twelve photos
    EXPECT_TRUE(first == second);
    EXPECT_NE(readFile(a.filePath("Quenbase.db")), readFile(c.filePath("Quenbase.db")));
    // The first key is a photo, because "QuenPhotos/" sorts before "Quenbase.db" (P before b). Its
    // name holds a candidate's id, so another seed must give other ids. The database's name would
    // be found in both folders.
    EXPECT_FALSE(folderBytes(c.path()).contains(first.firstKey()));
}

TEST(Gendb, RefusesAFolderThatHoldsADatabaseAndTouchesNothing)
{
    QTemporaryDir dir;
    // Not a real database: the file's presence alone has to be enough for the refusal.
    writeFile(dir.filePath("Quenbase.db"), "a clerk's data");
    const gendb::GenerateReport report = generate(dir.path(), 3, 1);
    EXPECT_FALSE(report.ok);
    EXPECT_TRUE(report.error.contains("Quenbase.db")) << report.error.toStdString();
    EXPECT_EQ(readFile(dir.filePath("Quenbase.db")), "a clerk's data");
    // Lists folders as well as files, so even an empty photo folder left behind would fail.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"Quenbase.db"});
}

TEST(Gendb, AFailureRemovesWhatTheRunWroteAndNeverReplacesAPhoto)
{
    // The third candidate's photo exists already: the run stops there.
    QTemporaryDir probe, dir;
    // The same count and seed give the same ids, so this trial run tells in advance which photo
    // name the third candidate will get in the real one.
    ASSERT_TRUE(generate(probe.path(), 3, 5).ok);
    QString third;
    {
        QString error;
        ASSERT_TRUE(db::openDatabase(probe.filePath("Quenbase.db"), "gendb-probe", &error)) << error.toStdString();
        third = db::scalar(QSqlDatabase::database("gendb-probe"), "select A00 from A01 where A0199 = 3").toString();
        QSqlDatabase::database("gendb-probe").close();
    }
    // Removed before the test ends, when the probe folder and the database in it are deleted.
    QSqlDatabase::removeDatabase("gendb-probe");
    ASSERT_TRUE(isCandidateId(third));
    ASSERT_TRUE(QDir(dir.path()).mkpath("QuenPhotos"));
    const QString taken = dir.filePath("QuenPhotos/" + third + ".jpg");
    writeFile(taken, "someone's photo");

    // Must repeat the probe's count and seed, otherwise the photo put there would not be in the
    // way.
    const gendb::GenerateReport report = generate(dir.path(), 3, 5);
    EXPECT_FALSE(report.ok);
    EXPECT_FALSE(report.error.isEmpty());
    EXPECT_EQ(readFile(taken), "someone's photo");
    // Only the photo that was there before remains. Its name is one the run would use itself, so
    // cleaning up by name alone would delete it.
    EXPECT_EQ(QDir(dir.filePath("QuenPhotos")).entryList(QDir::Files), QStringList{third + ".jpg"});
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

TEST(Gendb, RefusesAMissingOrBrokenTemplate)
{
    QTemporaryDir dir, junk;
    // A file that exists but is no SQLite database, unlike the other path, where there is no file
    // at all. Both lie outside the output folder, so that folder has to be empty after each round.
    writeFile(junk.filePath("broken.db"), QByteArray(4096, 'x'));
    for (const QString &templ : {junk.filePath("missing.db"), junk.filePath("broken.db")}) {
        SCOPED_TRACE(templ.toStdString());
        gendb::GenerateOptions options;
        options.outDir = dir.path();
        options.count = 2;
        options.templatePath = templ;
        const gendb::GenerateReport report = gendb::DossierGenerator::run(options);
        EXPECT_FALSE(report.ok);
        EXPECT_FALSE(report.error.isEmpty());
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());
    }
}

TEST(Gendb, CommandLineChecksItsArgumentsAndRefusesAnExistingDatabase)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("Quenbase.db"), "kept");
    struct Case {
        QStringList args;
        int exitCode;
    };
    // Exit code 2 stands for arguments that are missing or not accepted, 1 for a run that started
    // with good arguments and was refused, here because the folder already holds a database.
    const Case cases[] = {
        {{}, 2},
        {{dir.filePath("new")}, 2},
        {{dir.filePath("new"), "ten", "1"}, 2},
        {{dir.filePath("new"), "-1", "1"}, 2},
        {{dir.filePath("new"), "32768", "1"}, 2},
        {{dir.filePath("new"), "3", "seed"}, 2},
        {{dir.path(), "3", "1"}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        QProcess p;
        p.start(GENDB_PROGRAM, c.args);
        // False if the program did not start or did not end in 30 seconds; the exit code would
        // then mean nothing.
        ASSERT_TRUE(p.waitForFinished(30000));
        // Tells a crash from a regular exit, as an exit code is only meaningful after the latter.
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), c.exitCode);
        EXPECT_FALSE(p.readAllStandardError().isEmpty());
    }
    EXPECT_EQ(readFile(dir.filePath("Quenbase.db")), "kept");
    // All the rejected calls named this folder, so none of them may have created it before
    // checking its arguments.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("new")));

    // A good run says what it made and how long it took.
    QProcess p;
    // The arguments are folder, count and seed; the 2 comes back in the message as "2 candidates".
    p.start(GENDB_PROGRAM, {dir.filePath("made"), "2", "3"});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(out.contains("2 candidates") && out.contains(" s")) << out.toStdString();
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("made/Quenbase.db")));
}

TEST(Gendb, CommandLineTakesTheAwkwardOptionsAndDocumentsThem)
{
    const QStringList flags = {"--no-unit", "--orphan-units", "--bad-order", "--bad-photos", "--spread",
                               "--real-texts"};
    {
        QProcess help;
        help.start(GENDB_PROGRAM, {"--help"});
        ASSERT_TRUE(help.waitForFinished(30000));
        EXPECT_EQ(help.exitCode(), 0);
        const QString text = QString::fromUtf8(help.readAllStandardOutput());
        for (const QString &flag : flags)
            EXPECT_TRUE(text.contains(flag)) << flag.toStdString();
        EXPECT_TRUE(text.contains("307200"));
    }
    QTemporaryDir dir;
    {
        QProcess unknown;
        // One letter more than the real flag --no-unit, so a match by prefix would wrongly let it
        // through. The message has to name the argument, and no folder may appear.
        unknown.start(GENDB_PROGRAM, {"--no-units", dir.filePath("x"), "3", "1"});
        ASSERT_TRUE(unknown.waitForFinished(30000));
        EXPECT_EQ(unknown.exitCode(), 2);
        EXPECT_TRUE(unknown.readAllStandardError().contains("--no-units"));
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("x")));
    }
    // Each flag, before or after the arguments, turns on its own data and says what it made.
    struct Case {
        // "OUT" stands for the output folder, which is only known inside the loop.
        QStringList args;
        const char *says;
        const char *check; // a query that counts what the flag made in the database; none for photos
    };
    // All cases use 40 candidates and seed 5. `says` holds the exact numbers for that pair, so it
    // has to change along with either of them.
    const Case cases[] = {
        {{"--no-unit", "OUT", "40", "5"},
         "2 without a unit, 0 with an orphaned",
         "select count(*) from A01 where A0115A is null or A0115A = ''"},
        {{"OUT", "40", "5", "--orphan-units"},
         "0 without a unit, 1 with an orphaned",
         "select count(*) from A01 where A0115A not in (select DmCod from KDTB76)"},
        {{"OUT", "--bad-order", "40", "5"},
         "order numbers: 1 Null, 1 duplicates, 1 gaps",
         "select count(*) from A01 where A0199 is null"},
        {{"OUT", "40", "5", "--bad-photos"}, "photos: 2 missing, 1 over 307200 bytes, 1 not JPEG", nullptr},
        {{"--real-texts", "OUT", "40", "5"},
         "gendb: real texts: ",
         "select count(*) from B01 where B0102 like '%' || char(13, 10) || '%https://%'"},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        // A folder of its own for each case (1, 2, 3 and so on), because the generator refuses one
        // that already holds a database.
        const QString out = dir.filePath(QString::number(++n));
        QStringList args = c.args;
        // The anchors replace only an argument that is exactly OUT, never part of a flag.
        args.replaceInStrings(QRegularExpression("^OUT$"), out);
        QProcess p;
        p.start(GENDB_PROGRAM, args);
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        const QString said = QString::fromUtf8(p.readAllStandardOutput());
        EXPECT_TRUE(said.contains(c.says)) << said.toStdString();
        // Lives for one round, so its connection is closed before the temporary folder is deleted
        // at the end of the test.
        gendbtest::OpenFolder made(out);
        ASSERT_TRUE(made.ok()) << made.error().toStdString();
        if (c.check) {
            // At least one row is enough here; the message above has already fixed the exact
            // number.
            EXPECT_GE(db::scalar(made.db(), c.check).toInt(), 1);
        } else {
            // 40 candidates less the 2 missing photos. The oversized one and the one that is not
            // JPEG are still files and count.
            EXPECT_EQ(QDir(out + "/QuenPhotos").entryList(QDir::Files).size(), 38);
        }
    }
}

} // namespace
