// lists_bench: the overview list's pages per second against LibreOffice, and the
// statistics windows' counts and largest drill-down list against the plain statements
// they stand for, on 10,000 generated candidates (--count N, or a copy of a ready
// folder: --folder DIR; --help). Built, never run by the tests; exits
// non-zero when a target is missed.
#include "bench/BenchSupport.h"

#include "core/shell/AppState.h"
#include "lists/CountLabel.h"
#include "lists/StatisticsEngine.h"
#include "lists/frmDataTongji.h"
#include "lists/frmPersonReQuery.h"
#include "lists/frmPersonTongji.h"

#include "core/common/ModCollection.h"
#include "lists/clsPersonListOut.h"
#include "platform/PrintRecorder.h"
#include "platform/PrintService.h"

#include <QComboBox>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTextStream>
#include <QUrl>

using namespace bench;
using namespace quendal;
using Tab = quendal::StatisticsEngine::Tab;

namespace {

constexpr double kMinPagesPerSecond = 50;
constexpr double kMinTimesOffice = 3;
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

// The overview list of the ids (those of kind 1 print), through the recorder's PDF path.
ListRun printList(const QSqlDatabase &db, const QStringList &ids)
{
    platform::PrintRecorder recorder;
    recorder.setKeepPages(false);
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
    return {recorder.pageCount(), double(t.nsecsElapsed()) / 1e9};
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

// Seconds LibreOffice takes to convert the documents to PDF with a fresh profile; < 0 on failure.
double officeSeconds(const QString &office, const QStringList &documents, const QString &outDir)
{
    QDir(outDir).removeRecursively();
    QDir().mkpath(outDir);
    QStringList arguments{QStringLiteral("-env:UserInstallation=") +
                              QUrl::fromLocalFile(QDir(outDir).filePath(QStringLiteral("profile"))).toString(),
                          QStringLiteral("--headless"),
                          QStringLiteral("--convert-to"),
                          QStringLiteral("pdf"),
                          QStringLiteral("--outdir"),
                          outDir};
    arguments += documents;
    QProcess process;
    QElapsedTimer t;
    t.start();
    process.start(office, arguments);
    if (!process.waitForFinished(900000) || process.exitCode() != 0)
        return -1;
    const double seconds = double(t.nsecsElapsed()) / 1e9;
    for (const QString &document : documents)
        if (!QFileInfo::exists(QDir(outDir).filePath(QFileInfo(document).completeBaseName() + QStringLiteral(".pdf"))))
            return -1;
    return seconds;
}

bool rateLine(const char *what, double pagesPerSecond, double officeRate)
{
    bool ok = pagesPerSecond >= kMinPagesPerSecond;
    std::printf("%-58s %9.1f pages/s  target >= %.0f", what, pagesPerSecond, kMinPagesPerSecond);
    if (officeRate > 0) {
        const double ratio = pagesPerSecond / officeRate;
        ok &= ratio >= kMinTimesOffice;
        std::printf("  baseline %7.1f pages/s  ratio %6.2f  target >= %.0f", officeRate, ratio, kMinTimesOffice);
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

// The 43 count statements of "统计(&T)", one per counted cell.
QList<ReQuery> countStatements(const SqlCondition &unit, int statYear)
{
    QList<ReQuery> statements;
    auto add = [&](Tab tab, int cell) {
        const SqlCondition c = StatisticsEngine::cellCondition(tab, cell, statYear);
        ReQuery q{QStringLiteral("select count(*) from A01 where ") + c.sql, c.values};
        if (!unit.sql.isEmpty()) {
            q.sql += QStringLiteral(" and (") + unit.sql + u')';
            q.values += unit.values;
        }
        statements << q;
    };
    for (int i = 0; i < StatisticsEngine::kOverviewCells; ++i)
        add(Tab::Overview, i);
    for (int i = 0; i < 14; ++i)
        add(Tab::Sector, i);
    for (int i = 1; i <= 13; ++i)
        add(Tab::Subject, i);
    return statements;
}

} // namespace

int main(int argc, char **argv)
{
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

    // The overview list.
    const QStringList ids = allIds(large.db());
    const ListRun tenth = printList(large.db(), ids.mid(0, std::max<qsizetype>(1, ids.size() / 10)));
    const qint64 early = residentBytes();
    const ListRun whole = printList(large.db(), ids);
    const qint64 late = residentBytes();
    std::printf("(overview list: %d pages in %.2f s; a tenth: %d pages)\n", whole.pages, whole.seconds, tenth.pages);
    const double rate = whole.seconds > 0 ? whole.pages / whole.seconds : 0;

    double officeRate = 0;
    const QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (office.isEmpty()) {
        std::printf("LibreOffice (soffice) is not installed: no comparison with it\n");
    } else {
        const QString docs = QDir(root).filePath(QStringLiteral("listpages"));
        QDir().mkpath(docs);
        QStringList documents;
        for (int page = 1; page <= kOfficePages; ++page) {
            documents << QDir(docs).filePath(QStringLiteral("page%1.fodt").arg(page));
            writeFlatOdt(documents.last(), page, large.db());
        }
        // Its start-up: one page alone; the rest of the pages cost the difference.
        const double one = officeSeconds(office, documents.mid(0, 1), QDir(docs).filePath(QStringLiteral("one")));
        const double all = officeSeconds(office, documents, QDir(docs).filePath(QStringLiteral("all")));
        if (one < 0 || all < 0) {
            std::fprintf(stderr, "LibreOffice failed to convert the pages\n");
            ok = false;
        } else if (all > one) {
            officeRate = (kOfficePages - 1) / (all - one);
        }
    }
    ok &= rateLine(sized("overview list, %n ticked, one PDF per page", large.count).constData(), rate, officeRate);
    ok &= memoryLine("overview list: resident after the whole run", early, late);

    // The statistics: the counts and the largest drill-down list against the plain
    // statements they stand for.
    {
        AppState state;
        state.ProgramDir = large.dir;
        state.DbConnName = large.connection;
        state.ListType = 2;
        const QSqlDatabase db = large.db();
        constexpr int kRuns = 7;

        frmDataTongji stats(state);
        stats.LoadForm();
        QComboBox *unitBox = stats.findChild<QComboBox *>(QStringLiteral("CboUnit"));
        for (const QString &unitText : {QString(), QStringLiteral("001")}) {
            const QList<ReQuery> statements =
                countStatements(StatisticsEngine::unitScope(unitText, state.ListType), stats.StatYear());
            const double value = medianMicros(
                kRuns, [&] { unitBox->setEditText(unitText.isEmpty() ? QString() : unitText + "|"); },
                [&] { stats.cmdTongji_Click(); });
            const double baseline = medianMicros(kRuns, {}, [&] {
                for (const ReQuery &q : statements)
                    stepThrough(db, q.sql, q.values);
            });
            ok &= report({unitText.isEmpty() ? "统计(&T), no unit, 43 counts" : "统计(&T), \"001\" under ListType 2",
                          value, baseline, 1.5});
        }

        frmPersonTongji byCategory(state);
        byCategory.LoadForm();
        QList<ReQuery> seven;
        for (int i = 0; i < StatisticsEngine::kUnitCategoryCells; ++i) {
            const SqlCondition c = StatisticsEngine::unitCategoryCondition(i);
            seven << ReQuery{QStringLiteral("select count(A00) from A01 where ") + c.sql, c.values};
        }
        ok &=
            report({"counts by unit category, 7 counts", medianMicros(kRuns, {}, [&] { byCategory.cmdTongji_Click(); }),
                    medianMicros(kRuns, {},
                                 [&] {
                                     for (const ReQuery &q : seven)
                                         stepThrough(db, q.sql, q.values);
                                 }),
                    1.5});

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
        ok &= report({"largest drill-down, list filled", medianMicros(kRuns, {}, [&] { list.LoadForm(); }),
                      medianMicros(kRuns, {}, [&] { stepThrough(db, largest.sql, largest.values); }), 2});
    }

    platform::setMessageService(nullptr);
    return ok ? 0 : 1;
}
