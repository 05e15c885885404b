// The generator's awkward-data options: one folder per option beside a folder
// made without any, all from the same seed. Each option must make what it says,
// and the rest of its folder must be the plain folder's bytes.
#include "platform/CandidateId.h"
#include "tests/bench/GendbFolders.h"

#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <array>
#include <memory>

using namespace platform;
using namespace gendbtest;

namespace {

// The limits in the tests are shares of this count: kCount / 10 is 10 candidates and kCount * 8 /
// 10 is 80. Changing it moves those limits too.
constexpr int kCount = 100;
// Every folder of the fixture is made from this one seed, so a difference between two folders can
// come only from their options.
constexpr quint64 kSeed = 4711;

// The real texts are not among All: they change texts all over the dossiers.
enum Folder { Plain, NoUnit, Orphans, BadOrder, BadPhotos, Spread, All, RealTexts, FolderCount };

// Plain matches none of the conditions and gets every option off. All switches on the first five,
// so a new option needs a decision here on whether it joins them.
gendb::AwkwardOptions optionsFor(Folder folder)
{
    gendb::AwkwardOptions o;
    o.noUnit = folder == NoUnit || folder == All;
    o.orphanUnits = folder == Orphans || folder == All;
    o.badOrder = folder == BadOrder || folder == All;
    o.badPhotos = folder == BadPhotos || folder == All;
    o.spread = folder == Spread || folder == All;
    o.realTexts = folder == RealTexts;
    return o;
}

// The report's awkward counters by name.
QMap<QString, int> counters(const gendb::GenerateReport &r)
{
    // The tests walk this map to check that the counters an option does not name stay at 0. A
    // counter of the report that is not listed here escapes that check.
    return {{"withoutUnit", r.withoutUnit},
            {"orphaned", r.orphaned},
            {"nullOrders", r.nullOrders},
            {"duplicateOrders", r.duplicateOrders},
            {"orderGaps", r.orderGaps},
            {"missingPhotos", r.missingPhotos},
            {"largePhotos", r.largePhotos},
            {"nonJpegPhotos", r.nonJpegPhotos},
            {"otherKinds", r.otherKinds},
            {"otherEducation", r.otherEducation},
            {"emptyBirthYears", r.emptyBirthYears},
            {"latinNames", r.latinNames},
            {"longUnits", r.longUnits},
            {"paragraphTexts", r.paragraphTexts},
            {"linkedTexts", r.linkedTexts},
            {"emptyOptional", r.emptyOptional}};
}

// A level code with its padding taken off: "001002000000000" gives "001002".
QString levelCodeOf(QString code)
{
    // Zeros go only in whole groups of three, so a group that itself ends in zero survives:
    // "001010000000000" gives "001010", not "00101". A code of nothing but zeros gives an empty
    // text.
    while (code.size() >= 3 && code.endsWith(QLatin1String("000")))
        code.chop(3);
    return code;
}

// The folders are generated once and shared by all tests of this fixture, because each one holds a
// full database and photos. The tests must only read them: a change made by one would show up in
// the next. Candidates are written in the same order in each folder, so row i is the same
// candidate everywhere.
class AwkwardFolders : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The Folder values serve as indexes into both arrays, and FolderCount is their size, so
        // it has to remain the last of the enum.
        for (int f = 0; f < FolderCount; ++f) {
            s_dirs[f] = std::make_unique<QTemporaryDir>();
            ASSERT_TRUE(s_dirs[f]->isValid());
            s_reports[f] = generate(s_dirs[f]->path(), kCount, kSeed, optionsFor(Folder(f)));
            // A failed ASSERT leaves only this function, and the folders after the failed one are
            // then not generated. SetUp looks at the reports for that reason.
            ASSERT_TRUE(s_reports[f].ok) << f << ": " << s_reports[f].error.toStdString();
        }
    }

    static void TearDownTestSuite()
    {
        // The folders are static, so they would otherwise stay on disk until the program ends.
        // Resetting a pointer deletes its temporary folder.
        for (auto &dir : s_dirs)
            dir.reset();
    }

    void SetUp() override
    {
        // One failed folder skips every test here, even those that do not use it, since most
        // compare several folders and would only repeat the first failure.
        for (const auto &report : s_reports) {
            if (!report.ok)
                GTEST_SKIP() << "generation failed";
        }
    }

    static QString path(Folder f) { return s_dirs[f]->path(); }
    static const gendb::GenerateReport &report(Folder f) { return s_reports[f]; }

    // Column `column` of A01 in the order the candidates were written.
    static QList<QVariant> a01Column(const OpenFolder &db, const QString &column)
    {
        // A column name cannot be a bound value in SQL, so it is put into the text; callers pass
        // fixed names. Ordering by rowid makes index i of two lists the same candidate.
        const db::RowSet rs = db.q(QString("select \"%1\" from A01 order by rowid").arg(column));
        QList<QVariant> out;
        for (int r = 0; r < rs.recordCount(); ++r)
            out << rs.at(r, 0);
        return out;
    }

    static bool sameValue(const QVariant &a, const QVariant &b)
    {
        // Null and the empty text count as different, because some options turn a value into one
        // or the other. Two Nulls are equal, and a number equals its text: 5 and "5" match.
        return a.isValid() == b.isValid() && (!a.isValid() || a.toString() == b.toString());
    }

    static inline std::array<std::unique_ptr<QTemporaryDir>, FolderCount> s_dirs;
    static inline std::array<gendb::GenerateReport, FolderCount> s_reports;
};

