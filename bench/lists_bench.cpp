// lists_bench: the overview list's pages per second against LibreOffice, and the
// statistics windows' counts and largest drill-down list against the plain statements
// they stand for, on 10,000 generated candidates (--count N, or a copy of a ready
// folder: --folder DIR; --overview-only: the overview list's line and its memory alone;
// --help). Built, never run by the tests; exits non-zero when a target is missed.
#include "bench/BenchSupport.h"
#include "bench/OfficeConversion.h"
#include "bench/PdfPrinterFolder.h"

#include "core/shell/AppState.h"
#include "lists/CountLabel.h"
#include "lists/StatisticsEngine.h"
#include "lists/frmDataTongji.h"
#include "lists/frmPersonReQuery.h"
#include "lists/frmPersonTongji.h"

#include "core/common/ModCollection.h"
#include "lists/clsPersonListOut.h"
#include "platform/Events.h"

#include <QComboBox>
#include <QFile>
#include <QTextStream>

#include <cstring>

using namespace bench;
using namespace quendal;
using Tab = quendal::StatisticsEngine::Tab;

namespace {

constexpr double kMinPagesPerSecond = 50;
constexpr double kMinTimesOffice = 3;
// The whole list's runs, each followed by LibreOffice's.
constexpr int kListRuns = 3;
// Enough pages that LibreOffice's own work outweighs the noise of its start-up (about
// 4 s, give or take half a second): with 20 the difference was mostly noise.
constexpr int kOfficePages = 200;
// Resident memory may grow this much from the short run to the whole one.
constexpr qint64 kMemorySlack = 48ll << 20;

QStringList allIds(const QSqlDatabase &db)
{
    QStringList ids;
    QSqlQuery q(db);
    q.exec(QStringLiteral("SELECT A00 FROM A01 ORDER BY A0199"));
    while (q.next())
        ids << q.value(0).toString();
    return ids;
}

struct ListRun {
    int pages = 0;
    double seconds = 0;
};

// The overview list of the ids (those of kind 1 print) on a PDF printer writing into a
// folder under the root, timed to the last page written; the folder goes afterwards.
ListRun printList(const QSqlDatabase &db, const QStringList &ids, const QString &root)
{
    const QString folder = QDir(root).filePath(QStringLiteral("printed"));
    QDir(folder).removeRecursively();
    ListRun run;
    {
        PdfPrinterFolder printer(folder);
        quendal::clsPersonListOut output;
        output.setClsName(QStringLiteral("一览表输出"));
        output.setUnitNme(QStringLiteral("本单位"));
        output.setA00Lst(quendal::GetSqlInList(ids));
        output.setDbsConnection(db);
        QElapsedTimer t;
        t.start();
        if (!output.PrinterOut()) {
            std::fprintf(stderr, "the overview list failed\n");
            std::exit(2);
        }
        run = {printer.pages(), double(t.nsecsElapsed()) / 1e9};
    }
    QDir(folder).removeRecursively();
    return run;
}

// A flat ODT document of one page of the list: the title, the page line and a table of
// eight rows under the column heads.
void writeFlatOdt(const QString &path, int page, const QSqlDatabase &db)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    QTextStream out(&file);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
           "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
           "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
           "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
           "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
           "office:version=\"1.2\" office:mimetype=\"application/vnd.oasis.opendocument.text\">\n"
           "<office:automatic-styles><style:page-layout style:name=\"pm1\"><style:page-layout-properties "
           "fo:page-width=\"297mm\" fo:page-height=\"210mm\" style:print-orientation=\"landscape\" "
           "fo:margin=\"12.7mm\"/></style:page-layout></office:automatic-styles>\n"
           "<office:master-styles><style:master-page style:name=\"Standard\" style:page-layout-name=\"pm1\"/>"
           "</office:master-styles>\n<office:body><office:text>\n"
           "<text:p>Arvesh人才候选人推荐人选情况一览表</text:p>\n"
        << "<text:p>推荐单位: 本单位 第 " << page << " 页</text:p>\n<table:table table:name=\"t\">"
        << "<table:table-column table:number-columns-repeated=\"8\"/>\n<table:table-row>";
    for (const char *head : {"序号", "姓名", "性别", "政治面目", "年龄", "技术职务", "工作单位及职务", "备注"})
        out << "<table:table-cell><text:p>" << QString::fromUtf8(head) << "</text:p></table:table-cell>";
    out << "</table:table-row>\n";
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT A0101, A0115 FROM A01 ORDER BY A0199 LIMIT 8 OFFSET ?"));
    q.addBindValue((page - 1) * 8);
    q.exec();
    for (int i = 1; q.next(); ++i) {
        out << "<table:table-row>";
        const QStringList cells{QString::number((page - 1) * 8 + i),
                                q.value(0).toString().toHtmlEscaped(),
                                QStringLiteral("男"),
                                QStringLiteral("中国共产党党员"),
                                QStringLiteral("54"),
                                QStringLiteral("教授"),
                                q.value(1).toString().toHtmlEscaped(),
                                QString()};
        for (const QString &cell : cells)
            out << "<table:table-cell><text:p>" << cell << "</text:p></table:table-cell>";
        out << "</table:table-row>\n";
    }
    out << "</table:table></office:text></office:body></office:document>\n";
}

