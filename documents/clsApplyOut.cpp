/*
 * Prints or previews a ten-page form for the stored candidates of a list. PrinterOut puts one
 * candidate at a time in m_a00 and calls the page methods whose entry in the page choice is 1.
 * These give pageOut a function that fills a fresh report from the database, and pageOut then
 * shows or prints it. The helpers at the top build SQL that returns formatted dates and code
 * captions under the plain column names, and spread rows over numbered labels. The page methods
 * need m_a00 and m_output to be set before they run, which PrinterOut sees to.
 */
#include "documents/clsApplyOut.h"

#include "core/common/PublicFunction.h"
#include "core/output/clsPrintGoOn.h"
#include "core/shell/AppState.h"
#include "core/shell/ProgramFiles.h"
#include "documents/ReportPageOutput.h"
#include "documents/RptApplyOut.h"

#include "platform/CandidateId.h"
#include "platform/Db.h"
#include "platform/Events.h"
#include "platform/MessageBox.h"

#include "formats/report/ReportInstance.h"
#include "formats/report/SplitTextToLines.h"

#include <QDir>
#include <QFile>

#include <stdexcept>

namespace quendal {

namespace {

using platform::db::RowSet;
using report::ReportInstance;

// Fixes the keys a page choice must have, the length of the page method table and the range of the
// page loops. Raising it means adding a method to that table as well: an entry left out of the
// initialiser would be a null member pointer.
constexpr int PagesOfForm = 10;
// A printed page is left to the spooler this long before the next one is made.
constexpr int WaitAfterPrintMs = 20000;

// Shown both when the whole run stops and when a single page fails; the text of the caught
// exception is not displayed.
const QString ErrorText = QStringLiteral("创建报表对象时出错！");

// "yyyy.MM" of a stored date; Null for a missing or empty one.
QString month(const QString &column) { return QStringLiteral("strftime('%Y.%m', %1)").arg(column); }

// "yyyy.MM--yyyy.MM" of two stored dates. A missing side leaves the other with "--";
// with both missing the period is missing.
QString period(const QString &start, const QString &end)
{
    // The CASE is needed because the IFNULL parts alone would turn two missing dates into a bare
    // "--". A start in September 2001 and an end in July 2005 give "2001.09--2005.07"; without the
    // end the result is "2001.09--", without the start "--2005.07".
    return QStringLiteral(
               "CASE WHEN %1 IS NULL AND %2 IS NULL THEN NULL ELSE IFNULL(%1, '') || '--' || IFNULL(%2, '') END")
        .arg(month(start), month(end));
}

// A code column's caption: the code table joined on DmCod under the column's own name.
QString codeJoin(const QString &codeTable, const QString &owner, const QString &column)
{
    // The alias carries the column name, for example c_A0204, so two columns of one query could
    // use the same code table without a clash. The LEFT JOIN keeps the owner's row when its code
    // is missing or unknown, and the caption is then Null.
    return QStringLiteral(" LEFT JOIN %1 AS c_%3 ON c_%3.DmCod = %2.%3").arg(codeTable, owner, column);
}

// Naming the result after the code column lets the page code read a caption under the same field
// name as a plain column.
QString caption(const QString &column) { return QStringLiteral("c_%1.DmCpt AS %1").arg(column); }

// The first `limit` rows of one of the candidate's sets in the set's order.
QString setQuery(const QString &table, const QStringList &columns, const QString &joins, const QString &order,
                 int limit)
{
    // The limit goes in with a second arg call, which fills the lowest numbered marker still in
    // the text. Date columns bring in marks such as %Y and %m, which have no digit after the
    // percent sign, so %5 is the one it finds. The names are pasted in as they are, while the
    // candidate id is left as a placeholder for the caller to bind.
    return QStringLiteral("SELECT %1 FROM %2%3 WHERE %2.A00 = ? ORDER BY %4 LIMIT %5")
        .arg(columns.join(QStringLiteral(", ")), table, joins, order)
        .arg(limit);
}

enum class Cell {
    Text,   // the trimmed text, " " when missing
    Count,  // the value, "0" when missing
    Number, // the row's position on the page
};

// Describes one column of a page table. A label's name is the prefix plus the row number, so
// "LblA0201_" leads to LblA0201_1, LblA0201_2 and so on. With Cell::Number the field is not read.
struct TableColumn {
    QString prefix;
    QString field;
    Cell cell = Cell::Text;
};

QString text(const RowSet &rs, const QString &field) { return GetFieldStr(rs.value(field), FieldStrMode::Trimmed); }
QString count(const RowSet &rs, const QString &field)
{
    return GetFieldStr(rs.value(field), FieldStrMode::ZeroIfBlank);
}

// Rows 1..rows of a table from the query's rows in order; the labels of the rows left
// without data are hidden, so their design captions never show.
void fillTable(ReportInstance::Section detail, RowSet rs, int rows, const QList<TableColumn> &columns)
{
    // The position runs on from the filling loop into the hiding loop, so together they deal with
    // each table row once. With 5 rows and 3 records, labels 1 to 3 are filled and 4 and 5 hidden;
    // with no record all 5 are hidden. Records beyond the last row are left out.
    int i = 1;
    for (; !rs.eof() && i <= rows; rs.moveNext(), ++i) {
        for (const TableColumn &c : columns) {
            const QString value = c.cell == Cell::Number  ? QString::number(i)
                                  : c.cell == Cell::Count ? count(rs, c.field)
                                                          : text(rs, c.field);
            // Set for missing values too, since a label on a filled row would otherwise show its
            // design caption.
            detail.control(c.prefix + QString::number(i)).setCaption(value);
        }
    }
    for (; i <= rows; ++i) {
        for (const TableColumn &c : columns)
            detail.control(c.prefix + QString::number(i)).setVisible(false);
    }
}

// The birth date "yyyy.MM.dd" as "yyyy年MM月dd日"; a missing one gives "年月日".
QString birthDate(const QVariant &value)
{
    // The cuts rely on fixed positions: in "1975.03.09" the pieces at 0, 5 and 8 are "1975", "03"
    // and "09", which gives "1975年03月09日". Past the end of a string mid returns an empty one, so a
    // missing date needs no check of its own.
    const QString date = GetFieldStr(value, FieldStrMode::Date);
    return date.mid(0, 4) + QStringLiteral("年") + date.mid(5, 2) + QStringLiteral("月") + date.mid(8, 2) +
           QStringLiteral("日");
}

// The first `lines` lines of a long text wrapped at 36 double-byte characters. When the text
// runs on, the last line ends with "…", so that nobody takes the box for the whole opinion.
QString wrappedOpinion(const QString &opinion, int lines)
{
    // SplitTextToLines hands back lineCount and wrapped through its arguments. Only the first
    // block and the line count are used here; wrapped exists because the call requires it.
    int lineCount = 0;
    QString wrapped;
    const QStringList blocks = report::SplitTextToLines(opinion, 36, {lines}, lineCount, wrapped);
    if (blocks.isEmpty())
        return QString();
    QString block = blocks.first();
    // A count above the limit means that text was left over: 40 lines against a limit of 32 get
    // the mark, exactly 32 do not. The line breaks at the end of the block come off first, or the
    // "…" would stand on a line of its own below the last one kept.
    if (lineCount > lines) {
        while (block.endsWith(u'\r') || block.endsWith(u'\n'))
            block.chop(1);
        block += QChar(0x2026);
    }
    return block;
}

} // namespace

// Only a reference to the state is kept, so the state must outlive this object. A change of its
// PhotoPath takes effect with the next photo.
clsApplyOut::clsApplyOut(const AppState &state) : m_state(state) {}

clsApplyOut::~clsApplyOut() = default;

// Gives all ten keys a value, because PrinterOut refuses a choice that lacks one. The list {2, 5}
// yields 1 for pages 2 and 5 and 0 for the other eight. Numbers outside 1 to 10 are ignored, and
// repeated ones change nothing.
QMap<int, int> clsApplyOut::pagesOf(const QList<int> &pages)
{
    QMap<int, int> choice;
    for (int k = 1; k <= PagesOfForm; ++k)
        choice.insert(k, pages.contains(k) ? 1 : 0);
    return choice;
}

// Works candidate by candidate, the chosen pages of one in ascending order before the next begins.
// True does not mean that all pages came out: the page methods report their own failures, and
// their results are not looked at here. The result is also true when the user stops between two
// previews.
bool clsApplyOut::PrinterOut()
{
    try {
        // An empty list counts as an error and ends in the catch below. A list whose ids are all
        // absent from the database brings only an information message, and the run returns true.
        const QStringList listed = idsOfList(m_a00Lst);
        if (listed.isEmpty())
            throw std::runtime_error("no candidate list");
        const QStringList ids = storedInOrder(m_db, listed);
        if (ids.isEmpty()) {
            platform::msgBox(QStringLiteral("没有人员信息输出！"), platform::Buttons::Ok, platform::Icon::Information,
                             m_clsName);
            return true;
        }
        // Tested before the first page is made, so that an incomplete choice stops the run before
        // there is any output. Only the presence of the keys matters here; a page with a value
        // other than 1 is simply passed over later.
        for (int k = 1; k <= PagesOfForm; ++k) {
            if (!m_printPage.contains(k))
                throw std::runtime_error("incomplete page choice");
        }
        // An output given through setPageOutput is kept. Otherwise the system's one is taken and
        // stays in the member for later runs. This has to happen before the loop, as pageOut uses
        // m_output without testing it.
        if (!m_output)
            m_output = ReportPageOutput::system();
        m_output->setPortraitA4();

        clsPrintGoOn goOn;
        goOn.setClsTitle(QStringLiteral("是否继续浏览下一人？"));
        using PageOut = bool (clsApplyOut::*)();
        // Page k is entry k - 1, so the order of the entries must follow the page numbers.
        static constexpr PageOut pageOuts[PagesOfForm] = {
            &clsApplyOut::PageOut01, &clsApplyOut::PageOut02, &clsApplyOut::PageOut03, &clsApplyOut::PageOut04,
            &clsApplyOut::PageOut05, &clsApplyOut::PageOut06, &clsApplyOut::PageOut07, &clsApplyOut::PageOut08,
            &clsApplyOut::PageOut09, &clsApplyOut::PageOut10,
        };
        for (qsizetype i = 0; i < ids.size(); ++i) {
            // The page queries and setPhoto take the candidate from this member, so it has to
            // change before the first page of the next person.
            m_a00 = ids.at(i);
            for (int k = 1; k <= PagesOfForm; ++k) {
                if (m_printPage.value(k) == 1) {
                    // Taken out first: GCC 12's bounds check of a subscript inside a
                    // member-pointer call reads an index it never stored and aborts a
                    // sanitized build on a page that is in range.
                    const PageOut page = pageOuts[k - 1];
                    (this->*page)();
                }
            }
            platform::processEvents();
            // The tests run from left to right and stop at the first false one, so the question
            // comes up only in preview and only while somebody is left: with 3 candidates it is
            // asked at most twice. An answer of no ends the loop without counting as an error.
            if (i + 1 < ids.size() && m_printPreview && !goOn.blnGoOn())
                break;
        }
    } catch (const std::exception &) {
        platform::msgBox(ErrorText, platform::Buttons::Ok, platform::Icon::Information, m_clsName);
        return false;
    }
    return true;
}

// The common frame of the ten page methods. The report is filled completely before it is handed
// over, so an error in a query, a label or the photo leaves no half-filled page on the screen or
// the printer. The exception stops here, which lets PrinterOut go on to the next page.
bool clsApplyOut::pageOut(int page, const std::function<void(ReportInstance &)> &fill)
{
    try {
        // A new instance for each page and candidate: fillTable hides labels and the captions are
        // overwritten, and with a shared instance these changes would carry over to the next
        // person.
        ReportInstance instance(RptApplyOut(page));
        fill(instance);
        if (m_printPreview) {
            m_output->preview(instance);
        } else {
            m_output->print(instance);
            // Follows each printed page, the last one included: 3 candidates with 4 pages each
            // make 12 waits, 4 minutes in all. Events are still handled meanwhile. A print that
            // throws skips the wait.
            platform::waitProcessingEvents(WaitAfterPrintMs);
        }
        return true;
    } catch (const std::exception &) {
        platform::msgBox(ErrorText, platform::Buttons::Ok, platform::Icon::Information, m_clsName);
        return false;
    }
}

void clsApplyOut::setPhoto(ReportInstance &page) const
{
    // The id becomes part of a path: only a well-formed one is looked up.
    if (!platform::isCandidateId(m_a00))
        return;
    const QString folder = m_state.PhotoPath.isEmpty() ? m_state.programFile(files::Photos) : m_state.PhotoPath;
    QFile file(QDir(folder).filePath(m_a00 + QStringLiteral(".jpg")));
    // A missing photo is no error, and the page goes out without one being set. A file that exists
    // but cannot be opened throws instead, and pageOut then reports the page and drops it.
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(file.errorString().toStdString());
    // A file no picture reader takes fails the page.
    page.section(QStringLiteral("Section1")).control(QStringLiteral("imgPhoto")).setPicture(file.readAll());
}

bool clsApplyOut::PageOut01()
{
    return pageOut(1, [this](ReportInstance &page) {
        // With LEFT JOINs a candidate who has no B01 row, or whose code is not in KDTB38, still
        // gives a row, and B0101 is Null in it. Inner joins would lose the A01 columns as well.
        const RowSet rs = platform::db::query(
            m_db,
            QStringLiteral("SELECT A01.A0101, A01.A0115, KDTB38.DmCpt AS B0101 FROM A01"
                           " LEFT JOIN B01 ON B01.A00 = A01.A00 LEFT JOIN KDTB38 ON KDTB38.DmCod = B01.B0101"
                           " WHERE A01.A00 = ?"),
            {m_a00});
        auto detail = page.section(QStringLiteral("Section1"));
        detail.control(QStringLiteral("LblA0101")).setCaption(text(rs, QStringLiteral("A0101")));
        detail.control(QStringLiteral("LblA0115")).setCaption(text(rs, QStringLiteral("A0115")));
        // For a missing value text gives a single space; the second trim turns that into an empty
        // caption.
        detail.control(QStringLiteral("LblB0101")).setCaption(text(rs, QStringLiteral("B0101")).trimmed());
    });
}

bool clsApplyOut::PageOut02()
{
    return pageOut(2, [this](ReportInstance &page) {
        // Each name serves twice, as a column of A01 and, behind "Lbl", as a label. A new entry
        // therefore needs a label of that name in the page's layout.
        static const QStringList plain = {
            QStringLiteral("A0101"), QStringLiteral("A0140"), QStringLiteral("A0109"), QStringLiteral("A0115"),
            QStringLiteral("A0121"), QStringLiteral("A0117"), QStringLiteral("A0118"), QStringLiteral("A0119"),
            QStringLiteral("A0120"), QStringLiteral("A0126"), QStringLiteral("A0127"), QStringLiteral("A0128"),
            QStringLiteral("A0129"), QStringLiteral("A0130"),
        };
        // Pairs a code column with the table that holds its captions. The loops below draw the
        // select list, the joins and the labels from these pairs, so one new pair extends all
        // three.
        static const QList<std::pair<QString, QString>> coded = {
            {QStringLiteral("A0110"), QStringLiteral("KDL22")},  {QStringLiteral("A0102"), QStringLiteral("GB2261")},
            {QStringLiteral("A0103"), QStringLiteral("GB3304")}, {QStringLiteral("A0114"), QStringLiteral("GB2260")},
            {QStringLiteral("A0105"), QStringLiteral("GB4762")}, {QStringLiteral("A0106"), QStringLiteral("GB4658")},
            {QStringLiteral("A0107"), QStringLiteral("KDTB56")}, {QStringLiteral("A0113"), QStringLiteral("GB12403")},
            {QStringLiteral("A0112"), QStringLiteral("GB8561")}, {QStringLiteral("A0122"), QStringLiteral("KDTB34")},
            {QStringLiteral("A0123"), QStringLiteral("ZB04")},   {QStringLiteral("A0124"), QStringLiteral("KDTB33")},
            {QStringLiteral("A0125"), QStringLiteral("KDTB32")},
        };
        // A0104 keeps its day because birthDate needs year, month and day; the other two dates are
        // shown to the month only.
        QStringList columns = {
            QStringLiteral("strftime('%Y.%m.%d', A01.A0104) AS A0104"),
            month(QStringLiteral("A01.A0108")) + QStringLiteral(" AS A0108"),
            month(QStringLiteral("A01.A0116")) + QStringLiteral(" AS A0116"),
        };
        QString joins;
        for (const QString &c : plain)
            columns << QStringLiteral("A01.") + c;
        for (const auto &[column, table] : coded) {
            columns << caption(column);
            joins += codeJoin(table, QStringLiteral("A01"), column);
        }
        const RowSet rs = platform::db::query(
            m_db,
            QStringLiteral("SELECT %1 FROM A01%2 WHERE A01.A00 = ?").arg(columns.join(QStringLiteral(", ")), joins),
            {m_a00});
        auto detail = page.section(QStringLiteral("Section1"));
        // A0104 is not in this list, since its caption is put together by birthDate and not copied
        // from the field.
        QStringList labelled = plain;
        labelled << QStringLiteral("A0108") << QStringLiteral("A0116");
        for (const auto &entry : coded)
            labelled << entry.first;
        // The const view keeps the range loop on const iterators, which do not detach a Qt list.
        for (const QString &c : std::as_const(labelled))
            detail.control(QStringLiteral("Lbl") + c).setCaption(text(rs, c));
        detail.control(QStringLiteral("LblA0104")).setCaption(birthDate(rs.value(QStringLiteral("A0104"))));
        setPhoto(page);

        // The sort names the stored dates with their table. A bare A0201 would mean the result
        // column of that name, which holds the formatted period and has lost the day. The limit of
        // 5 and the row count of 5 belong together: a lower limit would hide labels that could
        // have data, a higher one would fetch rows that are never shown.
        fillTable(
            detail,
            platform::db::query(
                m_db,
                setQuery(
                    QStringLiteral("A02"),
                    {period(QStringLiteral("A02.A0201"), QStringLiteral("A02.A0201A")) + QStringLiteral(" AS A0201"),
                     QStringLiteral("A02.A0202"), QStringLiteral("A02.A0203"), caption(QStringLiteral("A0204"))},
                    codeJoin(QStringLiteral("KDTB56"), QStringLiteral("A02"), QStringLiteral("A0204")),
                    QStringLiteral("A02.A0201, A02.A0201A, A02.A0299"), 5),
                {m_a00}),
            5,
            {{QStringLiteral("LblA0201_"), QStringLiteral("A0201")},
             {QStringLiteral("LblA0202_"), QStringLiteral("A0202")},
             {QStringLiteral("LblA0203_"), QStringLiteral("A0203")},
             {QStringLiteral("LblA0204_"), QStringLiteral("A0204")}});
        // Built like the A02 table, but A0304 takes its captions from GB8561. Rows with the same
        // start and end are put in order by A0399.
        fillTable(
            detail,
            platform::db::query(
                m_db,
                setQuery(
                    QStringLiteral("A03"),
                    {period(QStringLiteral("A03.A0301"), QStringLiteral("A03.A0301A")) + QStringLiteral(" AS A0301"),
                     QStringLiteral("A03.A0302"), QStringLiteral("A03.A0303"), caption(QStringLiteral("A0304"))},
                    codeJoin(QStringLiteral("GB8561"), QStringLiteral("A03"), QStringLiteral("A0304")),
                    QStringLiteral("A03.A0301, A03.A0301A, A03.A0399"), 5),
                {m_a00}),
            5,
            {{QStringLiteral("LblA0301_"), QStringLiteral("A0301")},
             {QStringLiteral("LblA0302_"), QStringLiteral("A0302")},
             {QStringLiteral("LblA0303_"), QStringLiteral("A0303")},
             {QStringLiteral("LblA0304_"), QStringLiteral("A0304")}});
    });
}

bool clsApplyOut::PageOut03()
{
    return pageOut(3, [this](ReportInstance &page) {
        auto detail = page.section(QStringLiteral("Section1"));
        // A0401 and A0402 are merged into one period that is read as A0401, so A0402 has no labels
        // of its own here.
        fillTable(detail,
                  platform::db::query(m_db,
                                      setQuery(QStringLiteral("A04"),
                                               {period(QStringLiteral("A04.A0401"), QStringLiteral("A04.A0402")) +
                                                    QStringLiteral(" AS A0401"),
                                                QStringLiteral("A04.A0403"), QStringLiteral("A04.A0404")},
                                               QString(), QStringLiteral("A04.A0401, A04.A0402, A04.A0499"), 5),
                                      {m_a00}),
                  5,
                  {{QStringLiteral("LblA0401_"), QStringLiteral("A0401")},
                   {QStringLiteral("LblA0403_"), QStringLiteral("A0403")},
                   {QStringLiteral("LblA0404_"), QStringLiteral("A0404")}});
        // A0506 is replaced by its caption from KDTB30, while the three columns before it are
        // shown as stored. The start, then the end, then A0599 decide the order.
        fillTable(detail,
                  platform::db::query(
                      m_db,
                      setQuery(QStringLiteral("A05"),
                               {period(QStringLiteral("A05.A0501"), QStringLiteral("A05.A0502")) +
                                    QStringLiteral(" AS A0501"),
                                QStringLiteral("A05.A0503"), QStringLiteral("A05.A0504"), QStringLiteral("A05.A0505"),
                                caption(QStringLiteral("A0506"))},
                               codeJoin(QStringLiteral("KDTB30"), QStringLiteral("A05"), QStringLiteral("A0506")),
                               QStringLiteral("A05.A0501, A05.A0502, A05.A0599"), 5),
                      {m_a00}),
                  5,
                  {{QStringLiteral("LblA0501_"), QStringLiteral("A0501")},
                   {QStringLiteral("LblA0503_"), QStringLiteral("A0503")},
                   {QStringLiteral("LblA0504_"), QStringLiteral("A0504")},
                   {QStringLiteral("LblA0505_"), QStringLiteral("A0505")},
                   {QStringLiteral("LblA0506_"), QStringLiteral("A0506")}});
        // This set has a single date, hence month in place of period, and A0699 alone settles the
        // order of rows with equal dates.
        fillTable(detail,
                  platform::db::query(m_db,
                                      setQuery(QStringLiteral("A06"),
                                               {month(QStringLiteral("A06.A0601")) + QStringLiteral(" AS A0601"),
                                                QStringLiteral("A06.A0602"), QStringLiteral("A06.A0603"),
                                                QStringLiteral("A06.A0604"), QStringLiteral("A06.A0605")},
                                               QString(), QStringLiteral("A06.A0601, A06.A0699"), 5),
                                      {m_a00}),
                  5,
                  {{QStringLiteral("LblA0601_"), QStringLiteral("A0601")},
                   {QStringLiteral("LblA0602_"), QStringLiteral("A0602")},
                   {QStringLiteral("LblA0603_"), QStringLiteral("A0603")},
                   {QStringLiteral("LblA0604_"), QStringLiteral("A0604")},
                   {QStringLiteral("LblA0605_"), QStringLiteral("A0605")}});
    });
}

bool clsApplyOut::PageOut04()
{
    return pageOut(4, [this](ReportInstance &page) {
        auto label = page.section(QStringLiteral("Section1")).control(QStringLiteral("LblA1201"));
        // All rows write to the same label, so the last one read remains. Without a row the label
        // keeps the caption of its layout, unlike table labels, which fillTable hides.
        for (RowSet rs = platform::db::query(m_db, QStringLiteral("SELECT A1201 FROM A12 WHERE A00 = ?"), {m_a00});
             !rs.eof(); rs.moveNext())
            label.setCaption(text(rs, QStringLiteral("A1201")));
    });
}

bool clsApplyOut::PageOut05()
{
    // A0999 decides the order but is not printed: stored values 2, 5 and 9 come out as 1, 2 and 3.
    // Labels and fields are matched by name, so the column list and the label list may be in
    // different orders.
    return pageOut(5, [this](ReportInstance &page) {
        // The layout names its labels "Lbl…"; lookups are case-blind.
        fillTable(
            page.section(QStringLiteral("Section1")),
            platform::db::query(m_db,
                                setQuery(QStringLiteral("A09"),
                                         {QStringLiteral("A0999"), QStringLiteral("A0901"), QStringLiteral("A0902"),
                                          QStringLiteral("A0904"), QStringLiteral("A0905"), QStringLiteral("A0906"),
                                          QStringLiteral("A0907"), QStringLiteral("A0908"), QStringLiteral("A0909")},
                                         QString(), QStringLiteral("A09.A0999"), 8),
                                {m_a00}),
            8,
            {{QStringLiteral("lblA0999_"), QStringLiteral("A0999"), Cell::Number},
             {QStringLiteral("lblA0901_"), QStringLiteral("A0901")},
             {QStringLiteral("lblA0902_"), QStringLiteral("A0902")},
             {QStringLiteral("lblA0906_"), QStringLiteral("A0906")},
             {QStringLiteral("lblA0905_"), QStringLiteral("A0905")},
             {QStringLiteral("lblA0907_"), QStringLiteral("A0907")},
             {QStringLiteral("lblA0908_"), QStringLiteral("A0908")},
             {QStringLiteral("lblA0904_"), QStringLiteral("A0904")},
             {QStringLiteral("lblA0909_"), QStringLiteral("A0909")}});
    });
}

bool clsApplyOut::PageOut06()
{
    return pageOut(6, [this](ReportInstance &page) {
        auto detail = page.section(QStringLiteral("Section1"));
        // Numbering starts again at 1 in each of the page's two tables, because fillTable counts
        // for itself. A0805 appears as its caption from KDTB31.
        fillTable(
            detail,
            platform::db::query(
                m_db,
                setQuery(QStringLiteral("A08"),
                         {QStringLiteral("A08.A0899"), QStringLiteral("A08.A0801"),
                          month(QStringLiteral("A08.A0802")) + QStringLiteral(" AS A0802"), QStringLiteral("A08.A0803"),
                          QStringLiteral("A08.A0804"), caption(QStringLiteral("A0805")), QStringLiteral("A08.A0806")},
                         codeJoin(QStringLiteral("KDTB31"), QStringLiteral("A08"), QStringLiteral("A0805")),
                         QStringLiteral("A08.A0899"), 6),
                {m_a00}),
            6,
            {{QStringLiteral("lblA0899_"), QStringLiteral("A0899"), Cell::Number},
             {QStringLiteral("lblA0801_"), QStringLiteral("A0801")},
             {QStringLiteral("lblA0802_"), QStringLiteral("A0802")},
             {QStringLiteral("lblA0803_"), QStringLiteral("A0803")},
             {QStringLiteral("lblA0804_"), QStringLiteral("A0804")},
             {QStringLiteral("lblA0805_"), QStringLiteral("A0805")},
             {QStringLiteral("lblA0806_"), QStringLiteral("A0806")}});
        // A1004 is read as a count, so a missing value appears as "0", where the other columns
        // would show a space.
        fillTable(detail,
                  platform::db::query(
                      m_db,
                      setQuery(QStringLiteral("A10"),
                               {QStringLiteral("A10.A1099"), QStringLiteral("A10.A1001"), QStringLiteral("A10.A1002"),
                                caption(QStringLiteral("A1003")), QStringLiteral("A10.A1004"),
                                QStringLiteral("A10.A1005"), QStringLiteral("A10.A1006"), QStringLiteral("A10.A1007")},
                               codeJoin(QStringLiteral("KDTB36"), QStringLiteral("A10"), QStringLiteral("A1003")),
                               QStringLiteral("A10.A1099"), 6),
                      {m_a00}),
                  6,
                  {{QStringLiteral("lblA1099_"), QStringLiteral("A1099"), Cell::Number},
                   {QStringLiteral("lblA1001_"), QStringLiteral("A1001")},
                   {QStringLiteral("lblA1002_"), QStringLiteral("A1002")},
                   {QStringLiteral("lblA1003_"), QStringLiteral("A1003")},
                   {QStringLiteral("lblA1004_"), QStringLiteral("A1004"), Cell::Count},
                   {QStringLiteral("lblA1005_"), QStringLiteral("A1005")},
                   {QStringLiteral("lblA1006_"), QStringLiteral("A1006")},
                   {QStringLiteral("lblA1007_"), QStringLiteral("A1007")}});
    });
}

bool clsApplyOut::PageOut07()
{
    return pageOut(7, [this](ReportInstance &page) {
        auto detail = page.section(QStringLiteral("Section1"));
        fillTable(
            detail,
            platform::db::query(m_db,
                                setQuery(QStringLiteral("A11"),
                                         {QStringLiteral("A1199"), QStringLiteral("A1101"), QStringLiteral("A1102"),
                                          QStringLiteral("A1103"), QStringLiteral("A1104")},
                                         QString(), QStringLiteral("A11.A1199"), 5),
                                {m_a00}),
            5,
            {{QStringLiteral("LblA1199_"), QStringLiteral("A1199"), Cell::Number},
             {QStringLiteral("LblA1101_"), QStringLiteral("A1101")},
             {QStringLiteral("LblA1102_"), QStringLiteral("A1102")},
             {QStringLiteral("LblA1103_"), QStringLiteral("A1103")},
             {QStringLiteral("LblA1104_"), QStringLiteral("A1104")}});
        const RowSet training = platform::db::query(
            m_db, QStringLiteral("SELECT A1301, A1302, A1303, A1304, A1305 FROM A13 WHERE A00 = ?"), {m_a00});
        // Without an A13 row the five labels keep their layout captions. With one, a blank in the
        // first four becomes "0" and a blank A1305 a space.
        if (!training.eof()) {
            for (const char *c : {"A1301", "A1302", "A1303", "A1304"})
                detail.control(QStringLiteral("Lbl") + QLatin1String(c)).setCaption(count(training, QLatin1String(c)));
            detail.control(QStringLiteral("LblA1305")).setCaption(text(training, QStringLiteral("A1305")));
        }
    });
}

bool clsApplyOut::PageOut08()
{
    return pageOut(8, [this](ReportInstance &page) {
        auto detail = page.section(QStringLiteral("Section1"));
        auto view = detail.control(QStringLiteral("LblA1401"));
        for (RowSet rs = platform::db::query(m_db, QStringLiteral("SELECT A1401 FROM A14 WHERE A00 = ?"), {m_a00});
             !rs.eof(); rs.moveNext())
            view.setCaption(text(rs, QStringLiteral("A1401")));
        // A1502 is fetched last but has the third label column, which works because fields are
        // found by name. At most three rows fit, taken in the order of A1599.
        fillTable(
            detail,
            platform::db::query(
                m_db,
                setQuery(QStringLiteral("A15"),
                         {QStringLiteral("A15.A1599"), QStringLiteral("A15.A1501"), QStringLiteral("A15.A1503"),
                          QStringLiteral("A15.A1504"), QStringLiteral("A15.A1505"), caption(QStringLiteral("A1502"))},
                         codeJoin(QStringLiteral("KDTB35"), QStringLiteral("A15"), QStringLiteral("A1502")),
                         QStringLiteral("A15.A1599"), 3),
                {m_a00}),
            3,
            {{QStringLiteral("LblA1599_"), QStringLiteral("A1599"), Cell::Number},
             {QStringLiteral("LblA1501_"), QStringLiteral("A1501")},
             {QStringLiteral("LblA1502_"), QStringLiteral("A1502")},
             {QStringLiteral("LblA1503_"), QStringLiteral("A1503")},
             {QStringLiteral("LblA1504_"), QStringLiteral("A1504")},
             {QStringLiteral("LblA1505_"), QStringLiteral("A1505")}});
    });
}

bool clsApplyOut::PageOut09()
{
    return pageOut(9, [this](ReportInstance &page) {
        auto detail = page.section(QStringLiteral("Section1"));
        // Each row sets both labels, so a later row replaces the text of an earlier one; without a
        // row neither label is touched.
        for (RowSet rs =
                 platform::db::query(m_db, QStringLiteral("SELECT B0102, B0103 FROM B01 WHERE A00 = ?"), {m_a00});
             !rs.eof(); rs.moveNext()) {
            // The unit's evaluation keeps its first 32 lines, the department's opinion its first 11.
            detail.control(QStringLiteral("LblB0102")).setCaption(wrappedOpinion(rs.text(QStringLiteral("B0102")), 32));
            detail.control(QStringLiteral("LblB0103")).setCaption(wrappedOpinion(rs.text(QStringLiteral("B0103")), 11));
        }
    });
}

// Goes through pageOut like the other pages, so it is shown or printed and waited for in the same
// way, although nothing is filled in.
bool clsApplyOut::PageOut10()
{
    // The review panel's page is the same for every candidate.
    return pageOut(10, [](ReportInstance &) {});
}

} // namespace quendal