TEST_F(AwkwardFolders, EachOptionChangesNothingButWhatItNames)
{
    // One row states the whole permitted effect of an option. Whatever is not listed in it is
    // compared with the plain folder and must be unchanged.
    struct Case {
        Folder folder;
        QStringList a01Columns; // the columns of A01 it may change; none: the database is the plain one
        bool photos;            // whether it may change the photos
        QStringList counters;   // the report's counters it sets; all others stay 0
    };
    const Case cases[] = {
        {NoUnit, {"A0115A"}, false, {"withoutUnit"}},
        {Orphans, {"A0115A"}, false, {"orphaned"}},
        {BadOrder, {"A0199"}, false, {"nullOrders", "duplicateOrders", "orderGaps"}},
        {BadPhotos, {}, true, {"missingPhotos", "largePhotos", "nonJpegPhotos"}},
        {Spread, {"A0136", "A0106", "A0104"}, false, {"otherKinds", "otherEducation", "emptyBirthYears"}},
    };
    OpenFolder plain(path(Plain));
    ASSERT_TRUE(plain.ok()) << plain.error().toStdString();
    const QMap<QString, QByteArray> plainFiles = folderBytes(path(Plain));
    for (const Case &c : cases) {
        // Prints the number of the folder, counted from Plain as 0, with each failure inside the
        // loop.
        SCOPED_TRACE(c.folder);
        const gendb::GenerateReport &r = report(c.folder);
        EXPECT_EQ(r.candidates, kCount);
        EXPECT_EQ(r.units, report(Plain).units);
        EXPECT_EQ(r.setRows, report(Plain).setRows);
        const QMap<QString, int> counted = counters(r);
        for (auto it = counted.cbegin(); it != counted.cend(); ++it) {
            SCOPED_TRACE(it.key().toStdString());
            // A named counter must reach at least 1, otherwise an option that did nothing would
            // pass all the comparisons below.
            if (c.counters.contains(it.key())) {
                EXPECT_GE(it.value(), 1);
            } else {
                EXPECT_EQ(it.value(), 0);
            }
        }
        // Photos that are too large or of another format still count as written; only the missing
        // ones lower the number.
        EXPECT_EQ(r.photos, kCount - r.missingPhotos);

        const QMap<QString, QByteArray> files = folderBytes(path(c.folder));
        // An option with no columns may not touch the database at all, so the file is compared
        // byte for byte. Otherwise the files differ, and the tables are compared row by row
        // without the permitted columns.
        if (c.a01Columns.isEmpty()) {
            EXPECT_EQ(files.value("Quenbase.db"), plainFiles.value("Quenbase.db")) << "the database changed";
        } else {
            OpenFolder other(path(c.folder));
            ASSERT_TRUE(other.ok()) << other.error().toStdString();
            EXPECT_EQ(other.tables(), plain.tables());
            for (const QString &table : plain.tables()) {
                SCOPED_TRACE(table.toStdString());
                // Columns are left out for A01 alone. Every other table is compared with all its
                // columns.
                const QStringList without = table == "A01" ? c.a01Columns : QStringList();
                EXPECT_EQ(other.rows(table, without), plain.rows(table, without));
            }
        }
        if (!c.photos) {
            // Walking the plain files finds photos that are changed or gone; the comparison of
            // sizes below finds files that were added.
            for (auto it = plainFiles.cbegin(); it != plainFiles.cend(); ++it) {
                if (it.key().startsWith("QuenPhotos/")) {
                    EXPECT_EQ(files.value(it.key()), it.value()) << it.key().toStdString();
                }
            }
            EXPECT_EQ(files.size(), plainFiles.size());
        }
    }
}

