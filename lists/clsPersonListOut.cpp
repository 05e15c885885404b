/*
 * Prints or previews the candidate list page by page, eight rows to a page. PrinterOut() turns the
 * id list into a JSON filter, counts the candidates to fix the number of pages, sets up the
 * printer and hands over to PrintPages(). That method reads the rows through a forward-only query
 * and fills a new page instance for each sheet. The count and the page query must select the same
 * candidates, since the page total comes from the first and the rows from the second.
 */
#include "lists/clsPersonListOut.h"

#include "core/common/PublicFunction.h"
#include "core/common/cError.h"
#include "core/output/ReportPrintPage.h"
#include "core/output/clsPrintGoOn.h"
#include "core/output/clsSetDafaultPrinter.h"
#include "lists/RptPersonListOut01.h"
#include "platform/Clock.h"
#include "platform/Db.h"
#include "platform/FailureBox.h"
#include "platform/MessageBox.h"
#include "platform/PrintService.h"

#include "formats/report/ReportInstance.h"
#include "formats/report/ReportRenderer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlError>
#include <QSqlQuery>

namespace quendal {

namespace {

// The ids travel as one bound JSON array, so a list of any length is one value.
const QString kIdFilter = QStringLiteral(" AND A01.A00 IN (SELECT value FROM json_each(?))");

// The age is the difference of calendar years, whatever the day; the year comes from the
// program's clock, not the database's (whose "now" is UTC).
const QString kPageQuery = QStringLiteral(
    "SELECT A01.A0199, A01.A00, A01.A0101, A01.A0115,"
    " CASE WHEN substr(A01.A0104, 1, 4) GLOB '[0-9][0-9][0-9][0-9]'"
    " THEN ? - CAST(substr(A01.A0104, 1, 4) AS INTEGER) END AS A0104,"
    " GB2261_A0102.DmCpt AS A0102, GB4762_A0105.DmCpt AS A0105, GB12403_A0113.DmCpt AS A0113,"
    " GB8561_A0112.DmCpt AS A0112"
    " FROM A01"
    " LEFT JOIN GB2261 GB2261_A0102 ON GB2261_A0102.DmCod = A01.A0102"
    " LEFT JOIN GB4762 GB4762_A0105 ON GB4762_A0105.DmCod = A01.A0105"
    " LEFT JOIN GB8561 GB8561_A0112 ON GB8561_A0112.DmCod = A01.A0112"
    " LEFT JOIN GB12403 GB12403_A0113 ON GB12403_A0113.DmCod = A01.A0113"
    " WHERE A01.A0136 = 1");

// postLength: the characters of the post at the end of the unit's column, kept whole when the
// unit is too long for its cell.
void setRow(report::ReportInstance::Section &grid, int row, const QStringList &values, qsizetype postLength = 0)
{
    // The order must match the list of values PrintPages() passes, which needs one value for each
    // field. An empty list blanks the row, and only the last column, unit and post, receives
    // postLength.
    static const char *const fields[] = {"A0199", "A0101", "A0102", "A0105", "A0104", "A0112", "A0115"};
    for (int c = 0; c < 7; ++c)
        grid.control(QStringLiteral("lbl%1_%2").arg(QLatin1String(fields[c])).arg(row))
            .setCaption(values.isEmpty() ? QString() : values.at(c), c == 6 ? postLength : 0);
}

} // namespace

bool clsPersonListOut::PrinterOut()
{
    try {
        const QStringList ids = idsOfList(m_a00Lst);
        // An empty string means no id filter at all: with no ids in the list, every candidate of
        // kind 1 is printed.
        m_idsJson = ids.isEmpty()
                        ? QString()
                        : QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(ids)).toJson(QJsonDocument::Compact));
        // Only candidates of kind 1 make pages, so only they count: a list of other kinds
        // gets the message instead of a run that prints nothing.
        if (countOfKind(1) == 0) {
            platform::msgBox(QStringLiteral("没有可打印的人员信息！"), platform::Buttons::Ok,
                             platform::Icon::Information, m_clsName);
            return true;
        }
        // CountPages() adds to the total and PrintPages() numbers on from m_pagesDone, so a second
        // run on the same object needs both back at 0.
        m_pageTotal = 0;
        m_pagesDone = 0;
        CountPages(1);
        clsSetDafaultPrinter().SetDefaultPrinterOrientation(9, false);
        clsSetDafaultPrinter().SetDefaultPrinterOrientation(2, true);
        // True also when the user stopped the run; only -1 is a failure, and PrintPages() has
        // already shown its message by then.
        return PrintPages() != -1;
    } catch (const std::exception &e) {
        platform::showFailure(e, m_clsName, platform::Icon::Information);
        return false;
    }
}

int clsPersonListOut::countOfKind(int kind) const
{
    QString sql = QStringLiteral("SELECT COUNT(A01.A00) FROM A01 WHERE A01.A0136 = ?");
    QVariantList params{kind};
    if (!m_idsJson.isEmpty()) {
        sql += kIdFilter;
        params << m_idsJson;
    }
    auto rs = platform::db::query(m_db, sql, params);
    return rs.eof() ? 0 : rs.value(0).toInt();
}