// The median and spread of rates, "35.2 pages/s (33.0..36.1)".
QByteArray rateText(const Sample &rates)
{
    return QByteArray::number(rates.median(), 'f', 1) + " pages/s (" + QByteArray::number(rates.low(), 'f', 1) +
           ".." + QByteArray::number(rates.high(), 'f', 1) + ")";
}

bool rateLine(const QByteArray &what, const Sample &rates, const Sample &officeRates)
{
    bool ok = rates.median() >= kMinPagesPerSecond;
    std::printf("%s: %s, %zu runs | target >= %.0f pages/s", what.constData(), rateText(rates).constData(),
                rates.us.size(), kMinPagesPerSecond);
    if (!officeRates.us.empty()) {
        const double ratio = officeRates.median() > 0 ? rates.median() / officeRates.median() : 0;
        ok &= ratio >= kMinTimesOffice;
        std::printf(" | against LibreOffice converting flat ODT pages to PDF (its start-up taken out): %s | "
                    "ratio %.2f  target >= %.0f",
                    rateText(officeRates).constData(), ratio, kMinTimesOffice);
    }
    std::printf("  %s\n", ok ? "ok" : "MISSED");
    return ok;
}

bool memoryLine(const char *what, qint64 early, qint64 late)
{
    const bool ok = early > 0 && late > 0 && late - early <= kMemorySlack;
    std::printf("%-58s %9.1f MiB  after a tenth %7.1f MiB  growth <= %lld MiB  %s\n", what, late / 1048576.0,
                early / 1048576.0, kMemorySlack >> 20, ok ? "ok" : "MISSED");
    return ok;
}

// The 43 counts of "统计(&T)" in one statement of its own, in the window's order:
// the overview's 16 cells, the 14 sectors, the 13 subject groups. `unitPrefix`
// narrows it to the units whose code starts so; none when empty.
QVector<int> groupedCounts(const BareSqlite &bare, int statYear, const QString &unitPrefix)
{
    QStringList sums{QStringLiteral("count(*)")};
    const QString born = QStringLiteral("(CASE WHEN A0104 GLOB '[0-9][0-9][0-9][0-9]*' "
                                        "THEN ?1 - CAST(substr(A0104, 1, 4) AS INTEGER) END)");
    for (const char *column : {"A0127", "A0128", "A0130", "A0129"})
        sums << QStringLiteral("sum(coalesce(%1, '') <> '')").arg(QLatin1String(column));
    sums << QStringLiteral("sum(%1 < 40)").arg(born) << QStringLiteral("sum(%1 BETWEEN 40 AND 49)").arg(born)
         << QStringLiteral("sum(%1 BETWEEN 50 AND 60)").arg(born) << QStringLiteral("sum(%1 > 60)").arg(born);
    sums << QStringLiteral("sum(A0105 IN ('01', '02'))") << QStringLiteral("sum(A0102 = '1')")
         << QStringLiteral("sum(A0102 <> '1')") << QStringLiteral("sum(A0106 > '400')")
         << QStringLiteral("sum(A0106 > '300' AND A0106 < '400')")
         << QStringLiteral("sum(A0106 > '200' AND A0106 < '300')")
         << QStringLiteral("sum(A0106 > '100' AND A0106 < '200')");
    for (int sector = 1; sector <= 14; ++sector)
        sums << QStringLiteral("sum(A0122 = '%1')").arg(sector, 2, 10, QLatin1Char('0'));
    for (int subject = 1; subject <= 12; ++subject)
        sums << QStringLiteral("sum(substr(A0110, 1, 2) = '%1')").arg(subject, 2, 10, QLatin1Char('0'));
    sums << QStringLiteral("sum(A0110 IS NULL OR substr(A0110, 1, 2) NOT IN "
                           "('01', '02', '03', '04', '05', '06', '07', '08', '09', '10', '11', '12'))");
    QString sql = QStringLiteral("SELECT ") + sums.join(QStringLiteral(", ")) + QStringLiteral(" FROM A01");
    QVariantList values{statYear};
    if (!unitPrefix.isEmpty()) {
        sql += QStringLiteral(" WHERE A0115A LIKE ?2");
        values << unitPrefix + u'%';
    }
    QVector<int> counts;
    bare.step(sql, values, [&](sqlite3_stmt *q) {
        for (int c = 0; c < sqlite3_column_count(q); ++c)
            counts << sqlite3_column_int(q, c);
    });
    return counts;
}

