/*
 * Builds a program folder of made-up candidates: a copy of a template database filled with units
 * and dossiers, with a photo file per candidate beside it. The public run checks the options,
 * works on a temporary copy inside one transaction and renames it into place at the end; a failure
 * after that removes the copy and the photos written so far. The Generation class first turns the
 * metadata tables into insert plans, then makes the unit tree, then settles by candidate position
 * who gets which irregularity, and last writes the candidates one by one. Later steps rely on the
 * pools, units and plans of earlier ones, so their order is fixed. Random values come from seeded
 * generators, with separate streams for the irregularities so that switching one on does not shift
 * the ordinary draws.
 */
#include "bench/DossierGenerator.h"

#include "bench/PortraitPhoto.h"
#include "bench/Rng.h"
#include "bench/TextMaker.h"
#include "platform/CandidateId.h"
#include "platform/Db.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <algorithm>
#include <memory>
#include <numeric>
#include <optional>
#include <vector>

namespace gendb {

namespace db = platform::db;

namespace {

const QString kDatabaseName = QStringLiteral("Quenbase.db");
const QString kPhotoFolder = QStringLiteral("QuenPhotos");
const QString kUnitTable = QStringLiteral("KDTB76");
constexpr int kUnitGroup = 3;     // characters per level of a unit's level code
constexpr int kUnitCodeSize = 15; // a unit code is its level code padded with "0"
// Five levels of three characters fill the fifteen of kUnitCodeSize exactly. The three constants
// have to change together, because padding lengthens a short code but does not cut a long one.
constexpr int kMaxUnitLevels = 5;
// Rows of a several-row set that has no limit of its own: one or two, so that
// a dossier holds about 25 set rows.
constexpr int kUnlimitedRows = 2;
// Length of a long text whose column gives none.
constexpr int kLongTextLength = 400;
// The room of a long text whose column gives none, with real texts: deeds run to
// a few thousand characters.
constexpr int kRealLongTextLength = 3000;

// What a column receives. Most come from the metadata; the hints below give
// the columns whose content must agree with the rest of the dossier.
enum class Role {
    Null,
    Id,
    RecordNo,
    Order,
    UnitCode,
    UnitName,
    Kind,
    Name,
    Sex,
    Birth,
    Region,
    IdCard,
    Education,
    Degree,
    Title,
    School,
    Subject,
    Graduation,
    WorkStart,
    DistinctionYear,
    StudySchool,
    StudySubject,
    StudyDegree,
    Employer,
    JobPost,
    JobTitle,
    Address,
    Postal,
    Phone,
    Mobile,
    Email,
    Organisation,
    Society,
    PartTimePost,
    Place,
    Award,
    Grade,
    Rank,
    Certificate,
    Period,
    Names,
    Conference,
    Journal,
    TitleText,
    LongText,
    Code,
    DayDate,
    MonthStart,
    MonthEnd,
    MonthPoint,
    Year,
    Count,
    Sentences,
};

const QHash<QString, Role> &columnHints()
{
    // Keys are upper case and the lookup is case-sensitive, so callers pass the column name
    // through toUpper() first. A hint outranks what the metadata types suggest, but not a code
    // table, unless choosesCode() accepts its role.
    static const QHash<QString, Role> hints = {
        {"A0101", Role::Name},
        {"A0102", Role::Sex},
        {"A0104", Role::Birth},
        {"A0106", Role::Education},
        {"A0107", Role::Degree},
        {"A0108", Role::Graduation},
        {"A0109", Role::Subject},
        {"A0112", Role::Title},
        {"A0114", Role::Region},
        {"A0115", Role::UnitName},
        {"A0115A", Role::UnitCode},
        {"A0116", Role::WorkStart},
        {"A0117", Role::Postal},
        {"A0118", Role::Phone},
        {"A0119", Role::Mobile},
        {"A0120", Role::Email},
        {"A0121", Role::Address},
        {"A0126", Role::DistinctionYear},
        {"A0127", Role::DistinctionYear},
        {"A0128", Role::DistinctionYear},
        {"A0129", Role::DistinctionYear},
        {"A0130", Role::DistinctionYear},
        {"A0131", Role::IdCard},
        {"A0136", Role::Kind},
        // The selection code is given later, by the clerk, to all candidates at once.
        {"A0137", Role::Null},
        {"A0140", Role::School},
        {"A0199", Role::Order},
        {"A0202", Role::StudySchool},
        {"A0203", Role::StudySubject},
        {"A0204", Role::StudyDegree},
        {"A0302", Role::Employer},
        {"A0303", Role::JobPost},
        {"A0304", Role::JobTitle},
        {"A0403", Role::Society},
        {"A0404", Role::PartTimePost},
        {"A0503", Role::Organisation},
        {"A0504", Role::Place},
        {"A0602", Role::Organisation},
        {"A0603", Role::Conference},
        {"A0604", Role::Place},
        {"A0605", Role::TitleText},
        {"A0801", Role::TitleText},
        {"A0806", Role::Names},
        {"A0901", Role::TitleText},
        {"A0902", Role::Award},
        {"A0904", Role::Organisation},
        {"A0905", Role::Rank},
        {"A0906", Role::Grade},
        {"A0908", Role::Certificate},
        {"A0909", Role::Names},
        {"A1001", Role::TitleText},
        {"A1004", Role::Rank},
        {"A1005", Role::Names},
        {"A1006", Role::Journal},
        {"A1101", Role::TitleText},
        {"A1103", Role::Names},
        {"A1501", Role::TitleText},
        {"A1505", Role::Names},
        {"A2101", Role::TitleText},
        {"A2107", Role::Period},
        {"A2112", Role::Organisation},
        {"A2113", Role::Rank},
        {"B0103", Role::LongText},
    };
    return hints;
}

// Hints that pick from the column's code table; any other hint gives way to a
// code table that the metadata names for the column.
bool choosesCode(Role role)
{
    // These roles keep their meaning when the column has a code table, since valueOf() picks a
    // code that fits the person. A role missing here, such as Employer, turns into Role::Code on a
    // column with a code table and receives a random code from it.
    switch (role) {
    case Role::Sex:
    case Role::Region:
    case Role::Education:
    case Role::Degree:
    case Role::StudyDegree:
    case Role::Title:
    case Role::JobTitle: return true;
    default: return false;
    }
}

// How the periods of a several-row set lie in a candidate's life.
enum class Periods { Study, Work, Ongoing, Spell };

// Maps a set's table name to how its rows are dated. Study and Work also fix the row count, as
// those sets mirror the person's own studies and jobs; tables not named here fall to Spell, short
// closed periods within the career.
Periods periodsOf(const QString &table)
{
    if (table.compare(u"A02", Qt::CaseInsensitive) == 0)
        return Periods::Study;
    if (table.compare(u"A03", Qt::CaseInsensitive) == 0)
        return Periods::Work;
    if (table.compare(u"A04", Qt::CaseInsensitive) == 0)
        return Periods::Ongoing;
    return Periods::Spell;
}

// One database column as loadTables() sees it. The defaults hold for a column the metadata does
// not describe: it has no code table, no length and is not optional, and without a hint it is
// written as Null.
struct Column {
    QString name;
    Role role = Role::Null;
    QString codeTable;
    int length = 0;        // 0: none given
    bool optional = false; // the clerk may leave it empty
    bool text = false;     // free text: empty is "", not Null
};

// Everything needed to fill one table. The two indexes point into columns, and the placeholders of
// insert stand in the same order as columns, so a value's position in a row is also its bind
// position.
struct SetPlan {
    QString table;
    bool several = false;
    int limit = 0;       // 0: no limit
    int orderIndex = -1; // column that orders the rows; -1 keeps them as made
    int recordIndex = -1;
    Periods periods = Periods::Spell;
    QList<Column> columns;
    std::unique_ptr<QSqlQuery> insert;
};

// The choosable codes of one code table. Where two codes share a caption, byCaption keeps the
// later one, which is the higher code because the rows are read in ascending order.
struct CodePool {
    QStringList codes; // selectable, ascending
    QHash<QString, QString> byCaption;
};

// A node of the unit tree. levelCode holds three characters per level and grows with depth, while
// code is the same text padded to fifteen; children counts the direct subordinates and tells
// planUnitCodes() which group is the first free one.
struct Unit {
    QString levelCode;
    QString code;
    QString name;
    QString address, postal, phone, person;
    int children = 0;
    bool staffed = true; // candidates may stand in it
};

// One degree course. grade doubles as an index into the caption arrays of valueOf(), so it must
// stay between 0 and 2.
struct Study {
    QDate start, end;
    QString school, subject;
    int grade = 0; // 0 bachelor, 1 master, 2 doctor
};

struct Job {
    QDate start, end; // a null end: up to now
    QString employer, post, title;
};

// What the spread option puts in a candidate's basic record.
enum class SpreadFate : quint8 { Normal, Kind2, Kind3, College, Secondary, NoBirthYear, NoBirthText };

// What the real-text option puts in a candidate's name and unit.
enum class RealFate : quint8 { Normal, LatinName, LongUnit };

// The facts that the rows of one candidate have to agree on, made once by makePerson() before a
// row is written. unit points into Generation's list without owning it and is set even where
// unitCode is replaced by an empty or unknown code, so the unit name and the last employer still
// name a real unit.
struct Person {
    QString id;
    QVariant order;    // A0199
    QVariant unitCode; // A0115A
    const Unit *unit = nullptr;
    bool female = false;
    QString name;
    QDate birth;
    QString region;
    QString title;
    QList<Study> studies;
    QList<Job> jobs;
    QDate workStart;
    SpreadFate spread = SpreadFate::Normal;
    RealFate real = RealFate::Normal;
};

// What the awkward options do to one candidate. Each option draws its picks
// from a stream of its own, made whether the option is on or not.
enum class UnitFate : quint8 { Normal, NoUnit, Orphan };
enum class OrderFate : quint8 { Normal, Null, Duplicate, Gap };
enum class PhotoFate : quint8 { Normal, Missing, Large, Png, NotPicture };

// Shares of the candidates, in percent; each kind touches at least one
// candidate while there are enough.
constexpr int kNoUnitShare = 5;
constexpr int kOrphanShare = 3;
constexpr int kNullOrderShare = 2;
constexpr int kDuplicateOrderShare = 3;
constexpr int kOrderGapShare = 3;
constexpr int kMissingPhotoShare = 5;
constexpr int kLargePhotoShare = 2;
constexpr int kNonJpegShare = 3;
constexpr int kKind2Share = 10;
constexpr int kKind3Share = 5;
constexpr int kCollegeShare = 8;
constexpr int kSecondaryShare = 5;
constexpr int kNoBirthYearShare = 2;
constexpr int kLatinNameShare = 30;
constexpr int kLongUnitShare = 20;
// Unlike the shares above, this is a chance per optional value, not a portion of the candidates.
constexpr int kEmptyOptionalPercent = 15;

// Salts that set each option's stream apart from the ordinary one.
constexpr quint64 kUnitSalt = 0x756E697473616C74ull;
constexpr quint64 kOrderSalt = 0x6F72646572736C74ull;
constexpr quint64 kPhotoSalt = 0x70686F746F736C74ull;
constexpr quint64 kSpreadSalt = 0x7370726561647374ull;
constexpr quint64 kRealSalt = 0x7265616C74657874ull;
constexpr quint64 kRealFateSalt = 0x7265616C66617465ull;

// Disjoint groups of candidate positions (0-based), one per share, taken from a
// shuffle of all positions.
template <typename Fate>
QList<Fate> pickFates(Rng &rng, int count, std::initializer_list<std::pair<Fate, int>> shares)
{
    // The shuffle puts the positions in random order, and the shares then take consecutive slices
    // of it, which keeps the groups disjoint. With 100 candidates and shares of 5 and 3 percent,
    // the first five shuffled positions get the first fate and the next three the second.
    QList<int> positions(count);
    std::iota(positions.begin(), positions.end(), 0);
    for (int i = count - 1; i > 0; --i)
        std::swap(positions[i], positions[rng.between(0, i)]);
    QList<Fate> fates(count, Fate::Normal);
    int next = 0;
    for (const auto &[fate, percent] : shares) {
        // Integer division would give small runs nothing: 10 candidates at 5 percent make 0,
        // raised to 1 here. When the positions run out, the shares listed last go short, so the
        // order of the list is a priority.
        const int wanted = count == 0 ? 0 : std::max(1, count * percent / 100);
        for (int k = 0; k < wanted && next < count; ++k)
            fates[positions[next++]] = fate;
    }
    return fates;
}

struct RowContext {
    int index = 0;
    QDate start, end, point;
};

const QDate &lastMonth()
{
    // The first day of the last month that periods and career dates are fitted to.
    static const QDate month(DossierGenerator::LastYear, 12, 1);
    return month;
}

QVariant isoDate(const QDate &d)
{
    // An invalid date becomes Null, which is how the open end of a current job reaches the
    // database.
    return d.isValid() ? QVariant(d.toString(QStringLiteral("yyyy-MM-dd"))) : QVariant();
}

int monthsBetween(const QDate &from, const QDate &to)
{
    // Counts calendar months and ignores the day: 2010-08-01 to 2012-12-01 gives 2 * 12 + 4 = 28.
    // The result is negative when the second date lies in an earlier month, which callers have to
    // allow for.
    return (to.year() - from.year()) * 12 + to.month() - from.month();
}

QString base36Group(int n)
{
    // Examples are 1 to "001", 35 to "00Z" and 36 to "010". The padding does not shorten, so a
    // number needing four base-36 digits would break the three-character levels.
    QString s = QString::number(n, 36).toUpper();
    return s.rightJustified(kUnitGroup, u'0');
}

// 18-character identity number: region, birth date, sequence whose last digit
// is odd for men, and the ISO 7064 check character.
QString identityNumber(const QString &region, const QDate &birth, bool female, Rng &rng)
{
    // Six region digits, eight date digits and two random ones make 16 characters; the next two
    // steps add the 17th and 18th. The region must be digits, because the checksum below subtracts
    // the character zero from each of the first 17 positions.
    QString s = region.left(6).rightJustified(6, u'0') + birth.toString(QStringLiteral("yyyyMMdd")) +
                QString::number(rng.between(10, 99));
    // Doubling gives an even digit from 0 to 8 and adding one for men makes it odd, so the number
    // agrees with the sex stored in the dossier.
    int last = rng.between(0, 4) * 2 + (female ? 0 : 1);
    s += QString::number(last);
    static const int weights[] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    int sum = 0;
    for (int i = 0; i < 17; ++i)
        sum += (s[i].unicode() - u'0') * weights[i];
    // The remainder is an index into this text, not the check digit itself: 0 gives "1", 1 gives
    // "0" and 2 gives "X".
    s += QStringLiteral("10X98765432").at(sum % 11);
    return s;
}

QString candidateId(Rng &rng)
{
    // The two numbers give 32 hexadecimal digits, zero-padded so that the fixed positions below
    // hold for small values too. The declarators are evaluated from left to right, so a is drawn
    // before b.
    const quint64 a = rng.next(), b = rng.next();
    QString hex = QStringLiteral("%1%2").arg(a, 16, 16, QLatin1Char('0')).arg(b, 16, 16, QLatin1Char('0')).toUpper();
    // The form of the ids the database draws: version 4, variant 8 to B.
    hex[12] = u'4';
    // The top two bits of b give 0 to 3 and so pick one of the four variant digits; a b that
    // begins with hexadecimal C yields 3 and thus "B".
    hex[16] = QStringLiteral("89AB").at(int(b >> 62));
    return hex.mid(0, 8) + u'-' + hex.mid(8, 4) + u'-' + hex.mid(12, 4) + u'-' + hex.mid(16, 4) + u'-' +
           hex.mid(20, 12);
}

// One generation run into an open database and a photo folder. It keeps a reference to the
// options, which therefore have to outlive it, and it opens no transaction and removes no file
// itself: the caller does both. Helpers report trouble by throwing db::DbError.
class Generation {
public:
    // Members are built in the order they are declared, so m_rng has to stay declared before
    // m_text and m_realRng before m_realText: each text maker is made from its generator.
    Generation(const GenerateOptions &options, const QSqlDatabase &db, const QString &photoDir)
        : m_options(options), m_db(db), m_photoDir(photoDir), m_rng(options.seed), m_text(m_rng),
          m_realRng(options.seed ^ kRealSalt), m_realText(m_realRng)
    {}