// Rounds up to whole pages: 16 candidates give (16 + 7) / 8 = 2 pages, 17 give 24 / 8 = 3.
void clsPersonListOut::CountPages(int kind)
{
    const int count = countOfKind(kind);
    if (count > 0)
        m_pageTotal += (count + PersonListRowsPerPage - 1) / PersonListRowsPerPage;
}

// Returns 1 when the run is complete or there are no rows, 0 when it was stopped, -1 after a
// failure.
int clsPersonListOut::PrintPages()
{
    platform::PrintService &service = platform::PrintService::instance();
    try {
        // Forward only: a run of any length holds one page of rows at a time.
        QSqlQuery query(m_db);
        query.setForwardOnly(true);
        // The left joins keep a candidate whose code has no caption. DmCod must be unique in the
        // code tables: a duplicate would repeat the candidate here but not in countOfKind(), and
        // the page total would no longer fit.
        QString sql = kPageQuery;
        if (!m_idsJson.isEmpty())
            sql += kIdFilter;
        // A00 settles the order among candidates with equal A0199.
        sql += QStringLiteral(" ORDER BY A01.A0199, A01.A00");
        if (!query.prepare(sql))
            throw platform::db::DbError(query.lastError());
        // Values are bound by position: the year belongs to the placeholder in the column list,
        // the ids to the one in the WHERE clause behind it.
        query.addBindValue(platform::Clock::today().year());
        if (!m_idsJson.isEmpty())
            query.addBindValue(m_idsJson);
        if (!query.exec())
            throw platform::db::DbError(query.lastError());
        if (!query.next())
            return 1;
        // The query always stands one row ahead: it is on the first row here, and each filled row
        // moves it on. Once next() fails, the remaining rows of the page are blanked.
        bool more = true;

        const int pagesOfRun = m_pageTotal;
        clsPrintGoOn goOn;
        goOn.setClsTitle(QStringLiteral("是否继续浏览下一页？"));
        report::ReportRenderer renderer;
        // Bounded by the counted pages, not by the query, so the number of sheets agrees with the
        // total printed in the header.
        for (int p = m_pagesDone + 1; p <= m_pagesDone + pagesOfRun; ++p) {
            report::ReportInstance page(RptPersonListOut01());
            auto header = page.section(QStringLiteral("Section2"));
            header.control(QStringLiteral("lblUnitNme")).setCaption(m_unitNme);
            header.control(QStringLiteral("lblPage")).setCaption(QStringLiteral("第 %1 页").arg(p));
            header.control(QStringLiteral("lblPages")).setCaption(QStringLiteral("共 %1 页").arg(m_pageTotal));
            auto grid = page.section(QStringLiteral("Section1"));
            for (int i = 1; i <= PersonListRowsPerPage; ++i) {
                if (!more) {
                    setRow(grid, i, {});
                    continue;
                }
                const QString post = trimSpaces(query.value(QStringLiteral("A0113")).toString());
                const QString unitAndPost = GetFieldStr(
                    query.value(QStringLiteral("A0115")).toString() + QLatin1Char(' ') + post, FieldStrMode::Trimmed);
                // The first value is a running number over all pages, not the stored A0199: row 2
                // of page 3 gets 2 * 8 + 2 = 18. The A0104 read below is the age computed by the
                // query, Null without a readable birth year.
                setRow(grid, i,
                       {QString::number((p - 1) * PersonListRowsPerPage + i),
                        GetFieldStr(query.value(QStringLiteral("A0101")), FieldStrMode::Trimmed),
                        GetFieldStr(query.value(QStringLiteral("A0102")), FieldStrMode::Trimmed),
                        GetFieldStr(query.value(QStringLiteral("A0105")), FieldStrMode::Trimmed),
                        GetFieldStr(query.value(QStringLiteral("A0104")), FieldStrMode::Trimmed),
                        GetFieldStr(query.value(QStringLiteral("A0112")), FieldStrMode::Trimmed), unitAndPost},
                       unitAndPost.endsWith(post) ? post.size() : 0);
                // Reads ahead, so the query may be left only after all values of the current row
                // have been taken.
                more = query.next();
            }

            const ReportPrintPage printPage(page, renderer);
            if (!m_printPreview) {
                QString reason;
                if (!service.printPage(printPage, &reason))
                    throw RunError(ErrInvalidCall, reason);
                // The stop flag is read after the wait, so a request arriving in the meantime
                // still holds back the next page.
                service.waitAfterPrinting(WaitAfterPageMs);
                if (m_stopRequested)
                    return 0;
            } else {
                service.previewPage(printPage);
                // No question follows the last page, and a stop request already made ends the run
                // without asking.
                if (p < m_pageTotal && (m_stopRequested || !goOn.blnGoOn()))
                    return 0;
            }
        }
        // Reached only when every page was handled; a stopped or failed run leaves m_pagesDone
        // unchanged.
        m_pagesDone += pagesOfRun;
        return 1;
    } catch (const std::exception &e) {
        platform::showFailureAfter(QStringLiteral("创建报表对象时出错！"), e, m_clsName, platform::Icon::Information,
                                   QString(), platform::FailureShown::Cause);
        return -1;
    }
}

} // namespace quendal