TEST_F(AwkwardFolders, NoUnitLeavesTheUnitCodeEmptyOrNull)
{
    OpenFolder plain(path(Plain)), awkward(path(NoUnit));
    ASSERT_TRUE(plain.ok() && awkward.ok());
    const QList<QVariant> before = a01Column(plain, "A0115A"), after = a01Column(awkward, "A0115A");
    ASSERT_EQ(after.size(), kCount);
    int empty = 0, null = 0;
    for (int i = 0; i < kCount; ++i) {
        // Only candidates that differ from the plain folder are counted, so the option is judged
        // by what it changed and not by how the unit codes look in general.
        if (sameValue(before[i], after[i]))
            continue;
        if (!after[i].isValid())
            ++null;
        else if (after[i].toString().isEmpty())
            ++empty;
        else
            ADD_FAILURE() << "A0115A became " << after[i].toString().toStdString();
    }
    // Both ways of having no unit must occur, since code reading the column has to cope with '' as
    // well as Null.
    EXPECT_GE(empty, 1);
    EXPECT_GE(null, 1);
    EXPECT_EQ(empty + null, report(NoUnit).withoutUnit);
    EXPECT_LE(empty + null, kCount / 10) << "most candidates keep their unit";
}

TEST_F(AwkwardFolders, OrphanedCodesNameNoUnitButStandBelowOnePastItsLastSubunit)
{
    OpenFolder plain(path(Plain)), awkward(path(Orphans));
    ASSERT_TRUE(plain.ok() && awkward.ok());
    // The units are read from the folder under test, so the codes are judged against the very
    // table that stands beside them.
    QSet<QString> levelCodes;
    const db::RowSet units = awkward.q("select DmLevCod from KDTB76");
    for (int r = 0; r < units.recordCount(); ++r)
        levelCodes.insert(units.at(r, 0).toString());
    // A level code is made of whole groups of three digits or capital letters, one group for each
    // level.
    const QRegularExpression wellFormed("^(?:[0-9A-Z]{3})+$");

    const QList<QVariant> before = a01Column(plain, "A0115A"), after = a01Column(awkward, "A0115A");
    // Suppose units 001, 001002 and 001002003 exist and a candidate has "001002004000000". Its
    // level code is 001002004, the nearest unit is 001002 and the group below it is 004. That is
    // greater than the last subunit's 003, so the code passes, and it counts as direct because it
    // lies just one level down.
    int orphaned = 0, direct = 0;
    for (int i = 0; i < kCount; ++i) {
        if (sameValue(before[i], after[i]))
            continue;
        ++orphaned;
        const QString code = after[i].toString();
        SCOPED_TRACE(code.toStdString());
        ASSERT_EQ(code.size(), 15);
        ASSERT_TRUE(wellFormed.match(code).hasMatch());
        const QString lev = levelCodeOf(code);
        EXPECT_EQ(lev.leftJustified(15, '0'), code);
        EXPECT_FALSE(levelCodes.contains(lev)) << "names an existing unit";
        // A group of zeros means padding, so it may not stand in the middle: "001000002000000"
        // keeps its second group after the padding is taken off and fails here.
        for (int g = 0; g < lev.size(); g += 3)
            EXPECT_NE(lev.mid(g, 3), "000");
        // Its nearest existing ancestor, and the group just below it.
        QString ancestor = lev;
        // Goes up one level at a time until a unit exists. An empty result means that not even the
        // top group is known.
        while (!ancestor.isEmpty() && !levelCodes.contains(ancestor))
            ancestor.chop(3);
        ASSERT_FALSE(ancestor.isEmpty()) << "stands below no unit";
        EXPECT_TRUE(ancestor.startsWith("001"));
        // Adds 1 when the missing unit would be an immediate child of an existing one, and 0 when
        // more levels are missing between them.
        direct += ancestor.size() == lev.size() - 3;
        const QString group = lev.mid(ancestor.size(), 3);
        // SQL counts characters from 1, hence the + 1. For the ancestor 001002 the values are 7,
        // "001002%" and 9, which picks its immediate subunits and their third group. With no
        // subunits the maximum is Null, its text is empty, and any group is greater.
        const QString lastSubunit =
            db::scalar(awkward.db(),
                       "select max(upper(substr(DmLevCod, ?, 3))) from KDTB76 where DmLevCod like ? "
                       "and length(DmLevCod) = ?",
                       {ancestor.size() + 1, ancestor + "%", ancestor.size() + 3})
                .toString();
        EXPECT_GT(group, lastSubunit) << "a group that a new unit would not get";
    }
    EXPECT_EQ(orphaned, report(Orphans).orphaned);
    EXPECT_GE(orphaned, 2);
    // At least one code must lie directly below a unit. Only such a code can later become a real
    // unit's by adding a single subunit.
    EXPECT_GE(direct, 1) << "none takes the code the next new unit would get";
}