    void run(GenerateReport &report)
    {
        // The order matters: loadTables() fills the pools and plans, makeUnits() the tree that
        // planUnitCodes() hangs its unknown codes on, and the plan steps fill the per-position
        // lists that makePerson() and writePhoto() index.
        loadTables();
        makeUnits();
        planUnitCodes(report);
        planOrders(report);
        planPhotos();
        planSpread(report);
        planRealTexts();
        QSet<QString> ids;
        for (int i = 1; i <= m_options.count; ++i) {
            Person person = makePerson(i, ids);
            // The plans run in metadata order for each person, so the basic record is inserted
            // before the rows of the other sets. Changing this order would change which draws go
            // to which column.
            for (const auto &plan : m_sets) {
                const int rows = writeSet(*plan, person);
                if (plan != m_sets.front()) // the basic record is not a set row
                    report.setRows += rows;
            }
            writePhoto(person, m_photoFates[i - 1], report);
        }
        // These totals are set only after the last candidate; the counters raised along the way
        // may already hold partial numbers when an exception ends the run.
        report.candidates = m_options.count;
        report.units = int(m_units.size());
        report.latinNames = m_real.latinNames;
        report.longUnits = m_real.longUnits;
        report.paragraphTexts = m_real.paragraphTexts;
        report.linkedTexts = m_real.linkedTexts;
        report.emptyOptional = m_real.emptyOptional;
    }

