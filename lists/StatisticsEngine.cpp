/*
 * Turns each statistics cell into an SQL condition and uses that condition both for counting and
 * for listing the candidates behind the number. count() collects the conditions of the three tabs,
 * countAll() evaluates them in one SELECT, and the results are read back by position, so
 * collecting and reading must follow the same order. drillDown() takes a single cell's condition,
 * joins the unit scope to it and wraps it in the candidate list query. Bound values travel beside
 * their text throughout and must stay in the order of its question marks.
 */
#include "lists/StatisticsEngine.h"

#include "core/common/PublicFunction.h"
#include "core/common/cError.h"
#include "core/output/PersonSelectionList.h"
#include "core/shell/AppState.h"
#include "platform/Db.h"
#include "platform/FailureBox.h"

namespace quendal {

namespace {

// The calendar year of the birth date, Null when the date does not start with one, so
// that an empty or broken date falls into no age band.
const QString kBirthYear =
    QStringLiteral("(CASE WHEN A01.A0104 GLOB '[0-9][0-9][0-9][0-9]*' THEN CAST(substr(A01.A0104, 1, 4) AS INTEGER) END)");

QString twoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// The column name goes into the text unbound, so it has to be a column of A01 written in the code,
// not user input.
QString notBlank(const char *column)
{
    return QStringLiteral("(A01.%1 IS NOT NULL AND A01.%1 <> '')").arg(QLatin1String(column));
}

// The statistics year is the one bound value. With 2024, a birth year of 1985 gives 39 and meets
// "< 40", while 1984 gives 40 and belongs to the next band. A Null birth year makes the comparison
// Null, which neither a CASE nor a WHERE takes as true.
SqlCondition ageBand(int statYear, const QString &compare)
{
    return {QStringLiteral("(? - %1 %2)").arg(kBirthYear, compare), {statYear}};
}

// Cells 5 to 8 cover every whole age without overlap, so a candidate with a readable birth year
// falls into exactly one of them.
SqlCondition overviewCondition(int cell, int statYear)
{
    switch (cell) {
    case 0: return {QStringLiteral("1 = 1"), {}};
    case 1: return {notBlank("A0127"), {}};
    case 2: return {notBlank("A0128"), {}};
    case 3: return {notBlank("A0130"), {}};
    case 4: return {notBlank("A0129"), {}};
    case 5: return ageBand(statYear, QStringLiteral("< 40"));
    case 6: return ageBand(statYear, QStringLiteral("BETWEEN 40 AND 49"));
    case 7: return ageBand(statYear, QStringLiteral("BETWEEN 50 AND 60"));
    case 8: return ageBand(statYear, QStringLiteral("> 60"));
    case 9: return {QStringLiteral("A01.A0105 IN ('01', '02')"), {}};
    // A Null sex code meets neither this condition nor the next, so cells 10 and 11 can add up to
    // less than cell 0.
    case 10: return {QStringLiteral("A01.A0102 = '1'"), {}};
    // Every sex code but '1' counts here (its list shows '2' only).
    case 11: return {QStringLiteral("A01.A0102 <> '1'"), {}};
    // The bounds of cells 12 to 15 are strict: '411' counts here and '399' in cell 13, but a code
    // of exactly '400', '300', '200' or '100' counts in none of them.
    case 12: return {QStringLiteral("A01.A0106 > '400'"), {}};
    case 13: return {QStringLiteral("(A01.A0106 > '300' AND A01.A0106 < '400')"), {}};
    case 14: return {QStringLiteral("(A01.A0106 > '200' AND A01.A0106 < '300')"), {}};
    case 15: return {QStringLiteral("(A01.A0106 > '100' AND A01.A0106 < '200')"), {}};
    }
    throw RunError(ErrSubscript);
}

// Gives '01', '02' and so on to '12', quoted for an IN list; these are the codes that subject
// cells 1 to 12 compare with.
QString subjectCodes()
{
    QStringList codes;
    for (int i = 1; i <= 12; ++i)
        codes << u'\'' + twoDigits(i) + u'\'';
    return codes.join(QStringLiteral(", "));
}

// The cell's text comes first, and so do its values. It is not bracketed here, so a condition
// containing OR must bring its own brackets, or AND would bind to its last part only.
SqlCondition joined(const SqlCondition &cell, const SqlCondition &unit)
{
    if (unit.sql.isEmpty())
        return cell;
    return {cell.sql + QStringLiteral(" AND (") + unit.sql + u')', cell.values + unit.values};
}

// One pass over A01: a sum per condition, each condition's values in the order of the text.
QVector<int> countAll(const QSqlDatabase &db, const QList<SqlCondition> &cells, const SqlCondition &where)
{
    QString sql = QStringLiteral("SELECT ");
    QVariantList values;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (i > 0)
            sql += QStringLiteral(", ");
        // A sum over no rows is Null, which coalesce turns into 0 when the unit has no candidates.
        sql += QStringLiteral("coalesce(sum(CASE WHEN %1 THEN 1 ELSE 0 END), 0)").arg(cells[i].sql);
        values += cells[i].values;
    }
    sql += QStringLiteral(" FROM A01");
    if (!where.sql.isEmpty()) {
        // The WHERE text follows the whole SELECT list, so its values are appended after those of
        // all the cells.
        sql += QStringLiteral(" WHERE ") + where.sql;
        values += where.values;
    }
    const platform::db::RowSet rs = platform::db::query(db, sql, values);
    QVector<int> counts(cells.size(), 0);
    if (rs.recordCount() > 0)
        for (qsizetype i = 0; i < cells.size(); ++i)
            counts[i] = rs.at(0, int(i)).toInt();
    return counts;
}

} // namespace