TEST_F(AwkwardFolders, BadOrderNumbersHoldDuplicatesGapsAndNulls)
{
    OpenFolder awkward(path(BadOrder));
    ASSERT_TRUE(awkward.ok());
    const QList<QVariant> numbers = a01Column(awkward, "A0199");
    ASSERT_EQ(numbers.size(), kCount);
    // Starting from 0, a first number of 1 is neither a duplicate nor a gap, while a first number
    // of 2 would count as a gap.
    int nulls = 0, duplicates = 0, gaps = 0, previous = 0;
    for (const QVariant &v : numbers) {
        // A Null leaves the previous number as it was: 3, Null, 4 holds no gap, while 3, Null, 5
        // holds one.
        if (!v.isValid()) {
            ++nulls;
            continue;
        }
        const int n = v.toInt();
        EXPECT_GE(n, previous) << "numbers rise in the order the candidates were made";
        EXPECT_LE(n, gendb::DossierGenerator::MaxCandidates);
        // For 1, 2, 2, 5 this adds one duplicate at the second 2 and one gap at 5, since 5 is more
        // than 2 + 1. The width of a gap does not matter; it counts once.
        duplicates += n == previous;
        gaps += n > previous + 1;
        previous = n;
    }
    EXPECT_EQ(nulls, report(BadOrder).nullOrders);
    EXPECT_EQ(duplicates, report(BadOrder).duplicateOrders);
    EXPECT_EQ(gaps, report(BadOrder).orderGaps);
    EXPECT_GE(nulls, 1);
    EXPECT_GE(duplicates, 1);
    EXPECT_GE(gaps, 1);
    // At most 20 of the 100 candidates may be affected, so ordinary numbering still prevails.
    EXPECT_LE(nulls + duplicates + gaps, kCount / 5);
}

TEST_F(AwkwardFolders, BadPhotosAreMissingTooLargeOrNotJpeg)
{
    OpenFolder plain(path(Plain));
    ASSERT_TRUE(plain.ok());
    const QDir plainPhotos(QDir(path(Plain)).filePath("QuenPhotos"));
    const QDir photos(QDir(path(BadPhotos)).filePath("QuenPhotos"));
    // The names come from the plain database; this option leaves the database unchanged, so the
    // same candidates are expected in its folder.
    const db::RowSet ids = plain.q("select A00 from A01");
    int missing = 0, large = 0, png = 0, noPicture = 0, ordinary = 0;
    for (int r = 0; r < ids.recordCount(); ++r) {
        const QString name = ids.at(r, 0).toString() + ".jpg";
        SCOPED_TRACE(name.toStdString());
        const QString file = photos.filePath(name);
        // The order of the checks decides the class: missing, then equal to the plain photo, then
        // too large, then PNG, and what remains must be no picture at all. Each candidate lands in
        // exactly one class.
        if (!QFileInfo::exists(file)) {
            ++missing;
            continue;
        }
        const QByteArray bytes = readFile(file);
        if (bytes == readFile(plainPhotos.filePath(name))) {
            ++ordinary;
            continue;
        }
        // Every photo is named .jpg, so the format is asked of the reader, which looks into the
        // file when the name does not fit it.
        QImageReader reader(file);
        const QByteArray format = reader.format();
        const QImage image = reader.read();
        if (bytes.size() > gendb::DossierGenerator::MaxPhotoBytes) {
            ++large;
            EXPECT_EQ(format, "jpeg");
            ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
            // A large photo must also be wider than 120 pixels; a picture of that width with bytes
            // added to it would not pass.
            EXPECT_GT(image.width(), 120);
        } else if (format == "png") {
            ++png;
            EXPECT_EQ(image.size(), QSize(120, 160));
        } else {
            ++noPicture;
            EXPECT_TRUE(image.isNull()) << format.toStdString();
            // JPEG data begins with the bytes FF D8. Their absence means that a check of just the
            // beginning of the file also recognises it as no JPEG.
            EXPECT_FALSE(bytes.startsWith("\xFF\xD8"));
        }
    }
    // Each missing photo lowers the expected number by one, so a file that belongs to no candidate
    // makes the numbers differ.
    const QStringList files = photos.entryList(QDir::Files);
    EXPECT_EQ(files.size(), kCount - missing) << "no file beside the candidates' photos";
    const gendb::GenerateReport &r = report(BadPhotos);
    EXPECT_EQ(missing, r.missingPhotos);
    EXPECT_EQ(large, r.largePhotos);
    // The report has a single counter for PNG files and for files that hold no picture, so the two
    // are added before comparing.
    EXPECT_EQ(png + noPicture, r.nonJpegPhotos);
    EXPECT_GE(missing, 1);
    EXPECT_GE(large, 1);
    EXPECT_GE(png, 1);
    EXPECT_GE(noPicture, 1);
    EXPECT_GE(ordinary, kCount * 8 / 10);
}