    // Paths of the photo files this run created, including one that was opened but not fully
    // written, so that the caller can delete them after a failure.
    QStringList writtenPhotos() const { return m_photos; }

private:
    QSqlQuery prepare(const QString &sql)
    {
        QSqlQuery q(m_db);
        if (!q.prepare(sql))
            throw db::DbError(q.lastError());
        return q;
    }

    bool tableExists(const QString &name)
    {
        // The name is compared case-sensitively, so the metadata has to spell a table as the
        // schema does.
        return db::scalar(m_db, QStringLiteral("select count(*) from sqlite_master where type = 'table' and name = ?"),
                          {name})
                   .toInt() > 0;
    }

    // Column names as the database has them, in table order; the table name is
    // checked against the database before it enters the statement.
    QStringList columnsOf(const QString &table)
    {
        // A table name cannot be bound as a parameter in an insert or a from clause, so callers
        // paste it into the text between double quotes; this check limits it to names the database
        // already has.
        if (!tableExists(table))
            throw db::DbError(QStringLiteral("no table %1").arg(table));
        const db::RowSet rs = db::query(m_db, QStringLiteral("select name from pragma_table_info(?)"), {table});
        QStringList out;
        for (int r = 0; r < rs.recordCount(); ++r)
            out << rs.at(r, 0).toString();
        return out;
    }

    const CodePool &pool(const QString &table)
    {
        // Pools are cached under the upper-case name, since columns may spell the same table
        // differently. The reference returned points into the hash and can be invalidated by a
        // later insertion; loadTables() fetches the pool of each column's code table beforehand,
        // so later calls find them cached.
        const QString key = table.toUpper();
        auto it = m_pools.find(key);
        if (it != m_pools.end())
            return *it;
        const QStringList columns = columnsOf(table);
        for (const char *needed : {"DmCod", "DmCpt", "DmAttr"}) {
            if (!columns.contains(QString::fromLatin1(needed), Qt::CaseInsensitive))
                throw db::DbError(QStringLiteral("code table %1 has no column %2").arg(table, needed));
        }
        // A code can be chosen when it is marked so, has a caption and sits on
        // one of the table's levels.
        const db::RowSet levels = db::query(
            m_db, QStringLiteral("select Bit from S_CodeLevDefine where dmgrp = ? order by LevelNum"), {table});
        // The level definitions give the full code lengths that count as a level. With lengths 2
        // and 4, "0101" is kept and "010" skipped; with no definitions for the table, every length
        // is accepted.
        QSet<int> lengths;
        for (int r = 0; r < levels.recordCount(); ++r)
            lengths.insert(levels.at(r, 0).toInt());
        // The fixed order matters as much as the filter: a pick by random index gives the same
        // code for the same seed only while the list is in the same order.
        const db::RowSet rs =
            db::query(m_db, QStringLiteral("select DmCod, DmCpt from \"%1\" where DmAttr = 1 and DmCod <> '' "
                                           "and DmCpt <> '' order by DmCod")
                                .arg(table));
        CodePool p;
        for (int r = 0; r < rs.recordCount(); ++r) {
            const QString code = rs.at(r, 0).toString();
            if (!lengths.isEmpty() && !lengths.contains(int(code.size())))
                continue;
            p.codes << code;
            p.byCaption.insert(rs.at(r, 1).toString(), code);
        }
        // An empty pool would leave the random pick nothing to choose from, so it is refused here,
        // with the table's name in the message.
        if (p.codes.isEmpty())
            throw db::DbError(QStringLiteral("code table %1 offers no code to choose").arg(table));
        return *m_pools.insert(key, p);
    }

    void loadTables()
    {
        // The sort decides the write order of the sets, and the check after the loop insists that
        // it brings A01 to the front.
        const db::RowSet sets = db::query(
            m_db, QStringLiteral("select TblName, Property, orderfield, maxnumber from S_InfoTable order by OtherProp, "
                                 "TblName"));
        for (int s = 0; s < sets.recordCount(); ++s) {
            auto plan = std::make_unique<SetPlan>();
            plan->table = sets.at(s, 0).toString();
            // Property 1 marks a set with a single row; other values, Null included, since it
            // reads as 0, mean several rows. A Null or negative maximum likewise ends up as 0, no
            // limit.
            plan->several = sets.at(s, 1).toInt() != 1;
            plan->limit = std::max(0, sets.at(s, 3).toInt());
            plan->periods = periodsOf(plan->table);
            const QString orderField = sets.at(s, 2).toString();
            // The record number column is the table name followed by 99, for instance A0299 for
            // A02.
            const QString recordField = plan->table + QStringLiteral("99");

            const db::RowSet items =
                db::query(m_db,
                          QStringLiteral("select ItemName, FieldType, FieldLength, CodeTable, style, \"IsNUll\" from "
                                         "S_InfoItem where tblname = ? order by FldOrder"),
                          {plan->table});
            // Two passes are needed: whether a month column is a start, an end or a single point
            // depends on how many the set has, so they are collected here in field order before
            // roles are given out.
            QHash<QString, int> itemRow;
            QStringList monthColumns;
            for (int r = 0; r < items.recordCount(); ++r) {
                const QString name = items.at(r, 0).toString().toUpper();
                itemRow.insert(name, r);
                if (items.at(r, 1).toString().compare(u"datetime", Qt::CaseInsensitive) == 0 &&
                    items.at(r, 4).toString().compare(u"yyyy-mm-dd", Qt::CaseInsensitive) != 0)
                    monthColumns << name;
            }

            // The list comes from the database rather than the metadata, so a column the metadata
            // leaves out still gets a place in the insert statement.
            const QStringList columns = columnsOf(plan->table);
            QStringList quoted, marks;
            for (const QString &name : columns) {
                Column c;
                c.name = name;
                const QString upper = name.toUpper();
                const auto item = itemRow.constFind(upper);
                if (item != itemRow.cend()) {
                    c.codeTable = items.at(*item, 3).toString().trimmed();
                    c.length = items.at(*item, 2).toInt();
                    c.optional = items.at(*item, 5).toInt() == 1;
                    const QString type = items.at(*item, 1).toString().toLower();
                    // Decides how realValue() empties the column: free text becomes an empty
                    // string, other types and coded columns become Null.
                    c.text = c.codeTable.isEmpty() && (type == u"varchar" || type == u"ntext");
                }
                // The branches go from the most specific rule to the most general. Testing several
                // before the record number matters for A01: its A0199 has the name pattern of a
                // record number but, in a single-row set, passes on to the hint Role::Order.
                if (upper == u"A00") {
                    c.role = Role::Id;
                } else if (plan->several && upper == recordField.toUpper()) {
                    c.role = Role::RecordNo;
                } else if (columnHints().contains(upper) &&
                           (c.codeTable.isEmpty() || choosesCode(columnHints().value(upper)))) {
                    c.role = columnHints().value(upper);
                } else if (item == itemRow.cend()) {
                    c.role = Role::Null;
                } else if (!c.codeTable.isEmpty()) {
                    c.role = Role::Code;
                } else {
                    // Without a hint or code table, type and style decide. A set with one month
                    // column gets MonthPoint for it; with two, the first is MonthStart and the
                    // second MonthEnd, and a third would be MonthEnd as well.
                    const QString type = items.at(*item, 1).toString().toLower();
                    const QString style = items.at(*item, 4).toString().toLower();
                    if (type == u"datetime" && style == u"yyyy-mm-dd")
                        c.role = Role::DayDate;
                    else if (type == u"datetime")
                        c.role = monthColumns.size() < 2         ? Role::MonthPoint
                                 : monthColumns.first() == upper ? Role::MonthStart
                                                                 : Role::MonthEnd;
                    else if (style == u"yyyy")
                        c.role = Role::Year;
                    else if (type == u"int")
                        c.role = Role::Count;
                    else if (type == u"ntext")
                        c.role = Role::LongText;
                    else
                        c.role = Role::Sentences;
                }
                if (!c.codeTable.isEmpty())
                    pool(c.codeTable); // fails early on a code table that offers nothing
                // The size is read before the column is appended, so it equals the index the
                // column is about to get. The same holds for the order index below.
                if (c.role == Role::RecordNo)
                    plan->recordIndex = int(plan->columns.size());
                if (!orderField.isEmpty() && name.compare(orderField, Qt::CaseInsensitive) == 0)
                    plan->orderIndex = int(plan->columns.size());
                plan->columns << c;
                quoted << QLatin1Char('"') + name + QLatin1Char('"');
                marks << QStringLiteral("?");
            }
            // One positional placeholder per column, prepared once and run again for each row;
            // writeSet() binds by index, so columns, quoted names and marks must stay in step.
            plan->insert =
                std::make_unique<QSqlQuery>(prepare(QStringLiteral("insert into \"%1\" (%2) values (%3)")
                                                        .arg(plan->table, quoted.join(u','), marks.join(u','))));
            m_sets.push_back(std::move(plan));
        }
        // run() and writeSet() recognise the basic record by its place at the front of m_sets, so
        // a different first table would receive its special treatment.
        if (m_sets.empty() || m_sets.front()->table.compare(u"A01", Qt::CaseInsensitive) != 0)
            throw db::DbError(QStringLiteral("the metadata does not list the basic record A01 first"));
        // Remembered so that makePerson() can draw one region and one title per job, which several
        // columns then share. Either name stays empty when no column with the role has a code
        // table.
        m_jobTitleTable = codeTableOf(Role::JobTitle);
        m_regionTable = codeTableOf(Role::Region);
    }

