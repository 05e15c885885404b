#pragma once
// Shared pieces of the benchmark programs: generated program folders, medians
// of timings, and the report line with its target.

#include "bench/DossierGenerator.h"

#include "platform/Db.h"
#include "platform/Events.h"
#include "platform/MessageBox.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace bench {

struct Folder {
    QString dir;
    QString connection;
    QSqlDatabase db() const { return QSqlDatabase::database(connection); }
};

// Generates a program folder of `count` candidates under `root` and opens its database.
inline Folder makeFolder(const QString &root, const QString &name, int count, quint64 seed = 20261217,
                         const gendb::AwkwardOptions &awkward = {})
{
    gendb::GenerateOptions options;
    options.awkward = awkward;
    options.outDir = QDir(root).filePath(name);
    options.count = count;
    options.seed = seed;
    const gendb::GenerateReport report = gendb::DossierGenerator::run(options);
    if (!report.ok) {
        std::fprintf(stderr, "gendb failed: %s\n", qPrintable(report.error));
        std::exit(2);
    }
    Folder folder{options.outDir, QStringLiteral("bench-") + name};
    QString error;
    if (!platform::db::openDatabase(QDir(folder.dir).filePath(QStringLiteral("Quenbase.db")), folder.connection,
                                    &error)) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(folder.dir), qPrintable(error));
        std::exit(2);
    }
    return folder;
}

// The median of `runs` timings of `work`, in microseconds; `prepare` runs untimed before each.
inline double medianMicros(int runs, const std::function<void()> &prepare, const std::function<void()> &work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        if (prepare)
            prepare();
        QElapsedTimer t;
        t.start();
        work();
        times.push_back(double(t.nsecsElapsed()) / 1000.0);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Steps a query forward only and reads every value: the baseline of a list.
inline void stepThrough(const QSqlDatabase &db, const QString &sql, const QVariantList &params = {})
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(sql);
    for (const QVariant &v : params)
        q.addBindValue(v);
    q.exec();
    while (q.next())
        for (int c = 0, n = q.record().count(); c < n; ++c)
            (void)q.value(c);
}

// A window's widget by its object name, as a clerk finds it on screen (windows keep their
// widgets to themselves). A missing one ends the run.
template <typename T>
T *child(const QObject &window, const char *name)
{
    T *found = window.findChild<T *>(QLatin1String(name));
    if (!found) {
        std::fprintf(stderr, "no widget %s in %s\n", name, qPrintable(window.objectName()));
        std::exit(2);
    }
    return found;
}

// Every question answered Yes, every notice taken: the benchmarks run unattended.
class YesToAll : public platform::MessageService {
public:
    platform::Answer show(const platform::MessageRequest &r) override
    {
        return r.buttons == platform::Buttons::Ok ? platform::Answer::Ok : platform::Answer::Yes;
    }
};

// A benchmark's run: offscreen, unattended, with a folder of 100 and one of
// 10,000 generated candidates (under the first argument, else a temporary folder).
struct BenchRun {
    static int &offscreen(int &argc)
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        return argc;
    }

    BenchRun(int &argc, char **argv) : app(offscreen(argc), argv)
    {
        platform::setInstantWaits(true);
        platform::setMessageService(&yes);
        const QString root = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temp.path();
        std::printf("generating the folders in %s ...\n", qPrintable(root));
        small = makeFolder(root, QStringLiteral("small"), 100);
        large = makeFolder(root, QStringLiteral("large"), 10000);
    }
    ~BenchRun() { platform::setMessageService(nullptr); }

    QApplication app;
    YesToAll yes;
    QTemporaryDir temp;
    Folder small;
    Folder large;
};

struct Line {
    const char *what;
    double value;
    double baseline;
    double target; // largest ratio allowed
};

// Prints the line; false when the target is missed.
inline bool report(const Line &l)
{
    const double ratio = l.baseline > 0 ? l.value / l.baseline : 0;
    const bool ok = ratio <= l.target;
    std::printf("%-58s %11.1f us  baseline %11.1f us  ratio %6.2f  target <= %.2f  %s\n", l.what, l.value, l.baseline,
                ratio, l.target, ok ? "ok" : "MISSED");
    return ok;
}

} // namespace bench
