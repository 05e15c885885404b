#pragma once
// Shared pieces of the benchmark programs: their command line, generated or
// ready program folders, the timing of a measurement against its baseline by turns
// (bench/Timing.h) and the bare SQLite of the baselines (bench/BareSqlite.h).

#include "bench/BareSqlite.h"
#include "bench/BenchOptions.h"
#include "bench/DossierGenerator.h"
#include "bench/Timing.h"

#include "platform/Db.h"
#include "platform/Events.h"
#include "platform/MessageBox.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <algorithm>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace bench {

struct Folder {
    QString dir;
    QString connection;
    int count = 0; // candidates when it was opened
    QSqlDatabase db() const { return QSqlDatabase::database(connection); }
    QString database() const { return QDir(dir).filePath(QStringLiteral("Quenbase.db")); }
};

// The shared command line of `argv`; prints the usage and ends the program on
// --help (0) or a mistake (2), before anything is written.
inline Options optionsOrExit(int argc, char **argv, const char *program)
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    Options options;
    QString text;
    switch (parseOptions(args, program, &options, &text)) {
    case Parsed::Help: std::fputs(qPrintable(text), stdout); std::exit(0);
    case Parsed::Error: std::fputs(qPrintable(text), stderr); std::exit(2);
    case Parsed::Run: break;
    }
    return options;
}

inline void openFolder(Folder &folder)
{
    QString error;
    if (!platform::db::openDatabase(QDir(folder.dir).filePath(QStringLiteral("Quenbase.db")), folder.connection,
                                    &error)) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(folder.dir), qPrintable(error));
        std::exit(2);
    }
    folder.count = platform::db::scalar(folder.db(), QStringLiteral("select count(*) from A01")).toInt();
}

// Ends the run unless `source` is a program folder.
inline void requireReadyFolder(const QString &source)
{
    if (!QFileInfo::exists(QDir(source).filePath(QStringLiteral("Quenbase.db")))) {
        std::fprintf(stderr, "%s is no program folder: it holds no Quenbase.db\n", qPrintable(source));
        std::exit(2);
    }
}

// How a copy of a ready folder reaches its photos: the benches that only read them
// share the original's; a bench that may delete them gets copies.
enum class Photos { Shared, Copied };

// A working copy of the ready program folder `source` as `root`/`name`, opened:
// its files copied, its photo folder shared or copied. The original is only read.
inline Folder copyReadyFolder(const QString &source, const QString &root, const QString &name, Photos photos)
{
    requireReadyFolder(source);
    const QDir from(source);
    const QDir to(QDir(root).filePath(name));
    // The copy's place is emptied first: it may not be the ready folder or hold it.
    const QString copyPath = QFileInfo(to.path()).canonicalFilePath();
    const QString readyPath = from.canonicalPath();
    if (!copyPath.isEmpty() && (readyPath == copyPath || readyPath.startsWith(copyPath + QLatin1Char('/')))) {
        std::fprintf(stderr, "%s would overwrite the ready folder: choose another work folder\n",
                     qPrintable(to.path()));
        std::exit(2);
    }
    std::printf("copying %s to %s ...\n", qPrintable(from.path()), qPrintable(to.path()));
    QDir(to.path()).removeRecursively();
    QDirIterator it(from.path(), QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    const QString photoDir = from.filePath(QStringLiteral("QuenPhotos"));
    bool ok = QDir().mkpath(to.path());
    if (photos == Photos::Shared && QFileInfo(photoDir).isDir())
        ok = ok && QFile::link(QFileInfo(photoDir).absoluteFilePath(), to.filePath(QStringLiteral("QuenPhotos")));
    while (ok && it.hasNext()) {
        const QFileInfo fi = it.nextFileInfo();
        const QString relative = from.relativeFilePath(fi.filePath());
        if (photos == Photos::Shared && (relative == u"QuenPhotos" || relative.startsWith(u"QuenPhotos/")))
            continue;
        ok = fi.isDir() ? QDir().mkpath(to.filePath(relative)) : QFile::copy(fi.filePath(), to.filePath(relative));
    }
    if (!ok) {
        std::fprintf(stderr, "cannot copy %s to %s\n", qPrintable(from.path()), qPrintable(to.path()));
        std::exit(2);
    }
    Folder folder{to.path(), QStringLiteral("bench-") + name};
    openFolder(folder);
    return folder;
}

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
    openFolder(folder);
    return folder;
}

// The measured folder: a copy of the ready one when --folder names it, else one of
// --count candidates generated under `root`.
inline Folder benchFolder(const Options &options, const QString &root, const QString &name, Photos photos,
                          const gendb::AwkwardOptions &awkward = {})
{
    if (!options.folder.isEmpty())
        return copyReadyFolder(options.folder, root, name, photos);
    return makeFolder(root, name, options.count, 20261217, awkward);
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

// The start of a benchmark: its command line read (--help and mistakes end it
// here), offscreen, unattended, with the work folder chosen.
struct BenchStart {
    static int &offscreen(int &argc)
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        return argc;
    }

    BenchStart(int &argc, char **argv, const char *program)
        : options(optionsOrExit(argc, argv, program)), app(offscreen(argc), argv)
    {
        platform::setInstantWaits(true);
        if (!options.folder.isEmpty())
            requireReadyFolder(options.folder);
        root = options.workDir.isEmpty() ? temp.path() : options.workDir;
        QDir().mkpath(root);
    }

    Options options;
    QApplication app;
    QTemporaryDir temp;
    QString root;
};

// A benchmark's run: a folder of 100 generated candidates and the measured one
// (--count generated, 10,000 by default, or a copy of --folder's).
struct BenchRun : BenchStart {
    BenchRun(int &argc, char **argv, const char *program, Photos photos = Photos::Shared)
        : BenchStart(argc, argv, program)
    {
        platform::setMessageService(&yes);
        std::printf("preparing the folders in %s ...\n", qPrintable(root));
        small = makeFolder(root, QStringLiteral("small"), 100);
        large = benchFolder(options, root, QStringLiteral("large"), photos);
        std::printf("%d candidates\n", large.count);
    }
    ~BenchRun() { platform::setMessageService(nullptr); }

    YesToAll yes;
    Folder small;
    Folder large;
};

// `text` with each "%n" replaced by `n` ("10,000"), for a line that names a count.
inline QByteArray sized(const char *text, int n) { return QByteArray(text).replace("%n", countText(n)); }

// Resident memory of this process in bytes, from /proc/self/statm; -1 where there is none.
// With `trimmed`, the heap's free pages go back to the system first, so that a
// measurement after it counts the pages a step really takes.
inline qint64 residentBytes(bool trimmed = false)
{
#ifdef __GLIBC__
    if (trimmed)
        malloc_trim(0);
#else
    (void)trimmed;
#endif
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = f.readAll().simplified().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * 4096 : -1;
}

// A memory line: bytes against an allowance in bytes; false when it is exceeded.
inline bool reportBytes(const QByteArray &what, double bytes, double allowance)
{
    const bool ok = bytes <= allowance;
    std::printf("%-58s %11.0f B   allowance %11.0f B   ratio %6.2f  target <= 1.00  %s\n", what.constData(), bytes,
                allowance, allowance > 0 ? bytes / allowance : 0, ok ? "ok" : "MISSED");
    return ok;
}

} // namespace bench