    // This installation's unit "001" and a tree of subordinate units below it;
    // more candidates, more units. Among the units below "001" the first branch
    // reaches the deepest level, the last has no subordinate units, and the one
    // before it is a branch of units that no candidate stands in.
    void makeUnits()
    {
        if (!tableExists(kUnitTable))
            throw db::DbError(QStringLiteral("no unit table"));
        // The tree is built from nothing, so units that came with the template are removed first.
        db::exec(m_db, QStringLiteral("delete from KDTB76"));
        QSqlQuery insert = prepare(QStringLiteral("insert into KDTB76 (DmCod, DmCpt, DmHnd, DmAttr, DmLevCod, Address, "
                                                  "PostalCode, PhoneCode, PersonName, DmAbr) "
                                                  "values (?, ?, NULL, '1', ?, ?, ?, ?, ?, ?)"));
        // Makes a unit, inserts it and returns a pointer that stays valid while the vector grows,
        // because the vector holds owning pointers and not the units themselves. The level loop,
        // m_staffedUnits and Person::unit depend on that.
        auto addUnit = [&](const QString &levelCode, const QString &name) {
            auto unit = std::make_unique<Unit>();
            unit->levelCode = levelCode;
            // Level code "001002" becomes unit code "001002000000000".
            unit->code = levelCode.leftJustified(kUnitCodeSize, u'0');
            unit->name = name;
            unit->address = m_text.address();
            unit->postal = m_text.postalCode();
            unit->phone = m_text.phone();
            unit->person = m_text.personName(m_rng.chance(40));
            // Eight values for the eight placeholders, in their order; the name comes twice, for
            // DmCpt and again for DmAbr. Running the query resets the position for addBindValue,
            // so the next unit starts at the first placeholder again.
            for (const QString &v : {unit->code, unit->name, unit->levelCode, unit->address, unit->postal, unit->phone,
                                     unit->person, unit->name})
                insert.addBindValue(v);
            if (!insert.exec())
                throw db::DbError(insert.lastError());
            m_units.push_back(std::move(unit));
            return m_units.back().get();
        };
        Unit *root = addUnit(QStringLiteral("001"), m_text.topUnitName());
        // Deepest is passed on to the first child, so one chain reaches level five; Leaf gets no
        // children; Empty marks the branch without candidates; Any leaves the number of children
        // to chance.
        enum class Shape { Any, Deepest, Leaf, Empty };
        struct Pending {
            Unit *unit;
            QString branchName;
            Shape shape;
        };
        // The tree grows breadth first: each round makes the children of the previous level. The
        // root starts as Deepest so that its first child continues the chain.
        QList<Pending> level = {{root, QString(), Shape::Deepest}};
        for (int depth = 2; depth <= kMaxUnitLevels; ++depth) {
            QList<Pending> next;
            for (const Pending &parent : level) {
                // Level two gets 3 to 6 units plus one per thousand candidates, so 10,000
                // candidates give 13 to 16. Having at least three there keeps the first, the
                // second last and the last unit distinct. Below that the maximum shrinks with
                // depth, 3, 2 and then 1, and the minimum is 1 except under an Any parent, which
                // may stay childless.
                int children = 0;
                if (depth == 2)
                    children = m_rng.between(3, 6) + m_options.count / 1000;
                else if (parent.shape != Shape::Leaf)
                    children = m_rng.between(parent.shape == Shape::Any ? 0 : 1, kMaxUnitLevels - depth + 1);
                for (int c = 1; c <= children; ++c) {
                    // From level three on, names start with the name of the level-two branch, not
                    // of the direct parent, so they do not grow with depth.
                    const QString branch = depth == 2 ? m_text.city() + m_text.subUnitName() : parent.branchName;
                    const QString name = depth == 2 ? branch : branch + m_text.subUnitName();
                    Unit *u = addUnit(parent.unit->levelCode + base36Group(c), name);
                    // Inherited first and cleared below for the Empty unit itself, so that its
                    // whole branch stays unstaffed.
                    u->staffed = parent.unit->staffed;
                    Shape shape = Shape::Any;
                    if (parent.shape == Shape::Deepest && c == 1)
                        shape = Shape::Deepest;
                    else if (depth == 2 && c == children)
                        shape = Shape::Leaf;
                    else if (depth == 2 && c == children - 1)
                        shape = Shape::Empty;
                    if (shape == Shape::Empty)
                        u->staffed = false;
                    next.push_back({u, branch, shape});
                }
                // Recorded after the loop for planUnitCodes(), which builds codes past this
                // number. Units of level five are no parents here and keep 0.
                parent.unit->children = children;
            }
            level = next;
        }
        for (const auto &unit : m_units) {
            // The root is staffed, so this list is not empty even when the tree is small, and
            // makePerson() can pick from it.
            if (unit->staffed)
                m_staffedUnits << unit.get();
        }
    }

    // A0115A of every candidate. Without the unit options it is the code of the
    // candidate's unit; the picks are drawn all the same, so that either option
    // touches the same candidates with or without the other.
    void planUnitCodes(GenerateReport &report)
    {
        Rng rng(m_options.seed ^ kUnitSalt);
        const QList<UnitFate> fates = pickFates<UnitFate>(
            rng, m_options.count, {{UnitFate::NoUnit, kNoUnitShare}, {UnitFate::Orphan, kOrphanShare}});
        // A unit on the fifth level has a full level code with no room for another group.
        // Unstaffed units remain candidates for a parent, as only the code matters here.
        QList<const Unit *> parents; // units that can have one more level below them
        for (const auto &unit : m_units) {
            if (unit->levelCode.size() < kUnitCodeSize)
                parents << unit.get();
        }
        // An empty optional means no override, while an optional holding a Null value means that
        // Null is to be written. The two have to stay distinct, or candidates meant to have a Null
        // unit would get their ordinary code.
        m_unitOverrides.assign(m_options.count, std::nullopt);
        int withoutUnit = 0, orphans = 0;
        for (int i = 0; i < m_options.count; ++i) {
            if (fates[i] == UnitFate::NoUnit) {
                // A candidate without a unit yet: an empty text and Null by turns, as either comes in.
                const bool empty = withoutUnit++ % 2 == 0;
                if (m_options.awkward.noUnit) {
                    m_unitOverrides[i] = empty ? QVariant(QStringLiteral("")) : QVariant();
                    ++report.withoutUnit;
                }
            } else if (fates[i] == UnitFate::Orphan) {
                // Below an existing unit, at a group past its last subordinate unit: the
                // code the next new unit there would get (always so for the first), or
                // one a little further on, sometimes one level deeper still.
                const bool first = orphans++ == 0;
                const Unit *parent = rng.pick(parents);
                // With parent "001002" and four children, the first unknown code is built from
                // "001002005". Later ones may also use group 006 or 007; none of these belongs to
                // a unit in the tree.
                QString code = parent->levelCode + base36Group(parent->children + (first ? 1 : rng.between(1, 3)));
                // The first pick never goes deeper, as it has to be the very next free code. The
                // size test on the following line keeps the extra group from pushing the code past
                // fifteen characters.
                const bool deeper = !first && rng.chance(30);
                if (deeper && code.size() < kUnitCodeSize)
                    code += base36Group(rng.between(1, 5));
                if (m_options.awkward.orphanUnits) {
                    m_unitOverrides[i] = code.leftJustified(kUnitCodeSize, u'0');
                    ++report.orphaned;
                }
            }
        }
    }

