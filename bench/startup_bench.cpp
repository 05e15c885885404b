// startup_bench: the program's start-up with every candidate listed in the browser
// ("显示当前及其下属单位推选的所有人员") against its start-up on a folder without
// candidates, and the resident memory each listed candidate adds. Built, never run
// by the tests.
//
// Each start-up is a fresh process (this program again, with --child), timed from
// its launch: "shown" when the main window is on screen with the list's first
// screenful, "listed" when the browser holds every candidate (the rest of a long
// list comes while the program is idle). Both are held against the start-up on the
// empty folder alone; the start-ups on the two folders take turns.

#include "bench/BenchSupport.h"

#include "app/FeatureWiring.h"
#include "core/shell/AppState.h"
#include "core/shell/ProgramFiles.h"
#include "core/shell/Startup.h"
#include "platform/IniFile.h"

#include <QAbstractItemView>
#include <QProcess>

#include <cstring>
#include <unistd.h>

namespace {

constexpr int kRuns = 7;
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
    // The children open the databases themselves.
    const int count = full.count;
    for (bench::Folder *f : {&empty, &full}) {
        QSqlDatabase::database(f->connection).close();
        QSqlDatabase::removeDatabase(f->connection);
        listEveryone(f->dir);
    }
    std::printf("%d candidates, %d start-ups on each folder, by turns\n", count, kRuns);

    // By turns: the full folder, then the empty one.
    bench::Timings shown, listed;
    bench::Sample fullRss, emptyRss;
    int shownRows = -1, rows = count;
    for (int i = 0; i < kRuns; ++i) {
        const StartupRun withList = startOnce(full.dir, count);
        const StartupRun bare = startOnce(empty.dir, 0);
        shown.program.us.push_back(withList.shownUs);
        listed.program.us.push_back(withList.listedUs);
        shown.baseline.us.push_back(bare.shownUs);
        listed.baseline.us.push_back(bare.shownUs);
        fullRss.us.push_back(withList.rssMiB);
        emptyRss.us.push_back(bare.rssMiB);
        shownRows = shownRows < 0 ? withList.shownRows : std::min(shownRows, withList.shownRows);
        rows = std::min(rows, withList.rows);
    }
    std::printf("(full folder: the main window came with %d rows; %d listed)\n", shownRows, rows);
    if (shownRows == 0 && count > 0) {
        std::fprintf(stderr, "the main window came without the list's first rows\n");
        return 1;
    }
    if (rows < count) {
        std::fprintf(stderr, "the browser listed %d of %d candidates\n", rows, count);
        return 1;
    }

    bool ok = true;
    ok &= bench::report({bench::sized("start-up with all %n listed: main window with the list's first screenful", count),
                         "the start-up on an empty folder", shown, 2.0});
    // The whole list by idle time is held at 10,000 candidates; a larger folder is
    // held to its first screenful.
    ok &= bench::report({bench::sized("start-up to idle with all %n listed", count), "the start-up on an empty folder",
                         listed, 2.0, count <= 10000});
    const double perCandidateKiB = (fullRss.median() - emptyRss.median()) * 1024.0 / std::max(count, 1);
    const bool memoryOk = perCandidateKiB <= 1.0;
    std::printf("%s: %.2f KiB | resident %.1f MiB, empty %.1f MiB | target <= 1.00 KiB  %s\n",
                bench::sized("resident memory per listed candidate (%n)", count).constData(), perCandidateKiB,
                fullRss.median(), emptyRss.median(), memoryOk ? "ok" : "MISSED");
    ok &= memoryOk;
    return ok ? 0 : 1;
}