TEST_F(AwkwardFolders, AllOptionsTogetherAreTheSingleOptionsCombinedAndRepeatable)
{
    OpenFolder plain(path(Plain)), all(path(All)), noUnit(path(NoUnit)), orphans(path(Orphans)),
        badOrder(path(BadOrder));
    ASSERT_TRUE(plain.ok() && all.ok() && noUnit.ok() && orphans.ok() && badOrder.ok());
    for (const QString &table : plain.tables()) {
        SCOPED_TRACE(table.toStdString());
        // These are the columns of all the single options taken together; everything else must
        // match the plain folder even with five options on.
        const QStringList without =
            table == "A01" ? QStringList{"A0115A", "A0199", "A0136", "A0106", "A0104"} : QStringList();
        EXPECT_EQ(all.rows(table, without), plain.rows(table, without));
    }
    OpenFolder spread(path(Spread));
    ASSERT_TRUE(spread.ok());
    // Equal columns mean that the choices of one option do not depend on which others are on. If
    // they drew from one shared series of random numbers, another option would shift them.
    for (const char *column : {"A0136", "A0106", "A0104"})
        EXPECT_EQ(a01Column(all, column), a01Column(spread, column)) << column;
    // The two unit options touch different candidates.
    const QList<QVariant> base = a01Column(plain, "A0115A"), none = a01Column(noUnit, "A0115A"),
                          orphan = a01Column(orphans, "A0115A"), both = a01Column(all, "A0115A");
    // When NoUnit changed this candidate, the combined folder must hold its value. Otherwise it
    // must hold the Orphans value, which is the plain one for a candidate that neither option
    // touched.
    for (int i = 0; i < kCount; ++i) {
        SCOPED_TRACE(i);
        const bool byNoUnit = !sameValue(none[i], base[i]), byOrphans = !sameValue(orphan[i], base[i]);
        EXPECT_FALSE(byNoUnit && byOrphans);
        EXPECT_TRUE(sameValue(both[i], byNoUnit ? none[i] : orphan[i]));
    }
    EXPECT_EQ(a01Column(all, "A0199"), a01Column(badOrder, "A0199"));
    const QMap<QString, QByteArray> allFiles = folderBytes(path(All)), photoFiles = folderBytes(path(BadPhotos));
    for (auto it = photoFiles.cbegin(); it != photoFiles.cend(); ++it) {
        if (it.key().startsWith("QuenPhotos/")) {
            EXPECT_EQ(allFiles.value(it.key()), it.value()) << it.key().toStdString();
        }
    }
    // With the photos of the one folder all found in the other, equal numbers of files leave no
    // room for an extra one.
    EXPECT_EQ(allFiles.size(), photoFiles.size());

    // A second run into a new folder must give the same bytes, the database file included. A time,
    // a path or an unordered container that reached the output would break this.
    QTemporaryDir again;
    ASSERT_TRUE(generate(again.path(), kCount, kSeed, optionsFor(All)).ok);
    EXPECT_TRUE(folderBytes(again.path()) == allFiles) << "the same seed and options gave other bytes";
}