    // A0199 of every candidate: 1 to n, or with the option duplicates, gaps and
    // Nulls. A number never passes MaxCandidates.
    void planOrders(GenerateReport &report)
    {
        Rng rng(m_options.seed ^ kOrderSalt);
        const int n = m_options.count;
        const QList<OrderFate> fates = pickFates<OrderFate>(rng, n,
                                                            {{OrderFate::Null, kNullOrderShare},
                                                             {OrderFate::Duplicate, kDuplicateOrderShare},
                                                             {OrderFate::Gap, kOrderGapShare}});
        QList<int> gapSizes(n, 0);
        // Drawn ahead for the chosen positions only; the others get 0, which lets the loop below
        // treat Gap and Normal alike.
        for (int i = 0; i < n; ++i)
            gapSizes[i] = fates[i] == OrderFate::Gap ? rng.between(1, 3) : 0;
        m_orders.resize(n);
        if (!m_options.awkward.badOrder) {
            for (int i = 0; i < n; ++i)
                m_orders[i] = i + 1;
            return;
        }
        int last = 0;
        for (int i = 0; i < n; ++i) {
            switch (fates[i]) {
            // A Null uses up no number: last stays, and the next candidate continues from it.
            case OrderFate::Null:
                m_orders[i] = QVariant();
                ++report.nullOrders;
                continue;
            case OrderFate::Duplicate:
                // A duplicate repeats the last number given. While none has been given yet there
                // is nothing to repeat, and the candidate falls through to an ordinary new number.
                if (last > 0) {
                    m_orders[i] = last;
                    ++report.duplicateOrders;
                    continue;
                }
                break;
            case OrderFate::Gap:
            case OrderFate::Normal: break;
            }
            // Room for a new number for everyone still to come.
            const int gap = std::min(gapSizes[i], DossierGenerator::MaxCandidates - last - (n - i));
            if (gap > 0)
                ++report.orderGaps;
            // With last at 7 and a gap of 2, the next number is 10, and 8 and 9 stay unused.
            last += 1 + std::max(0, gap);
            m_orders[i] = last;
        }
    }

    void planPhotos()
    {
        Rng rng(m_options.seed ^ kPhotoSalt);
        QList<PhotoFate> fates = pickFates<PhotoFate>(rng, m_options.count,
                                                      {{PhotoFate::Missing, kMissingPhotoShare},
                                                       {PhotoFate::Large, kLargePhotoShare},
                                                       {PhotoFate::Png, kNonJpegShare}});
        // Every other photo that is not JPEG is no picture at all.
        int nonJpeg = 0;
        // Of three picks the first and third stay PNG and the second becomes the non-picture.
        // Report counts are not raised here but in writePhoto(), once per photo concerned.
        for (PhotoFate &fate : fates) {
            if (fate == PhotoFate::Png && nonJpeg++ % 2 == 1)
                fate = PhotoFate::NotPicture;
        }
        m_photoFates = m_options.awkward.badPhotos ? fates : QList<PhotoFate>(m_options.count, PhotoFate::Normal);
    }

    // Kinds, education bands and birth years beyond the ordinary ones. The values are
    // made as without the option and then replaced, so that nothing else moves.
    void planSpread(GenerateReport &report)
    {
        // The fates are drawn from a generator local to this method, so returning early with the
        // option off leaves the ordinary stream untouched. The counts in the report are raised
        // only with the option on.
        Rng rng(m_options.seed ^ kSpreadSalt);
        QList<SpreadFate> fates = pickFates<SpreadFate>(rng, m_options.count,
                                                        {{SpreadFate::Kind2, kKind2Share},
                                                         {SpreadFate::Kind3, kKind3Share},
                                                         {SpreadFate::College, kCollegeShare},
                                                         {SpreadFate::Secondary, kSecondaryShare},
                                                         {SpreadFate::NoBirthYear, kNoBirthYearShare}});
        // Null and empty text by turns.
        int noYear = 0;
        for (SpreadFate &fate : fates) {
            if (fate == SpreadFate::NoBirthYear && noYear++ % 2 == 1)
                fate = SpreadFate::NoBirthText;
        }
        if (!m_options.awkward.spread) {
            m_spreadFates = QList<SpreadFate>(m_options.count, SpreadFate::Normal);
            return;
        }
        // Applied later by spreadValue(), and only to the basic record, so the person's studies
        // and birth date stay as they were made.
        m_spreadFates = fates;
        for (SpreadFate fate : fates) {
            switch (fate) {
            case SpreadFate::Kind2:
            case SpreadFate::Kind3: ++report.otherKinds; break;
            case SpreadFate::College:
            case SpreadFate::Secondary: ++report.otherEducation; break;
            case SpreadFate::NoBirthYear:
            case SpreadFate::NoBirthText: ++report.emptyBirthYears; break;
            case SpreadFate::Normal: break;
            }
        }
    }

    // Who gets a Latin name and who a unit name as long as its column.
    void planRealTexts()
    {
        Rng rng(m_options.seed ^ kRealFateSalt);
        const QList<RealFate> fates = pickFates<RealFate>(
            rng, m_options.count, {{RealFate::LatinName, kLatinNameShare}, {RealFate::LongUnit, kLongUnitShare}});
        m_realFates = m_options.awkward.realTexts ? fates : QList<RealFate>(m_options.count, RealFate::Normal);
    }

    // What the real texts put in place of an ordinary value; the ordinary value
    // is made all the same, so that nothing else moves. A column that orders its
    // set's rows is never emptied: the rows keep their order and numbers.
    QVariant realValue(const Column &c, const Person &p, const QVariant &ordinary, bool ordersRows)
    {
        // The identifiers, the record number, the order, the unit code and the kind tie the
        // dossier together, so they pass through unchanged even if the metadata calls them
        // optional.
        switch (c.role) {
        case Role::Id:
        case Role::RecordNo:
        case Role::Order:
        case Role::UnitCode:
        case Role::Kind: return ordinary;
        case Role::Name:
            if (p.real != RealFate::LatinName)
                return ordinary;
            ++m_real.latinNames;
            // The column's length goes in as the limit, with 20 where none is given. Returning
            // from this branch and the next also keeps names and unit names from being emptied
            // further down.
            return m_realText.latinName(c.length > 0 ? c.length : 20);
        case Role::UnitName:
            if (p.real != RealFate::LongUnit)
                return ordinary;
            ++m_real.longUnits;
            return m_realText.longUnitName(c.length > 0 ? c.length : 100);
        default: break;
        }
        // The tests come before the draw, so m_realRng moves only for columns that can really be
        // emptied. A value that is already Null is left alone and not counted.
        if (c.optional && !ordersRows && ordinary.isValid() && m_realRng.chance(kEmptyOptionalPercent)) {
            ++m_real.emptyOptional;
            return c.text ? QVariant(QStringLiteral("")) : QVariant();
        }
        // Past this point only long texts are replaced; the other roles keep the ordinary value.
        if (c.role != Role::LongText || !ordinary.isValid())
            return ordinary;
        const bool links = m_realRng.chance(50);
        const QString text = m_realText.paragraphs(m_realRng.between(3, 20),
                                                   c.length > 0 ? c.length : kRealLongTextLength, links);
        ++m_real.paragraphTexts;
        // Looks at the finished text instead of the request, so the count covers texts that really
        // contain a link after being fitted to the column.
        if (text.contains(QStringLiteral("https://")))
            ++m_real.linkedTexts;
        return text;
    }