const char *const StatisticsEngine::kUnitCategoryLabels[kUnitCategoryCells] = {
    "Label3", "Label2", "Label1", "Label4", "Label5", "Label6", "Label7"};

int StatisticsEngine::cellCount(Tab tab)
{
    switch (tab) {
    case Tab::Overview: return kOverviewCells;
    case Tab::Sector: return kSectorCells;
    case Tab::Subject: return kSubjectCells;
    }
    // A value outside the enumeration has no cells, so every cell index then fails the range
    // checks.
    return 0;
}

int StatisticsEngine::totalCell(Tab tab)
{
    switch (tab) {
    case Tab::Overview: return 0;
    case Tab::Sector: return 14;
    case Tab::Subject: return 0;
    }
    return 0;
}

// The reference points into this Counts object and must not outlive it.
const QVector<int> &StatisticsEngine::Counts::tab(Tab t) const
{
    switch (t) {
    case Tab::Overview: return overview;
    case Tab::Sector: return sector;
    case Tab::Subject: break;
    }
    return subject;
}

StatisticsEngine::StatisticsEngine(QSqlDatabase db, SqlCondition unit, int statYear)
    : m_db(std::move(db)), m_unit(std::move(unit)), m_statYear(statYear)
{
}

SqlCondition StatisticsEngine::unitScope(const QString &levelCode, int listType)
{
    // Trimmed and upper-cased before any comparison. An empty result carries no SQL, which
    // joined() and countAll() take as the whole database.
    const QString code = trimSpaces(levelCode).toUpper();
    if (code.isEmpty())
        return {};
    const QString column = QStringLiteral("A01.A0115A");
    switch (listType) {
    case BrowseListType::UnitOnly:
        // A code longer than a unit code names no unit: compared as it stands, it meets nobody.
        return unitMemberCondition(code.size() > kUnitCodeLength ? code : unitCodeOf(code), column);
    case BrowseListType::WithSubordinates: return unitTreeCondition(code, column);
    default: return {};
    }
}

SqlCondition StatisticsEngine::cellCondition(Tab tab, int cell, int statYear)
{
    if (cell < 0 || cell >= cellCount(tab))
        throw RunError(ErrSubscript);
    switch (tab) {
    case Tab::Overview: return overviewCondition(cell, statYear);
    case Tab::Sector:
        if (cell == 14)
            break;
        // Cell 0 stands for code '01' and cell 13 for '14'. Any other code, or Null, counts in no
        // sector, so the sector total can be below the number of candidates.
        return {QStringLiteral("A01.A0122 = '%1'").arg(twoDigits(cell + 1)), {}};
    case Tab::Subject:
        if (cell == 0)
            break;
        // Takes whatever cells 1 to 12 leave over. Null needs its own test because Null NOT IN
        // (...) is Null, not true; with it, cells 1 to 13 take each candidate exactly once.
        if (cell == 13)
            return {QStringLiteral("(A01.A0110 IS NULL OR substr(A01.A0110, 1, 2) NOT IN (%1))").arg(subjectCodes()),
                    {}};
        return {QStringLiteral("substr(A01.A0110, 1, 2) = '%1'").arg(twoDigits(cell)), {}};
    }
    // The sums have no condition of their own.
    throw RunError(ErrSubscript);
}