TEST_F(AwkwardFolders, SpreadFillsEveryKindBandAndEmptyBirthYear)
{
    OpenFolder plain(path(Plain)), spread(path(Spread));
    ASSERT_TRUE(plain.ok() && spread.ok());
    const QList<QVariant> kinds = a01Column(spread, "A0136"), education = a01Column(spread, "A0106"),
                          births = a01Column(spread, "A0104"), plainBirths = a01Column(plain, "A0104"),
                          plainEducation = a01Column(plain, "A0106");
    QMap<int, int> byKind;
    // The statistics' education bands compare texts: > '400', ('300','400'), ('200','300'), ('100','200').
    QMap<QString, int> byBand;
    int nullBirths = 0, emptyBirths = 0, changedEducation = 0;
    for (int i = 0; i < kCount; ++i) {
        SCOPED_TRACE(i);
        ++byKind[kinds[i].toInt()];
        const QString code = education[i].toString();
        // The limits themselves belong to no band: "300" gives "none". As texts are compared,
        // length does not matter, and "31" would be a college code because it lies between "300"
        // and "400".
        const QString band = code > "400"                   ? "secondary"
                             : code > "300" && code < "400" ? "college"
                             : code > "200" && code < "300" ? "university"
                             : code > "100" && code < "200" ? "graduate"
                                                            : "none";
        ++byBand[band];
        // The option itself moves people only to the two lower bands, so the university and
        // graduate codes counted below are those of the plain data.
        if (!sameValue(education[i], plainEducation[i])) {
            ++changedEducation;
            EXPECT_TRUE(band == "secondary" || band == "college") << code.toStdString();
        }
        if (!births[i].isValid())
            ++nullBirths;
        else if (births[i].toString().isEmpty())
            ++emptyBirths;
        else
            EXPECT_EQ(births[i].toString(), plainBirths[i].toString());
    }
    // The keys are taken before the lookups below: operator[] adds a missing key with 0, which
    // would hide a kind that never occurred.
    EXPECT_EQ(byKind.keys(), (QList<int>{1, 2, 3}));
    EXPECT_EQ(byKind[2] + byKind[3], report(Spread).otherKinds);
    EXPECT_GE(byKind[1], kCount * 8 / 10);
    for (const char *band : {"secondary", "college", "university", "graduate"})
        EXPECT_GE(byBand[band], 1) << band;
    // No candidate may hold a code outside the bands, or the statistics would leave that person
    // out of every one.
    EXPECT_EQ(byBand["none"], 0);
    EXPECT_EQ(changedEducation, report(Spread).otherEducation);
    EXPECT_GE(nullBirths, 1);
    EXPECT_GE(emptyBirths, 1);
    EXPECT_EQ(nullBirths + emptyBirths, report(Spread).emptyBirthYears);
}

// Makes its own small folders, since those of the fixture all hold 100 candidates. The options
// must give way when there are too few candidates, down to none at all, and the run must still
// succeed.
TEST(GendbAwkward, FewCandidatesTakeWhatFits)
{
    for (const int count : {0, 1, 2, 3}) {
        SCOPED_TRACE(count);
        QTemporaryDir dir;
        const gendb::GenerateReport r = generate(dir.path(), count, 8, optionsFor(All));
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        // Each sum covers effects that must not share a candidate. With one candidate, either the
        // unit is taken away or the code is orphaned, but not both.
        EXPECT_LE(r.withoutUnit + r.orphaned, count);
        EXPECT_LE(r.nullOrders + r.duplicateOrders + r.orderGaps, count);
        EXPECT_LE(r.missingPhotos + r.largePhotos + r.nonJpegPhotos, count);
        EXPECT_LE(r.otherKinds + r.otherEducation + r.emptyBirthYears, count);
        EXPECT_EQ(r.photos + r.missingPhotos, count);
        OpenFolder db(dir.path());
        ASSERT_TRUE(db.ok());
        EXPECT_EQ(db::scalar(db.db(), "select count(*) from A01").toInt(), count);
        // The first candidate has no number before it to repeat.
        if (count > 0) {
            // Null is allowed for the first candidate, and so is a gap that begins above 1; 0 is
            // not.
            const QVariant first = db::scalar(db.db(), "select A0199 from A01 order by rowid limit 1");
            EXPECT_TRUE(!first.isValid() || first.toInt() >= 1);
        }
    }
}

} // namespace