    // What the spread puts in place of the ordinary value of a column of the basic record.
    QVariant spreadValue(const Column &c, const Person &p, const QVariant &ordinary) const
    {
        switch (c.role) {
        case Role::Kind:
            return p.spread == SpreadFate::Kind2 ? QVariant(2) : p.spread == SpreadFate::Kind3 ? QVariant(3) : ordinary;
        case Role::Education: {
            const char *caption = p.spread == SpreadFate::College     ? "大学专科毕业"
                                  : p.spread == SpreadFate::Secondary ? "中等专科毕业"
                                                                      : nullptr;
            if (!caption || c.codeTable.isEmpty())
                return ordinary;
            // Looks the code up by its exact caption in the pool cached by loadTables(). A code
            // table without that caption leaves the ordinary education code in place, so no
            // invalid code is written.
            const QString code = m_pools.value(c.codeTable.toUpper()).byCaption.value(QString::fromUtf8(caption));
            return code.isEmpty() ? ordinary : QVariant(code);
        }
        case Role::Birth:
            return p.spread == SpreadFate::NoBirthYear   ? QVariant()
                   : p.spread == SpreadFate::NoBirthText ? QVariant(QStringLiteral(""))
                                                         : ordinary;
        default: return ordinary;
        }
    }

    // Makes the facts of the candidate at 1-based position order; the planned lists are 0-based,
    // hence the order - 1. The draws follow a fixed sequence on the ordinary stream, so inserting
    // or moving one changes all later candidates of the same seed.
    Person makePerson(int order, QSet<QString> &ids)
    {
        Person p;
        p.spread = m_spreadFates[order - 1];
        p.real = m_realFates[order - 1];
        // Draws again on a repeat, as the id names both the record and the photo file.
        do {
            p.id = candidateId(m_rng);
        } while (ids.contains(p.id));
        ids.insert(p.id);
        p.order = m_orders[order - 1];
        p.unit = m_rng.pick(m_staffedUnits);
        // value_or() looks at whether an override exists, not at what it holds, so a planned Null
        // is kept and does not fall back to the unit's code.
        p.unitCode = m_unitOverrides[order - 1].value_or(QVariant(p.unit->code));
        p.female = m_rng.chance(35);
        p.name = m_text.personName(p.female);
        // Starts on the first of the month so that the number of days is known before a day is
        // drawn; adding at most that number less one stays within the month.
        p.birth = QDate(m_rng.between(1955, 1990), m_rng.between(1, 12), 1);
        p.birth = p.birth.addDays(m_rng.between(0, p.birth.daysInMonth() - 1));
        // The identity number starts with the six-digit region of registration.
        p.region = m_regionTable.isEmpty() ? QString() : codeFor(m_regionTable);
        static const QRegularExpression sixDigits(QStringLiteral("^[0-9]{6}$"));
        // Covers a missing region table and a picked code of another shape, both of which would
        // spoil the identity number.
        if (!sixDigits.match(p.region).hasMatch())
            p.region = QString::number(m_rng.between(110000, 659999));

        // Study from eighteen on, one degree after another; work from the month after graduation.
        const int studies = m_rng.between(1, 3);
        // Study begins on 1 September of the year the person turns 18 or 19.
        QDate start(p.birth.year() + 18 + m_rng.between(0, 1), 9, 1);
        const QString subject = m_text.subject();
        for (int g = 0; g < studies; ++g) {
            Study s;
            s.grade = g;
            s.start = start;
            // Four years for the first degree and three for the later ones, ending in July: a
            // start in September 1998 ends on 2002-07-01, and with no pause the next course runs
            // from September 2002 to July 2005.
            s.end = QDate(start.year() + (g == 0 ? 4 : 3), 7, 1);
            s.school = m_text.school();
            s.subject = m_rng.chance(70) ? subject : m_text.subject();
            p.studies << s;
            start = QDate(s.end.year() + m_rng.between(0, 2), 9, 1);
        }
        p.workStart = p.studies.last().end.addMonths(1);

        const int span = monthsBetween(p.workStart, lastMonth());
        // At most one job per full year of the career and no more than the drawn limit of 1 to 4.
        // The lower bound of 1 also covers a career shorter than a year or one starting after the
        // last month, so jobs is never empty.
        const int jobs = std::clamp(span / 12, 1, m_rng.between(1, 4));
        QList<int> lengths;
        int weightSum = 0;
        for (int j = 0; j < jobs; ++j) {
            lengths << m_rng.between(1, 100);
            weightSum += lengths.last();
        }
        // Each job is granted twelve months and the rest is shared by weight. For a span of 100
        // months and three jobs, 64 are spare; weights of 50, 30 and 20 give the first job 12 + 32
        // = 44 months and the second 12 + 19 = 31, and the last takes what remains.
        const int spare = span - 12 * jobs;
        QDate jobStart = p.workStart;
        for (int j = 0; j < jobs; ++j) {
            Job job;
            job.start = jobStart;
            // The last job is at the person's own unit, so the work history agrees with the unit
            // name in the basic record.
            job.employer = j == jobs - 1 ? p.unit->name : m_text.organisation();
            job.post = m_text.post();
            job.title = m_jobTitleTable.isEmpty() ? QString() : codeFor(m_jobTitleTable);
            // The end is the first day of the job's last month: 44 months from 2010-08-01 end on
            // 2014-03-01, and the next job starts on 2014-04-01. The last job gets no end, meaning
            // it still runs.
            if (j < jobs - 1) {
                const int months = 12 + std::max(0, spare) * lengths[j] / weightSum;
                job.end = jobStart.addMonths(months - 1);
                jobStart = jobStart.addMonths(months);
            }
            p.jobs << job;
        }
        p.title = p.jobs.last().title;
        return p;
    }

    QString codeFor(const QString &table) { return m_rng.pick(pool(table).codes); }

    // The code table of the first column with the role; empty when none has one.
    QString codeTableOf(Role role) const
    {
        // Searches the plans in write order, so a column of the basic record comes before the
        // other sets.
        for (const auto &plan : m_sets) {
            for (const Column &c : plan->columns) {
                if (c.role == role && !c.codeTable.isEmpty())
                    return c.codeTable;
            }
        }
        return QString();
    }

    QString codeByCaption(const QString &table, const QString &caption)
    {
        const CodePool &p = pool(table);
        const QString code = p.byCaption.value(caption);
        // A caption the table lacks falls back to a random valid code, which costs one extra draw
        // from the ordinary stream.
        return code.isEmpty() ? m_rng.pick(p.codes) : code;
    }

    QDate careerMonth(const Person &p)
    {
        // A career that starts after the last month has a negative span; clamping it to 0 yields
        // the start month itself.
        return p.workStart.addMonths(m_rng.between(0, std::max(0, monthsBetween(p.workStart, lastMonth()))));
    }

    QString text(const QString &value, const Column &c) const { return c.length > 0 ? value.left(c.length) : value; }