StatisticsEngine::Counts StatisticsEngine::count() const
{
    Counts counts;
    QList<SqlCondition> cells;
    for (int i = 0; i < kOverviewCells; ++i)
        cells << cellCondition(Tab::Overview, i, m_statYear);
    for (int i = 0; i < 14; ++i)
        cells << cellCondition(Tab::Sector, i, m_statYear);
    for (int i = 1; i <= 13; ++i)
        cells << cellCondition(Tab::Subject, i, m_statYear);
    try {
        // The result holds 43 numbers: 0 to 15 overview, 16 to 29 sector, 30 to 42 subject. The
        // two sums are not queried but added up while reading.
        const QVector<int> all = countAll(m_db, cells, m_unit);
        int at = 0;
        for (int i = 0; i < kOverviewCells; ++i)
            counts.overview[i] = all[at++];
        for (int i = 0; i < 14; ++i) {
            counts.sector[i] = all[at++];
            counts.sector[14] += counts.sector[i];
        }
        for (int i = 1; i <= 13; ++i) {
            counts.subject[i] = all[at++];
            counts.subject[0] += counts.subject[i];
        }
    } catch (const std::exception &e) {
        // A new object, so that no partly filled counts or sums leave with the error text.
        Counts failed;
        failed.error = platform::failureReason(e);
        return failed;
    }
    return counts;
}

std::optional<ReQuery> StatisticsEngine::drillDown(Tab tab, int cell) const
{
    if (cell < 0 || cell >= cellCount(tab))
        throw RunError(ErrSubscript);
    // Tested before cellCondition(), which would throw for the sector and subject totals. Overview
    // cell 0 does have a condition, yet as a total it is refused as well.
    if (cell == totalCell(tab))
        return std::nullopt;
    SqlCondition condition = cellCondition(tab, cell, m_statYear);
    if (tab == Tab::Overview && cell == 11)
        condition = {QStringLiteral("A01.A0102 = '2'"), {}};
    return candidateList(joined(condition, m_unit));
}

ReQuery StatisticsEngine::candidateList(const SqlCondition &filter)
{
    // The selection list's columns and joins; its ordering is the caller's.
    static const AppState plain;
    QString sql = PersonSelectionList::personListSql(plain, filter);
    // Cuts the ordering off at its last occurrence, so the query text must end in an ORDER BY
    // clause spelled this way. The values returned are the filter's alone, so the rest of the text
    // may hold no placeholders.
    sql.truncate(sql.lastIndexOf(QStringLiteral(" ORDER BY ")));
    return {sql, filter.values};
}

// Cells 0 to 2 test A0123 and cells 3 to 6 test A0125. A candidate can count once in each group,
// so the seven numbers do not add up to a head count.
SqlCondition StatisticsEngine::unitCategoryCondition(int cell)
{
    switch (cell) {
    case 0: return {QStringLiteral("A01.A0123 = '1'"), {}};
    case 1: return {QStringLiteral("A01.A0123 = '4'"), {}};
    case 2: return {QStringLiteral("A01.A0123 = '5'"), {}};
    case 3: return {QStringLiteral("A01.A0125 = '01'"), {}};
    case 4: return {QStringLiteral("A01.A0125 = '02'"), {}};
    case 5: return {QStringLiteral("A01.A0125 = '03'"), {}};
    case 6: return {QStringLiteral("A01.A0125 = '04'"), {}};
    }
    throw RunError(ErrSubscript);
}

QVector<int> StatisticsEngine::countUnitCategories(const QSqlDatabase &db)
{
    QList<SqlCondition> cells;
    for (int i = 0; i < kUnitCategoryCells; ++i)
        cells << unitCategoryCondition(i);
    return countAll(db, cells, {});
}

ReQuery StatisticsEngine::unitCategoryDrillDown(int cell)
{
    ReQuery q = candidateList(unitCategoryCondition(cell));
    // A second ORDER BY would be a syntax error; this one fits because candidateList() has removed
    // its own.
    q.sql += QStringLiteral(" ORDER BY A01.A0199");
    return q;
}

} // namespace quendal