namespace {

// What the tests need to know of one row of S_InfoItem: which column it describes, how long its
// value may be, and whether that value may be emptied or replaced.
struct Item {
    QString table, column;
    int length = 0;
    bool optional = false, text = false, longText = false;
};

QList<Item> infoItems(const OpenFolder &db)
{
    const db::RowSet rs = db.q("select tblname, ItemName, FieldType, FieldLength, CodeTable, \"IsNUll\" from S_InfoItem");
    QList<Item> out;
    for (int r = 0; r < rs.recordCount(); ++r) {
        Item item;
        item.table = rs.at(r, 0).toString();
        item.column = rs.at(r, 1).toString();
        const QString type = rs.at(r, 2).toString().toLower();
        item.length = rs.at(r, 3).toInt();
        // The database marks a column that may be left empty with 1; any other value, Null
        // included, makes it required here.
        item.optional = rs.at(r, 5).toInt() == 1;
        // A column with a code table holds codes, even when its type is varchar, so it is not free
        // text and must stay unchanged unless it is optional.
        item.text = rs.at(r, 4).toString().trimmed().isEmpty() && (type == "varchar" || type == "ntext");
        // This looks at the type alone, so it does not depend on the code table as the line above
        // does.
        item.longText = type == "ntext";
        out << item;
    }
    return out;
}

} // namespace

TEST_F(AwkwardFolders, RealTextsChangeOnlyTextsAndOptionalValuesAndKeepEveryRow)
{
    OpenFolder plain(path(Plain)), real(path(RealTexts));
    ASSERT_TRUE(plain.ok() && real.ok());
    const gendb::GenerateReport &r = report(RealTexts);
    const QMap<QString, int> counted = counters(r);
    for (auto it = counted.cbegin(); it != counted.cend(); ++it) {
        // Checks both directions at once: the option's own counters must be above 0 and all others
        // exactly 0.
        const bool own = QStringList{"latinNames", "longUnits", "paragraphTexts", "linkedTexts", "emptyOptional"}
                             .contains(it.key());
        EXPECT_EQ(it.value() > 0, own) << it.key().toStdString() << " " << it.value();
    }
    EXPECT_EQ(r.setRows, report(Plain).setRows);
    EXPECT_EQ(r.units, report(Plain).units);
    // Every table keeps its rows, keys, codes and dates: only free texts and optional values move.
    QMap<QString, QStringList> changeable;
    // The list of columns is built from the database's own description, so it follows the schema.
    // Table names are brought to upper case, as the two sources need not spell them alike.
    for (const Item &item : infoItems(plain)) {
        if (item.text || item.optional)
            changeable[item.table.toUpper()] << item.column;
    }
    // The recommendation's second long text has no item of its own.
    changeable["B01"] << "B0103";
    EXPECT_EQ(real.tables(), plain.tables());
    for (const QString &table : plain.tables()) {
        SCOPED_TRACE(table.toStdString());
        // A table without changeable columns gets an empty list and is compared in full.
        EXPECT_EQ(real.rows(table, changeable.value(table.toUpper())),
                  plain.rows(table, changeable.value(table.toUpper())));
    }
    const QMap<QString, QByteArray> plainFiles = folderBytes(path(Plain)), files = folderBytes(path(RealTexts));
    // Only the photos are compared here, because the database file is expected to differ.
    for (auto it = plainFiles.cbegin(); it != plainFiles.cend(); ++it) {
        if (it.key().startsWith("QuenPhotos/")) {
            EXPECT_EQ(files.value(it.key()), it.value()) << it.key().toStdString();
        }
    }
    QTemporaryDir again;
    ASSERT_TRUE(generate(again.path(), kCount, kSeed, optionsFor(RealTexts)).ok);
    EXPECT_TRUE(folderBytes(again.path()) == files) << "the same seed and options gave other bytes";
}

