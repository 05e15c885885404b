// startup_bench: the program's start-up with every candidate listed in the browser
// ("显示当前及其下属单位推选的所有人员") against its start-up on a folder without
// candidates, and the resident memory each listed candidate adds. Built, never run
// by the tests.
//
// Each start-up is a fresh process (this program again, with --child), timed from
// its launch: "shown" when the main window is on screen with the list's first
// screenful, "listed" when the browser holds every candidate (the rest of a long
// list comes while the program is idle). The whole list is held against an empty
// start-up plus the browser's query stepped through on its own.

#include "bench/BenchSupport.h"

#include "admin/PersonBrowserData.h"
#include "app/FeatureWiring.h"
#include "core/shell/AppState.h"
#include "core/shell/ProgramFiles.h"
#include "core/shell/Startup.h"
#include "core/shell/UserUnit.h"
#include "platform/IniFile.h"

#include <QAbstractItemView>
#include <QProcess>

#include <cstring>
#include <unistd.h>

namespace {

constexpr int kRuns = 5;
constexpr qint64 kListWaitMs = 120000;

double residentMiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

QAbstractItemView *browserList()
{
    for (QWidget *w : QApplication::allWidgets())
        if (w->objectName() == u"lstvPerson")
            if (auto *view = qobject_cast<QAbstractItemView *>(w))
                return view;
    return nullptr;
}

// Prints "shown" as the browser's list first paints: the main window is on
// screen with the list's first rows (none on an empty folder).
class FirstPaint : public QObject {
public:
    bool shown = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!shown && event->type() == QEvent::Paint) {
            QAbstractItemView *list = browserList();
            if (list && watched == list->viewport()) {
                shown = true;
                std::printf("shown %d\n", list->model() ? list->model()->rowCount() : 0);
                std::fflush(stdout);
            }
        }
        return false;
    }
};

// One start-up of the program on `home`, as its main() runs it; prints "shown
// ROWS", then "listed ROWS" once the browser holds `expected` rows (or the wait
// ends), then "rss MIB".
int runChild(int argc, char **argv, const QString &home, int expected)
{
    bench::BenchStart::offscreen(argc);
    QApplication app(argc, argv);
    platform::setInstantWaits(true);
    bench::YesToAll yes;
    platform::setMessageService(&yes);
    quendal::InstallChineseTranslations(app);
    FirstPaint firstPaint;
    app.installEventFilter(&firstPaint);
    quendal::AppState state;
    state.ProgramDir = home;
    quendal::installFeatureWindows(state.Windows);
    quendal::installSharedServices(state.ProgramDir);
    quendal::installStartupRepairs(state);
    quendal::Startup startup(state);
    if (!startup.Main()) {
        std::fprintf(stderr, "the start-up on %s ended the program\n", qPrintable(home));
        return 2;
    }
    QElapsedTimer painting;
    painting.start();
    while (!firstPaint.shown && painting.elapsed() < kListWaitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    app.removeEventFilter(&firstPaint);

    QElapsedTimer waited;
    waited.start();
    int rows = 0;
    for (;;) {
        QAbstractItemView *list = browserList();
        rows = list && list->model() ? list->model()->rowCount() : 0;
        if (rows >= expected || waited.elapsed() > kListWaitMs)
            break;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    std::printf("listed %d\n", rows);
    std::printf("rss %.2f\n", residentMiB());
    std::fflush(stdout);
    platform::setMessageService(nullptr);
    std::fflush(nullptr);
    // The windows and the connection go with the process; nothing is saved.
    std::_Exit(0);
}

struct StartupRun {
    double shownUs = 0;
    int shownRows = 0;
    double listedUs = 0;
    int rows = 0;
    double rssMiB = 0;
};

StartupRun startOnce(const QString &home, int expected)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    StartupRun run;
    QElapsedTimer t;
    t.start();
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), home, QString::number(expected)});
    QByteArray pending;
    while (child.state() != QProcess::NotRunning || child.bytesAvailable() > 0) {
        child.waitForReadyRead(50);
        const double now = double(t.nsecsElapsed()) / 1000.0;
        pending += child.readAll();
        for (int nl = pending.indexOf('\n'); nl >= 0; nl = pending.indexOf('\n')) {
            const QByteArray line = pending.left(nl).trimmed();
            pending.remove(0, nl + 1);
            if (line.startsWith("shown ")) {
                run.shownUs = now;
                run.shownRows = line.mid(6).toInt();
            } else if (line.startsWith("listed ")) {
                run.listedUs = now;
                run.rows = line.mid(7).toInt();
            } else if (line.startsWith("rss "))
                run.rssMiB = line.mid(4).toDouble();
        }
        if (child.state() == QProcess::NotRunning && child.bytesAvailable() == 0)
            break;
    }
    child.waitForFinished();
    if (child.exitCode() != 0 || run.shownUs <= 0) {
        std::fprintf(stderr, "the start-up on %s failed\n", qPrintable(home));
        std::exit(2);
    }
    return run;
}