// The window's 43 counted cells in the same order; the sums left out.
QVector<int> windowCounts(const frmDataTongji &stats)
{
    QVector<int> counts;
    for (Tab tab : {Tab::Overview, Tab::Sector, Tab::Subject})
        for (int i = 0; i < StatisticsEngine::cellCount(tab); ++i)
            if (tab == Tab::Overview || i != StatisticsEngine::totalCell(tab))
                counts << stats.cells(tab)[i]->text().toInt();
    return counts;
}

// Takes lists_bench's own option out of the command line before the shared options read it.
bool takeOverviewOnly(int &argc, char **argv)
{
    bool found = false;
    int kept = 0;
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && std::strcmp(argv[i], "--overview-only") == 0) {
            found = true;
            continue;
        }
        if (std::strcmp(argv[i], "--help") == 0)
            std::printf("lists_bench's own option:\n"
                        "  --overview-only  times the overview list alone (the whole list, every run),\n"
                        "                   without LibreOffice and without the statistics\n\n");
        argv[kept++] = argv[i];
    }
    argc = kept;
    return found;
}

} // namespace

int main(int argc, char **argv)
{
    const bool overviewOnly = takeOverviewOnly(argc, argv);
    bench::BenchStart start(argc, argv, "lists_bench");
    bench::YesToAll yes;
    platform::setMessageService(&yes);
    const QString root = start.root;
    std::printf("preparing the folder in %s ...\n", qPrintable(root));
    // Every kind, education band and age band, and candidates without a birth year.
    gendb::AwkwardOptions spread;
    spread.spread = true;
    const bench::Folder large =
        bench::benchFolder(start.options, root, QStringLiteral("large"), bench::Photos::Shared, spread);
    bool ok = true;

    // The overview list: a tenth of it first, for the memory's first reading; then the
    // whole list and LibreOffice's conversion of flat pages by turns.
    const QStringList ids = allIds(large.db());
    const ListRun tenth = printList(large.db(), ids.mid(0, std::max<qsizetype>(1, ids.size() / 10)), root);
    const qint64 early = residentBytes();
    qint64 late = -1;
    const QString office = overviewOnly ? QString() : officeProgram();
    QStringList documents;
    const QString docs = QDir(root).filePath(QStringLiteral("listpages"));
    if (office.isEmpty()) {
        std::printf(overviewOnly ? "--overview-only: no comparison with LibreOffice\n"
                                 : "LibreOffice (soffice) is not installed: no comparison with it\n");
    } else {
        QDir().mkpath(docs);
        for (int page = 1; page <= kOfficePages; ++page) {
            documents << QDir(docs).filePath(QStringLiteral("page%1.fodt").arg(page));
            writeFlatOdt(documents.last(), page, large.db());
        }
    }
    Sample rates, officeRates;
    ListRun whole;
    for (int i = 0; i < kListRuns; ++i) {
        whole = printList(large.db(), ids, root);
        if (late < 0)
            late = residentBytes();
        if (whole.seconds > 0)
            rates.us.push_back(whole.pages / whole.seconds);
        if (office.isEmpty())
            continue;
        // Its start-up: one page alone; the rest of the pages cost the difference.
        const OfficeConversion toPdf{QStringLiteral("pdf"), {}, {}};
        const OfficeRun one = convertWithOffice(office, toPdf, documents.mid(0, 1), QDir(docs).filePath("one"));
        const OfficeRun all = convertWithOffice(office, toPdf, documents, QDir(docs).filePath("all"));
        if (!one.ok || !all.ok) {
            std::fprintf(stderr, "LibreOffice failed to convert the pages: %s\n",
                         qPrintable(one.ok ? all.error : one.error));
            ok = false;
        } else if (all.us > one.us) {
            officeRates.us.push_back((kOfficePages - 1) / ((all.us - one.us) / 1e6));
        }
    }
    std::printf("(overview list: %d pages, the last run in %.2f s; a tenth: %d pages)\n", whole.pages, whole.seconds,
                tenth.pages);
    ok &= rateLine(sized("overview list, %n ticked, printed on a PDF printer, a file per page", large.count), rates,
                   officeRates);
    ok &= memoryLine("overview list: resident after the whole run", early, late);
    if (overviewOnly) {
        platform::setMessageService(nullptr);
        return ok ? 0 : 1;
    }

    // The statistics: the counts and the largest drill-down list against statements of
    // the bench's own.
    {
        AppState state;
        state.ProgramDir = large.dir;
        state.DbConnName = large.connection;
        state.ListType = 2;
        const QSqlDatabase db = large.db();
        const BareSqlite bare(large.database());
        constexpr int kRuns = 7;

        frmDataTongji stats(state);
        stats.LoadForm();
        QComboBox *unitBox = child<QComboBox>(stats, "CboUnit");
        for (const QString &unitText : {QString(), QStringLiteral("001")}) {
            QVector<int> counts;
            const Timings timings = alternate(
                kRuns,
                {[&] { stats.cmdTongji_Click(); },
                 [&] { unitBox->setEditText(unitText.isEmpty() ? QString() : unitText + "|"); }},
                {[&] { counts = groupedCounts(bare, stats.StatYear(), unitText); }});
            if (counts != windowCounts(stats)) {
                std::fprintf(stderr, "the grouped statement's counts differ from the window's\n");
                ok = false;
            }
            ok &= report({unitText.isEmpty() ? "统计(&T), no unit, 43 counts" : "统计(&T), \"001\" under ListType 2",
                          "the same 43 counts in one statement of sums, stepped bare with sqlite3", timings, 1.5});
        }

        frmPersonTongji byCategory(state);
        byCategory.LoadForm();
        QVector<int> seven;
        const Timings categories = alternate(
            kRuns, {[&] { byCategory.cmdTongji_Click(); }}, {[&] {
                seven.clear();
                bare.step(QStringLiteral("SELECT sum(A0123 = '1'), sum(A0123 = '4'), sum(A0123 = '5'), "
                                         "sum(A0125 = '01'), sum(A0125 = '02'), sum(A0125 = '03'), "
                                         "sum(A0125 = '04') FROM A01"),
                          {}, [&](sqlite3_stmt *q) {
                              for (int c = 0; c < 7; ++c)
                                  seven << sqlite3_column_int(q, c);
                          });
            }});
        for (int i = 0; i < StatisticsEngine::kUnitCategoryCells; ++i)
            if (child<CountLabel>(byCategory, StatisticsEngine::kUnitCategoryLabels[i])->text().toInt() != seven.value(i)) {
                std::fprintf(stderr, "the category counts differ from the statement's\n");
                ok = false;
                break;
            }
        ok &= report({"counts by unit category, 7 counts",
                      "the same 7 counts in one statement of sums, stepped bare with sqlite3", categories, 1.5});

        // The largest drill-down of the whole database: the cell with the most candidates.
        unitBox->setEditText(QString());
        stats.cmdTongji_Click();
        Tab bestTab = Tab::Overview;
        int bestCell = 1, best = -1;
        for (Tab tab : {Tab::Overview, Tab::Sector, Tab::Subject})
            for (int i = 0; i < StatisticsEngine::cellCount(tab); ++i)
                if (i != StatisticsEngine::totalCell(tab) && stats.cells(tab)[i]->text().toInt() > best) {
                    best = stats.cells(tab)[i]->text().toInt();
                    bestTab = tab;
                    bestCell = i;
                }
        const StatisticsEngine engine(db, {}, stats.StatYear());
        const ReQuery largest = *engine.drillDown(bestTab, bestCell);
        state.ReQuerySql = largest.sql;
        state.ReQueryValues = largest.values;
        frmPersonReQuery list(state);
        std::printf("largest drill-down: %d candidates\n", best);
        ok &= report({"largest drill-down, list filled", "its SQL stepped bare with sqlite3",
                      alternate(kRuns, {[&] { list.LoadForm(); }}, {[&] { bare.step(largest.sql, largest.values); }}),
                      2});
    }

    platform::setMessageService(nullptr);
    return ok ? 0 : 1;
}