TEST_F(AwkwardFolders, RealTextsHoldParagraphsLinksLatinNamesLongUnitsAndEmptyFields)
{
    OpenFolder plain(path(Plain)), real(path(RealTexts));
    ASSERT_TRUE(plain.ok() && real.ok());
    const gendb::GenerateReport &r = report(RealTexts);
    // A link runs up to the next white space, so text that follows without a space would count
    // towards its length.
    static const QRegularExpression link("https://\\S+");
    int paragraphTexts = 0, linkedTexts = 0, emptied = 0;
    for (const Item &item : infoItems(real)) {
        SCOPED_TRACE((item.table + "." + item.column).toStdString());
        const QString select = QString("select \"%1\" from \"%2\" order by rowid").arg(item.column, item.table);
        const db::RowSet rs = real.q(select), before = plain.q(select);
        // Row i is read from both results below, so the numbers of rows must agree before the loop
        // starts.
        ASSERT_EQ(rs.recordCount(), before.recordCount());
        for (int i = 0; i < rs.recordCount(); ++i) {
            const QVariant v = rs.at(i, 0), was = before.at(i, 0);
            // A length of 0 or less is taken as no limit. The limit is compared with the number of
            // UTF-16 units, as QString counts them.
            if (item.length > 0 && v.isValid()) {
                EXPECT_LE(v.toString().size(), item.length) << v.toString().toStdString();
            }
            // For a required column only the state is compared: a filled value may get another
            // text but stays filled, and one that was empty in the plain folder stays empty.
            if (!item.optional) {
                EXPECT_EQ(v.isValid() && !v.toString().isEmpty(), was.isValid() && !was.toString().isEmpty())
                    << "a required value was left empty";
            }
            // Counts a value that became Null, or a filled one that became ''. A text that was ''
            // before and still is does not count, nor does one that was Null already.
            if (was.isValid() && (!v.isValid() || (v.toString().isEmpty() && !was.toString().isEmpty()))) {
                EXPECT_TRUE(item.optional);
                EXPECT_EQ(v.isValid(), item.text) << "a text is emptied to '', any other value to Null";
                ++emptied;
            }
            if (!item.longText || !v.isValid() || v.toString().isEmpty())
                continue;
            // Paragraphs end in Windows line ends, never in a lone line feed or carriage return.
            const QString text = v.toString();
            // "a\r\nb\r\nc" splits into three parts and holds two of each character. A lone line
            // feed or carriage return would raise one of the counts without adding a part.
            const QStringList paragraphs = text.split("\r\n");
            EXPECT_EQ(text.count('\n'), paragraphs.size() - 1);
            EXPECT_EQ(text.count('\r'), paragraphs.size() - 1);
            // Two line ends are the least that make a text count as one with paragraphs; a blank
            // line between two paragraphs also gives three parts.
            if (paragraphs.size() >= 3)
                ++paragraphTexts;
            // Every link of a text is counted, not just the first, so a text with two links adds
            // 2.
            for (auto m = link.globalMatch(text); m.hasNext();) {
                const QString found = m.next().captured();
                EXPECT_GE(found.size(), 200) << found.toStdString();
                EXPECT_LE(found.size(), 400) << found.toStdString();
                ++linkedTexts;
            }
        }
    }
    // These two are only lower limits, 100 and 25, and are not compared with the report. The
    // emptied values must match its counter exactly.
    EXPECT_GE(paragraphTexts, kCount);
    EXPECT_GE(linkedTexts, kCount / 4);
    EXPECT_EQ(emptied, r.emptyOptional);
    // Names and units as clerks have them, within their columns.
    const QList<QVariant> names = a01Column(real, "A0101"), units = a01Column(real, "A0115");
    int latin = 0, dotted = 0, longUnits = 0;
    for (int i = 0; i < kCount; ++i) {
        const QString name = names[i].toString();
        EXPECT_FALSE(name.isEmpty());
        // Four letters in a row are asked for, so a stray letter or a short abbreviation in a name
        // does not count as a Latin name.
        latin += QRegularExpression("[A-Za-z]{4,}").match(name).hasMatch() ? 1 : 0;
        dotted += name.contains(QStringLiteral("·")) ? 1 : 0;
        // A unit's name counts as long only at exactly 100 characters, and the report must have
        // counted the same candidates.
        longUnits += units[i].toString().size() == 100 ? 1 : 0;
    }
    EXPECT_GE(latin, 1);
    EXPECT_GE(dotted, 1);
    EXPECT_EQ(longUnits, r.longUnits);
    // The scan above asks for just one name of each sort; how common they are is checked through
    // the report, at least 20 Latin names and 10 long units among 100 candidates.
    EXPECT_GE(r.latinNames, kCount / 5);
    EXPECT_GE(r.longUnits, kCount / 10);
}
