/*
 * Fills a Word summary template for the candidate in m_currentA00. FillHZDoc wraps the filling in
 * a function and passes it, with the template's name and the id, to produceFilledDocument, whose
 * result it returns. The filling puts single fields into bookmarks first, then one number per
 * count query, then the rows of the sets into tables. Its queries are all bound to the same id.
 */
#include "documents/clsReportPersonHZ.h"

#include "core/common/PublicFunction.h"
#include "documents/ApplyDocQueries.h"
#include "documents/DocumentOutputFiles.h"
#include "documents/SetWord.h"

#include "platform/Db.h"

namespace quendal {

namespace {

const QString SummaryTemplate = QStringLiteral("候选人成果事迹汇总表.docx");

// The statement takes the candidate id as its one parameter and must name its result lwnum, since
// FillHZDoc reads that field for each entry.
struct CountQuery {
    const char *bookmark;
    const char *sql;
};

// Each gives its value as lwnum. Kinds and places are text and compare as text, so a
// place of "10" counts among the first three. A count always gives a row; the trainees
// give one only when the candidate has an A13 row, and Null when a number is missing.
constexpr CountQuery Counts[] = {
    {"A10", "SELECT COUNT(A00) AS lwnum FROM A10 WHERE A00 = ?"},
    {"A08Num", "SELECT COUNT(A00) AS lwnum FROM A08 WHERE A00 = ? AND A0805 = '01'"},
    {"PeiYang", "SELECT NULLIF(A1301, '') + NULLIF(A1302, '') + NULLIF(A1303, '') + NULLIF(A1304, '') AS lwnum"
                " FROM A13 WHERE A00 = ?"},
    {"zhuanli1", "SELECT COUNT(A00) AS lwnum FROM A21 WHERE A00 = ? AND A2104 = '2'"},
    {"zhuanli2", "SELECT COUNT(A00) AS lwnum FROM A21 WHERE A00 = ? AND A2104 = '1'"},
    {"zhuanli3", "SELECT COUNT(A00) AS lwnum FROM A21 WHERE A00 = ? AND A2104 = '3'"},
    {"zhuanli4", "SELECT COUNT(A00) AS lwnum FROM A21 WHERE A00 = ? AND A2104 = '2'"
                 " AND CAST(A2113 AS TEXT) > '0' AND CAST(A2113 AS TEXT) < '4'"},
    {"zhuanli5", "SELECT COUNT(A00) AS lwnum FROM A21 WHERE A00 = ? AND A2104 = '1'"
                 " AND CAST(A2113 AS TEXT) > '0' AND CAST(A2113 AS TEXT) < '4'"},
    {"zhuanli6", "SELECT COUNT(A00) AS lwnum FROM A21 WHERE A00 = ? AND A2104 = '3'"
                 " AND CAST(A2113 AS TEXT) > '0' AND CAST(A2113 AS TEXT) < '4'"},
};

// A091 and A092 split one set by A0910, so a row with another value there appears in neither
// table. The list is built on the first call and then reused.
const QList<SetQuery> &tables()
{
    static const QList<SetQuery> queries = {
        {"A091", "SELECT A0902, A0906, A0905 FROM A09 WHERE A00 = ? AND A0910 = '1' ORDER BY A0999", 2, true},
        {"A092", "SELECT A0902, A0906, A0905 FROM A09 WHERE A00 = ? AND A0910 = '2' ORDER BY A0999", 2, true},
        {"A08", "SELECT A0899, A0803, A0801, A0804 FROM A08 WHERE A00 = ? ORDER BY A0899", 5, false},
    };
    return queries;
}

} // namespace

bool clsReportPersonHZ::FillHZDoc()
{
    const QSqlDatabase db = m_db;
    const QVariantList id{m_currentA00};
    // Captures the local db and id by reference, so the function must not be kept for use after
    // FillHZDoc has returned.
    const auto fill = [&](SetWord &word) {
        // Without the candidate's row the first field read fails, and so does the document.
        const auto details = platform::db::query(db, ApplyDocQueries::details(), id);
        const QString name = GetFieldStr(details.value(QStringLiteral("A0101")), FieldStrMode::Trimmed);
        for (const char *bookmark : {"A0101", "A0110", "A0112", "A0115"})
            word.ReplaceBookmark(QLatin1String(bookmark),
                                 GetFieldStr(details.value(QLatin1String(bookmark)), FieldStrMode::Trimmed));

        const auto recommender = platform::db::query(
            db, QStringLiteral("SELECT KDTB38.DmCpt AS B0101 FROM B01 LEFT JOIN KDTB38 ON KDTB38.DmCod = B01.B0101"
                               " WHERE B01.A00 = ?"),
            id);
        // Without a B01 row the bookmark stays as it is in the template. A row whose code has no
        // caption still replaces it.
        if (!recommender.eof())
            word.ReplaceBookmark(QStringLiteral("B0101"),
                                 GetFieldStr(recommender.value(QStringLiteral("B0101")), FieldStrMode::Trimmed));

        for (const CountQuery &count : Counts) {
            const auto rs = platform::db::query(db, QLatin1String(count.sql), id);
            // A count of zero is still a row and is written as a number. Only PeiYang can come
            // back without one, and its bookmark is then left alone.
            if (!rs.eof())
                word.ReplaceBookmark(QLatin1String(count.bookmark),
                                     GetFieldStr(rs.value(QStringLiteral("lwnum")), FieldStrMode::Trimmed));
        }

        for (const SetQuery &table : tables()) {
            auto rs = platform::db::query(db, table.sql, id);
            // An empty set leaves its table in the template unchanged; the remaining sets are
            // still handled.
            if (rs.recordCount() == 0)
                continue;
            rs.moveFirst();
            word.InsertDataToTable(table.bookmark, rs, table.templateRows, table.reposition);
        }
        // The candidate's name, read before the bookmarks were filled, goes back to
        // produceFilledDocument.
        return name;
    };
    return produceFilledDocument(m_state, {SummaryTemplate, m_currentA00, m_clsName, loopErrorText()}, fill);
}

} // namespace quendal