// Medians over kRuns start-ups (each value on its own).
StartupRun startMedian(const QString &home, int expected)
{
    std::vector<StartupRun> runs;
    for (int i = 0; i < kRuns; ++i)
        runs.push_back(startOnce(home, expected));
    const auto median = [&](double StartupRun::*field) {
        std::vector<double> v;
        for (const StartupRun &r : runs)
            v.push_back(r.*field);
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    StartupRun m;
    m.shownUs = median(&StartupRun::shownUs);
    m.listedUs = median(&StartupRun::listedUs);
    m.rssMiB = median(&StartupRun::rssMiB);
    m.rows = runs.front().rows;
    m.shownRows = runs.front().shownRows;
    return m;
}

// The browser lists the current unit's candidates and those of all units below it.
void listEveryone(const QString &home)
{
    const QString file = QDir(home).filePath(quendal::files::BrowseOptions);
    if (!platform::writeProfileString(file, QStringLiteral("Person"), QStringLiteral("ListType"),
                                      QStringLiteral("2"))) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
        std::exit(2);
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--child") == 0)
        return runChild(argc, argv, QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt());

    bench::BenchStart start(argc, argv, "startup_bench");
    std::printf("preparing the folders in %s ...\n", qPrintable(start.root));
    bench::Folder empty = bench::makeFolder(start.root, QStringLiteral("empty"), 0);
    bench::Folder full = bench::benchFolder(start.options, start.root, QStringLiteral("full"), bench::Photos::Shared);
    // The browser's list of everyone as the program opens it, stepped through on its own.
    const quendal::SqlCondition everyone =
        quendal::personUnitCondition(2, quendal::kUserUnitCode, quendal::kUserUnitLevCod, true);
    const double queryUs = bench::medianMicros(kRuns, nullptr, [&] {
        bench::stepThrough(full.db(), quendal::personListSql(everyone, false), everyone.values);
    });
    // The children open the databases themselves.
    const int count = full.count;
    for (bench::Folder *f : {&empty, &full}) {
        QSqlDatabase::database(f->connection).close();
        QSqlDatabase::removeDatabase(f->connection);
        listEveryone(f->dir);
    }
    std::printf("%d candidates, %d start-ups each\n", count, kRuns);

    const StartupRun bare = startMedian(empty.dir, 0);
    const StartupRun listed = startMedian(full.dir, count);
    std::printf(
        "(empty folder: shown %.0f ms, %.1f MiB; full: shown %.0f ms with %d rows, %d listed at %.0f ms, %.1f MiB; "
        "the list's query %.0f ms)\n",
        bare.shownUs / 1000, bare.rssMiB, listed.shownUs / 1000, listed.shownRows, listed.rows, listed.listedUs / 1000,
        listed.rssMiB, queryUs / 1000);
    if (listed.shownRows == 0 && count > 0) {
        std::fprintf(stderr, "the main window came without the list's first rows\n");
        return 1;
    }
    if (listed.rows < count) {
        std::fprintf(stderr, "the browser listed %d of %d candidates\n", listed.rows, count);
        return 1;
    }

    bool ok = true;
    ok &= bench::report({bench::sized("start-up with all %n listed: main window with the list's first screenful "
                                      "/ empty folder",
                                      count),
                         listed.shownUs, bare.shownUs, 2.0});
    ok &= bench::report(
        {bench::sized("the whole list in, while idle / (empty start-up + the list's bare query) (%n)", count),
         listed.listedUs, bare.shownUs + queryUs, 2.0});
    const double perCandidateKiB = (listed.rssMiB - bare.rssMiB) * 1024.0 / count;
    const bool memoryOk = perCandidateKiB <= 1.0;
    std::printf("%-58s %11.2f KiB  resident %8.1f MiB  empty %8.1f MiB  target <= 1.00 KiB  %s\n",
                bench::sized("resident memory per listed candidate (%n)", count).constData(), perCandidateKiB,
                listed.rssMiB, bare.rssMiB, memoryOk ? "ok" : "MISSED");
    ok &= memoryOk;
    return ok ? 0 : 1;
}