    // Gives the ordinary value of one column for one row. Values shared between columns come from
    // the person or the row, others are drawn on the spot, so the order in which columns are
    // visited is part of the result. Free texts are cut to the column's length or made to fit it.
    QVariant valueOf(const Column &c, const Person &p, const RowContext &row)
    {
        static const char *const degreeCaptions[] = {"学士", "硕士", "博士"};
        static const char *const educationCaptions[] = {"大学本科毕业", "硕士研究生毕业", "博士研究生毕业"};
        // A row index beyond the person's studies or jobs reuses the last one. Both lists hold at
        // least one entry, so the index cannot become negative.
        const Study &study = p.studies[std::min(row.index, int(p.studies.size()) - 1)];
        const Job &job = p.jobs[std::min(row.index, int(p.jobs.size()) - 1)];
        const int year = row.point.year();
        switch (c.role) {
        case Role::Null: return QVariant();
        case Role::Id: return p.id;
        // Provisional: writeSet() numbers the rows again after sorting them.
        case Role::RecordNo: return row.index + 1;
        case Role::Order: return p.order;
        case Role::UnitCode: return p.unitCode;
        case Role::UnitName: return text(p.unit->name, c);
        case Role::Kind: return 1; // recommended by a unit: the kind whose recommendation page is B01
        case Role::Name: return text(p.name, c);
        case Role::Sex:
            return c.codeTable.isEmpty()
                       ? QVariant()
                       : codeByCaption(c.codeTable, p.female ? QStringLiteral("女") : QStringLiteral("男"));
        case Role::Birth: return isoDate(p.birth);
        case Role::Region:
            // A column that shares the table remembered in m_regionTable gets the region used in
            // the identity number. If no region column has a table, both names are empty and
            // compare equal, so the person's region is still written. Title and job title below
            // work alike.
            return c.codeTable.compare(m_regionTable, Qt::CaseInsensitive) == 0 ? QVariant(p.region)
                   : c.codeTable.isEmpty()                                      ? QVariant()
                                                                                : QVariant(codeFor(c.codeTable));
        case Role::IdCard: return text(identityNumber(p.region, p.birth, p.female, m_rng), c);
        case Role::Education:
        case Role::Degree:
        case Role::StudyDegree: {
            if (c.codeTable.isEmpty())
                return QVariant();
            // A row of the study history shows the degree of that course, while the basic record
            // shows the highest one, which is the last.
            const int grade = c.role == Role::StudyDegree ? study.grade : p.studies.last().grade;
            const char *caption = c.role == Role::Education ? educationCaptions[grade] : degreeCaptions[grade];
            return codeByCaption(c.codeTable, QString::fromUtf8(caption));
        }
        case Role::Title:
            return c.codeTable.compare(m_jobTitleTable, Qt::CaseInsensitive) == 0 ? QVariant(p.title)
                   : c.codeTable.isEmpty()                                        ? QVariant()
                                                                                  : QVariant(codeFor(c.codeTable));
        case Role::JobTitle:
            return c.codeTable.compare(m_jobTitleTable, Qt::CaseInsensitive) == 0 ? QVariant(job.title)
                   : c.codeTable.isEmpty()                                        ? QVariant()
                                                                                  : QVariant(codeFor(c.codeTable));
        case Role::School: return text(p.studies.last().school, c);
        case Role::Subject: return text(p.studies.last().subject, c);
        case Role::Graduation: return isoDate(p.studies.last().end);
        case Role::WorkStart: return isoDate(p.workStart);
        case Role::DistinctionYear: {
            // Distinctions start three years into the career: work from 2005 allows 2008 at the
            // earliest. About a third of the candidates with enough years get one per column, the
            // rest Null.
            const int first = p.workStart.year() + 3;
            if (first > DossierGenerator::LastYear || !m_rng.chance(35))
                return QVariant();
            return QString::number(m_rng.between(first, DossierGenerator::LastYear));
        }
        case Role::StudySchool: return text(study.school, c);
        case Role::StudySubject: return text(study.subject, c);
        case Role::Employer: return text(job.employer, c);
        case Role::JobPost: return text(job.post, c);
        case Role::Address: return text(m_text.address(), c);
        case Role::Postal: return text(m_text.postalCode(), c);
        case Role::Phone: return text(m_text.phone(), c);
        case Role::Mobile: return text(m_text.mobile(), c);
        case Role::Email: return text(m_text.email(), c);
        case Role::Organisation: return text(m_text.organisation(), c);
        case Role::Society: return text(m_text.society(), c);
        case Role::PartTimePost: return text(m_text.partTimePost(), c);
        case Role::Place: return text(m_text.place(), c);
        case Role::Award: return text(m_text.award(), c);
        case Role::Grade: return text(m_text.grade(), c);
        case Role::Rank: return text(m_text.rank(), c);
        case Role::Certificate: return text(m_text.certificate(year), c);
        case Role::Period: return text(m_text.protectionPeriod(), c);
        case Role::Names: return m_text.personNames(c.length > 0 ? c.length : 40);
        case Role::Conference: return m_text.conference(year, c.length > 0 ? c.length : 60);
        case Role::Journal: return m_text.journal(year, c.length > 0 ? c.length : 60);
        case Role::TitleText: return m_text.title(c.length > 0 ? c.length : 60);
        case Role::LongText: return longText(c.length > 0 ? c.length : kLongTextLength);
        case Role::Code: return codeFor(c.codeTable);
        // Row points fall on the first of a month, so adding up to the month's length less one
        // stays inside it.
        case Role::DayDate: return isoDate(row.point.addDays(m_rng.between(0, row.point.daysInMonth() - 1)));
        case Role::MonthStart: return isoDate(row.start);
        case Role::MonthEnd: return isoDate(row.end);
        case Role::MonthPoint: return isoDate(row.point);
        case Role::Year: return text(QString::number(year), c);
        case Role::Count: return m_rng.between(0, 30);
        case Role::Sentences:
            // A length of 60 asks for 20 to 60 characters; without a length the column gets a
            // short title instead.
            return c.length > 0 ? m_text.sentences(m_rng.between(std::max(1, c.length / 3), c.length))
                                : m_text.title(20);
        }
        return QVariant();
    }

    // Long texts fill half to all of their room; one in ten fills it exactly.
    QString longText(int length)
    {
        if (m_rng.chance(10))
            return m_text.sentences(length);
        // A room of 400 gives 200 to 400 characters. The lower bound of 1 matters for a length of
        // 1, whose half is 0.
        return m_text.sentences(m_rng.between(std::max(1, length / 2), length));
    }

    RowContext rowContext(const SetPlan &plan, const Person &p, int index)
    {
        RowContext row;
        row.index = index;
        // Drawn for every row, also where Study and Work replace it below, so the kind of period
        // does not decide whether this draw is made.
        row.point = careerMonth(p);
        switch (plan.periods) {
        case Periods::Study:
            row.start = p.studies[std::min(index, int(p.studies.size()) - 1)].start;
            row.end = p.studies[std::min(index, int(p.studies.size()) - 1)].end;
            row.point = row.start;
            break;
        case Periods::Work:
            row.start = p.jobs[std::min(index, int(p.jobs.size()) - 1)].start;
            row.end = p.jobs[std::min(index, int(p.jobs.size()) - 1)].end;
            row.point = row.start;
            break;
        case Periods::Ongoing:
            row.start = row.point;
            // Four in ten stay open and are written with a Null end. The others last one to eight
            // years, cut off at the last month.
            if (!m_rng.chance(40))
                row.end = std::min(row.start.addMonths(m_rng.between(12, 96)), lastMonth());
            break;
        case Periods::Spell:
            row.start = row.point;
            row.end = std::min(row.start.addMonths(m_rng.between(0, 24)), lastMonth());
            break;
        }
        return row;
    }

    int rowCount(const SetPlan &plan, const Person &p)
    {
        if (!plan.several)
            return 1;
        // A limited set is filled up to its limit now and then, mostly it holds one or two rows.
        int n = plan.limit <= 0    ? m_rng.between(1, kUnlimitedRows)
                : m_rng.chance(50) ? m_rng.between(1, plan.limit)
                                   : m_rng.between(1, std::min(2, plan.limit));
        // Rows of these sets mirror the person's lists one to one, so the random count is
        // replaced, though its draws have been made. With a limit of 2, a person with three
        // courses gets rows for the first two.
        if (plan.periods == Periods::Study)
            n = int(p.studies.size());
        else if (plan.periods == Periods::Work)
            n = int(p.jobs.size());
        return plan.limit > 0 ? std::min(n, plan.limit) : n;
    }

    // Writes the person's rows of one set and returns how many. All rows are built before the
    // first is inserted, because the record numbers depend on their sorted order.
    int writeSet(SetPlan &plan, const Person &p)
    {
        const int n = rowCount(plan, p);
        const bool basicRecord = &plan == m_sets.front().get();
        QList<QVariantList> rows;
        for (int i = 0; i < n; ++i) {
            const RowContext ctx = rowContext(plan, p, i);
            QVariantList values;
            for (qsizetype k = 0; k < plan.columns.size(); ++k) {
                const Column &c = plan.columns[k];
                // The value passes through up to three stages, and the spread comes before the
                // real texts, so a birth date already set to Null is not emptied and counted a
                // second time.
                QVariant value = valueOf(c, p, ctx);
                if (basicRecord)
                    value = spreadValue(c, p, value);
                if (m_options.awkward.realTexts)
                    value = realValue(c, p, value, k == plan.orderIndex);
                values << value;
            }
            rows << values;
        }
        // Record numbers follow the set's order field, as the editor lists them.
        if (plan.orderIndex >= 0 && plan.orderIndex != plan.recordIndex) {
            const int k = plan.orderIndex;
            std::stable_sort(rows.begin(), rows.end(), [k](const QVariantList &a, const QVariantList &b) {
                // Rows without a value go last. The others compare as text, which puts ISO dates
                // in time order, and the stable sort leaves equal rows in the order they were
                // made.
                if (a[k].isValid() != b[k].isValid())
                    return a[k].isValid();
                return a[k].toString() < b[k].toString();
            });
        }
        for (int i = 0; i < n; ++i) {
            // Numbers run from 1 without gaps in the final order and overwrite the provisional
            // ones from valueOf().
            if (plan.recordIndex >= 0)
                rows[i][plan.recordIndex] = i + 1;
            for (int v = 0; v < rows[i].size(); ++v)
                plan.insert->bindValue(v, rows[i][v]);
            if (!plan.insert->exec())
                throw db::DbError(QStringLiteral("%1: %2").arg(plan.table, db::errorText(plan.insert->lastError())));
        }
        return n;
    }

