/*
 * Builds the SQL text that reads one candidate's record and runs none of it. Small helpers turn a
 * table and a column into a join alias, a caption column and a LEFT JOIN clause; a caption names
 * an alias that only the matching join defines, so the two are used in pairs. The bookmark list
 * and the set list are built on the first call and shared by later ones.
 */
#include "documents/ApplyDocQueries.h"

namespace quendal::ApplyDocQueries {

namespace {

struct CodedColumn {
    const char *table;
    const char *column;
};

// The code table of each coded A01 column, joined under "<table>_<column>".
constexpr CodedColumn DetailCodes[] = {
    {"GB2261", "A0102"}, {"GB3304", "A0103"},  {"GB2260", "A0114"}, {"GB4762", "A0105"}, {"GB4658", "A0106"},
    {"KDTB56", "A0107"}, {"KDL22", "A0110"},   {"GB12403", "A0113"}, {"GB8561", "A0112"}, {"KDTB34", "A0122"},
    {"ZB04", "A0123"},   {"KDTB33", "A0124"}, {"KDTB32", "A0125"},
};

// The column is part of the alias so that one code table can be joined for several columns of the
// same query. GB2261 with A0102 gives GB2261_A0102.
QString alias(const char *table, const char *column)
{
    return QStringLiteral("%1_%2").arg(QLatin1String(table), QLatin1String(column));
}

QString caption(const char *table, const char *column) { return alias(table, column) + QStringLiteral(".DmCpt"); }

// The left join keeps the owner's row when its code has no match. KDTB56, A02 and A0204 give "
// LEFT JOIN KDTB56 AS KDTB56_A0204 ON KDTB56_A0204.DmCod = A02.A0204"; the leading space lets
// joins be strung together straight after the table name.
QString join(const char *table, const QString &owner, const char *column)
{
    return QStringLiteral(" LEFT JOIN %1 AS %2 ON %2.DmCod = %3.%4")
        .arg(QLatin1String(table), alias(table, column), owner, QLatin1String(column));
}

// QString::arg replaces only a % followed by a number, so %Y and %m reach SQLite untouched.
// 2009-09-01 becomes 2009.09, and a Null or unreadable date becomes Null.
QString yearMonth(const QString &column) { return QStringLiteral("strftime('%Y.%m', %1)").arg(column); }

// A set of several rows: its columns, its own table's code joins and its order.
QString setSql(const QString &table, const QString &columns, const QString &joins, const QString &order)
{
    return QStringLiteral("SELECT %1 FROM %2%3 WHERE %2.A00 = ? ORDER BY %4").arg(columns, table, joins, order);
}

} // namespace

// 2001-09-01 and 2005-07-10 give 2001.09--2005.07; a Null, empty or blank end gives 2001.09--至  今.
// An end that holds other text but no valid date makes the whole result Null, as its strftime
// does.
QString period(const QString &start, const QString &end)
{
    // An end stored as empty text is as open as a Null one.
    return QStringLiteral("%1 || '--' || CASE WHEN NULLIF(TRIM(%2), '') IS NULL THEN '至  今' ELSE %3 END")
        .arg(yearMonth(start), end, yearMonth(end));
}

// Both joins are left joins, so a candidate without a B01 row still gets a name and work unit,
// with B0101 Null.
QString header()
{
    return QStringLiteral("SELECT A01.A0101, A01.A0115, KDTB38.DmCpt AS B0101 FROM A01"
                          " LEFT JOIN B01 ON B01.A00 = A01.A00 LEFT JOIN KDTB38 ON KDTB38.DmCod = B01.B0101"
                          " WHERE A01.A00 = ?");
}

QString details()
{
    QStringList columns;
    QString joins;
    // Caption and join come from the same entry, so they cannot drift apart. The caption is
    // renamed to the coded column's own name, which is also its bookmark name.
    for (const CodedColumn &c : DetailCodes) {
        columns << QStringLiteral("%1 AS %2").arg(caption(c.table, c.column), QLatin1String(c.column));
        joins += join(c.table, QStringLiteral("A01"), c.column);
    }
    // The day is the last part, with nothing after it: 1980-05-06 gives 1980年05月06.
    columns << QStringLiteral("strftime('%Y年%m月%d', A01.A0104) AS A0104")
            << yearMonth(QStringLiteral("A01.A0108")) + QStringLiteral(" AS A0108")
            << yearMonth(QStringLiteral("A01.A0116")) + QStringLiteral(" AS A0116");
    for (const char *plain : {"A0101", "A0140", "A0109", "A0115", "A0115A", "A0121", "A0117", "A0118", "A0119",
                              "A0120", "A0126", "A0127", "A0128", "A0129", "A0130", "A0136", "A0131"})
        columns << QStringLiteral("A01.") + QLatin1String(plain);
    return QStringLiteral("SELECT %1 FROM A01%2 WHERE A01.A00 = ?").arg(columns.join(QStringLiteral(", ")), joins);
}

// Each name here is also a result column of details(), so a new name needs a column there too. The
// reverse does not hold: A0115A, A0126, A0130 and A0136 are selected but not listed.
const QStringList &detailBookmarks()
{
    static const QStringList names = {
        "A0101", "A0102", "A0103", "A0104", "A0131", "A0105", "A0106", "A0107", "A0108", "A0140",
        "A0109", "A0110", "A0112", "A0113", "A0114", "A0115", "A0116", "A0117", "A0118", "A0119",
        "A0120", "A0121", "A0122", "A0123", "A0124", "A0125", "A0127", "A0128", "A0129",
    };
    return names;
}

// Sorting uses table-qualified columns because a bare A0201 would mean the formatted result of
// that name, and rows of the same month would lose their day order. A05 carries its raw dates out
// of the inner query as Since and Until for the same reason. Its RANK gives ties the same place:
// places 1, 2, 3, 4, 5, 5, 7 keep six rows.
const QList<SetQuery> &sets()
{
    static const QList<SetQuery> queries = [] {
        QList<SetQuery> q;
        q.append({"A02",
                  setSql("A02",
                         period("A02.A0201", "A02.A0201A") + " AS A0201, A02.A0202, A02.A0203, " +
                             caption("KDTB56", "A0204") + " AS A0204",
                         join("KDTB56", "A02", "A0204"), "A02.A0201, A02.A0201A, A02.A0299"),
                  2});
        q.append({"A03",
                  setSql("A03",
                         period("A03.A0301", "A03.A0301A") + " AS A0301, A03.A0302, A03.A0303, " +
                             caption("GB8561", "A0304") + " AS A0304",
                         join("GB8561", "A03", "A0304"), "A03.A0301, A03.A0301A, A03.A0399"),
                  5});
        // With no coded column here, the empty joins text leaves WHERE directly after the table
        // name.
        q.append({"A04",
                  setSql("A04", period("A04.A0401", "A04.A0402") + " AS A0401, A04.A0403, A04.A0404", QString(),
                         "A04.A0401, A04.A0402, A04.A0499"),
                  4});
        // The first five by date, and the rows that tie with the fifth come along.
        q.append({"A05",
                  "SELECT A0501, A0503, A0504, A0505, A0506 FROM (SELECT " + period("A05.A0501", "A05.A0502") +
                      " AS A0501, A05.A0503, A05.A0504, A05.A0505, " + caption("KDTB30", "A0506") +
                      " AS A0506, A05.A0501 AS Since, A05.A0502 AS Until, A05.A0599 AS Number,"
                      " RANK() OVER (ORDER BY A05.A0501, A05.A0502) AS Place FROM A05" +
                      join("KDTB30", "A05", "A0506") +
                      " WHERE A05.A00 = ?) WHERE Place <= 5 ORDER BY Since, Until, Number",
                  6});
        // Without a bookmark the column's own name decides where the value goes, so it must not be
        // renamed.
        q.append({QString(), "SELECT A1201 FROM A12 WHERE A00 = ?"});
        q.append({"A09",
                  setSql("A09",
                         "A09.A0999, A09.A0901, " + caption("ZB38", "A0910") +
                             " AS A0910, A09.A0902, A09.A0906, A09.A0905, A09.A0907, A09.A0908, A09.A0904, A09.A0909",
                         join("ZB38", "A09", "A0910"), "A09.A0999"),
                  3});
        q.append({"A08",
                  setSql("A08",
                         "A08.A0899, A08.A0801, " + yearMonth("A08.A0802") + " AS A0802, A08.A0803, A08.A0804, " +
                             caption("KDTB31", "A0805") + " AS A0805, A08.A0806",
                         join("KDTB31", "A08", "A0805"), "A08.A0899"),
                  4});
        q.append({"A10",
                  setSql("A10",
                         "A10.A1099, A10.A1001, A10.A1002, " + caption("KDTB36", "A1003") +
                             " AS A1003, A10.A1004, A10.A1005, A10.A1006, A10.A1007",
                         join("KDTB36", "A10", "A1003"), "A10.A1099"),
                  5});
        // Two code columns from different tables: each needs its own join, and each caption must
        // match one of them.
        q.append({"A21",
                  setSql("A21",
                         "A21.A2199, " + caption("KDL18", "A2104") + " AS A2104, A21.A2101, A21.A2107, " +
                             caption("GB2659", "A2111") + " AS A2111, A21.A2112, A21.A2113",
                         join("KDL18", "A21", "A2104") + join("GB2659", "A21", "A2111"), "A21.A2199"),
                  4});
        q.append({"A11", setSql("A11", "A11.A1199, A11.A1101, A11.A1102, A11.A1103, A11.A1104", QString(), "A11.A1199"),
                  4});
        q.append({QString(), "SELECT A1301, A1302, A1303, A1304, A1305 FROM A13 WHERE A00 = ?"});
        q.append({QString(), "SELECT A1401 FROM A14 WHERE A00 = ?"});
        q.append({"A15",
                  setSql("A15",
                         "A15.A1599, A15.A1501, " + caption("KDTB35", "A1502") +
                             " AS A1502, A15.A1503, A15.A1504, A15.A1505",
                         join("KDTB35", "A15", "A1502"), "A15.A1599"),
                  3});
        q.append({QString(), "SELECT B0102 FROM B01 WHERE A00 = ?"});
        return q;
    }();
    return queries;
}

} // namespace quendal::ApplyDocQueries