    void writePhoto(const Person &p, PhotoFate fate, GenerateReport &report)
    {
        // An id becomes part of a path only in its well-formed shape.
        if (!platform::isCandidateId(p.id))
            throw db::DbError(QStringLiteral("malformed candidate id %1").arg(p.id));
        // Drawn for every candidate, so that the photos do not move the ordinary stream.
        Rng photoRng(m_rng.next());
        QByteArray bytes;
        switch (fate) {
        case PhotoFate::Normal: bytes = PortraitPhoto::jpeg(photoRng); break;
        case PhotoFate::Missing: ++report.missingPhotos; return;
        case PhotoFate::Large:
            bytes = PortraitPhoto::largeJpeg(photoRng);
            // A large photo serves its purpose only above MaxPhotoBytes, so a smaller one ends the
            // run. An empty result is let through here to get the clearer message about encoding
            // below.
            if (!bytes.isEmpty() && bytes.size() <= DossierGenerator::MaxPhotoBytes)
                throw db::DbError(QStringLiteral("a large photo came out at only %1 bytes").arg(bytes.size()));
            ++report.largePhotos;
            break;
        case PhotoFate::Png:
            bytes = PortraitPhoto::png(photoRng);
            ++report.nonJpegPhotos;
            break;
        case PhotoFate::NotPicture:
            // What a failed download leaves behind under a photo's name.
            bytes = QByteArrayLiteral("<html><head><title>404 Not Found</title></head>"
                                      "<body><h1>404 Not Found</h1></body></html>\n");
            ++report.nonJpegPhotos;
            break;
        }
        if (bytes.isEmpty())
            throw db::DbError(QStringLiteral("cannot encode a photo (are the Qt image plugins installed?)"));
        // The extension stays .jpg for PNG data and for the error page too, so only the content
        // tells them apart.
        const QString path = QDir(m_photoDir).filePath(p.id + QStringLiteral(".jpg"));
        QFile f(path);
        // NewOnly makes opening fail when the file exists. A photo that was there before is thus
        // not overwritten, nor does it enter the list of files removed after a failure.
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            throw db::DbError(QStringLiteral("cannot write %1: %2").arg(path, f.errorString()));
        // Listed before writing, so that a file cut short by a full disk is cleaned up as well.
        m_photos << path;
        // Flushing forces buffered data out, so an error that write() alone would not show is
        // still noticed here.
        if (f.write(bytes) != bytes.size() || !f.flush())
            throw db::DbError(QStringLiteral("cannot write %1: %2").arg(path, f.errorString()));
        ++report.photos;
    }

    const GenerateOptions &m_options;
    QSqlDatabase m_db;
    QString m_photoDir;
    Rng m_rng;
    TextMaker m_text;
    std::vector<std::unique_ptr<Unit>> m_units;
    QList<const Unit *> m_staffedUnits;
    // By candidate position: what the awkward options make.
    std::vector<std::optional<QVariant>> m_unitOverrides;
    QList<QVariant> m_orders;
    QList<PhotoFate> m_photoFates;
    QList<SpreadFate> m_spreadFates;
    QList<RealFate> m_realFates;
    // The real texts draw from a stream of their own, only when asked for.
    Rng m_realRng;
    TextMaker m_realText;
    struct {
        int latinNames = 0, longUnits = 0, paragraphTexts = 0, linkedTexts = 0, emptyOptional = 0;
    } m_real;
    // By upper-case table name; filled by pool().
    QHash<QString, CodePool> m_pools;
    QStringList m_photos;
    QString m_jobTitleTable; // the professional titles of the work history
    QString m_regionTable;   // the regions of registration
    // Plans in metadata order, the basic record first; a plan owns its prepared statement.
    std::vector<std::unique_ptr<SetPlan>> m_sets;
};

} // namespace

// Makes a new program folder from the options and returns a report. Bad options and caught
// exceptions come back as report.error with ok left false, so callers have to test ok before using
// the counts, which may be partial after a failure.
GenerateReport DossierGenerator::run(const GenerateOptions &options)
{
    GenerateReport report;
    QElapsedTimer timer;
    timer.start();
    if (options.outDir.isEmpty()) {
        report.error = QStringLiteral("no output folder given");
        return report;
    }
    if (options.count < 0 || options.count > MaxCandidates) {
        report.error = QStringLiteral("the candidate count must lie between 0 and %1").arg(MaxCandidates);
        return report;
    }
    const QDir out(options.outDir);
    const QString target = out.filePath(kDatabaseName);
    const QFileInfo targetInfo(target);
    // exists() follows a link and is false for one whose target is gone, so the link itself is
    // tested as well.
    if (targetInfo.exists() || targetInfo.isSymLink()) {
        report.error = QStringLiteral("%1 already holds %2; gendb never writes into an existing program folder")
                           .arg(QDir::toNativeSeparators(options.outDir), kDatabaseName);
        return report;
    }
    if (!QFileInfo(options.templatePath).isFile()) {
        report.error = QStringLiteral("no database template at %1").arg(options.templatePath);
        return report;
    }
    // Creates the output folder along with the photo folder inside it, and succeeds when both are
    // already there.
    if (!QDir().mkpath(out.filePath(kPhotoFolder))) {
        report.error = QStringLiteral("cannot make %1").arg(out.filePath(kPhotoFolder));
        return report;
    }

    // The working copy sits beside its final place, so the later rename stays within one
    // directory. A leftover from an interrupted run is removed first because QFile::copy does not
    // overwrite.
    const QString temp = target + QStringLiteral(".generating");
    QFile::remove(temp);
    if (!QFile::copy(options.templatePath, temp)) {
        report.error = QStringLiteral("cannot copy the template to %1").arg(temp);
        return report;
    }
    // The copy takes over the template's permissions; a read-only template would otherwise give a
    // database that cannot be written.
    QFile(temp).setPermissions(QFile(temp).permissions() | QFile::ReadOwner | QFile::WriteOwner);

    // Connection names are shared across the process, so a fresh identifier lets several runs
    // follow one another or overlap without taking each other's connection.
    const QString connection = QStringLiteral("gendb-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QStringList photos;
    bool committed = false;
    {
        QString error;
        if (!db::openDatabase(temp, connection, &error)) {
            report.error = error;
            QFile::remove(temp);
            return report;
        }
        QSqlDatabase database = QSqlDatabase::database(connection);
        try {
            // Nothing else reads the file while it is made, and a crash leaves only a file to remove.
            db::exec(database, QStringLiteral("PRAGMA synchronous=OFF"));
            db::query(database, QStringLiteral("PRAGMA journal_mode=MEMORY"));
            // A page cache that holds the whole database of a large run saves most reads and writes.
            db::exec(database, QStringLiteral("PRAGMA cache_size=-524288"));
            // Declared before the generation, so it is destroyed after it: the prepared statements
            // are gone by the time an uncommitted transaction ends.
            db::Transaction transaction(database);
            Generation generation(options, database, out.filePath(kPhotoFolder));
            try {
                generation.run(report);
            } catch (...) {
                // The generation object is gone once the exception leaves this block, so its list
                // of files is copied out before passing the exception on.
                photos = generation.writtenPhotos();
                throw;
            }
            photos = generation.writtenPhotos();
            transaction.commit();
            // Set only after the commit has returned, so an exception from the commit itself still
            // leads to the cleanup below.
            committed = true;
        } catch (const std::exception &e) {
            // A DbError carries its message as a QString; other exceptions only offer what(), read
            // in the local encoding.
            const auto *dbError = dynamic_cast<const db::DbError *>(&e);
            report.error = dbError ? dbError->message() : QString::fromLocal8Bit(e.what());
        }
        database.close();
    }
    // Qt wants no QSqlDatabase or query of a connection alive when it is removed, which is why the
    // work above sits in a block of its own.
    QSqlDatabase::removeDatabase(connection);

    // The finished database goes in place under its own name; nothing replaces a
    // database that appeared meanwhile.
    if (committed && !QFile::rename(temp, target)) {
        committed = false;
        report.error = QStringLiteral("cannot move %1 to %2").arg(temp, target);
    }
    // Removes the working copy and the photos of this run; the folders it made stay behind.
    if (!committed) {
        QFile::remove(temp);
        for (const QString &photo : photos)
            QFile::remove(photo);
        return report;
    }
    report.ok = true;
    report.elapsedMs = timer.elapsed();
    return report;
}

} // namespace gendb
