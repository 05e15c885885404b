// Times the data exchange on a generated program folder of 10,000 candidates
// (or --count N, or a copy of the ready --folder DIR; every information set,
// photos) and checks each measurement against its target:
//   - writing the package of every candidate against the same rows read by
//     plain queries, written by the rowset writer and packed with the photos;
//   - the same package against reading every set row and writing the same XML
//     (the package's queries and column declarations, no zip, the photos not
//     copied): what packing and the photos add to writing the XML;
//   - merging the unpacked package into an empty receiver against the same rows
//     inserted by plain prepared statements in one transaction;
//   - the peak memory each of the two adds, against the size of the package's
//     XML files (neither may hold the whole package in memory).
//
//   exchange_bench [--count N | --folder DIR] [WORKDIR]
//   exchange_bench --peak export|merge WORKDIR
//
// One line per measurement (value, baseline, ratio, target); exits non-zero
// when a target is missed. Offscreen; the folders go into WORKDIR (a temporary
// folder by default).
//
// Peak memory is measured in a fresh process each: in one process, memory freed
// by an earlier step is reused by a later one and hides its growth. The bench
// runs itself with --peak on the folders it has made (sender/, unpacked/); the
// child does the one operation and prints its time and the growth of its peak
// resident size over what it had before. Run by hand, that mode also times one
// merge or one export alone, for a profiler.

#include "bench/BenchSupport.h"

#include "core/shell/AppState.h"
#include "core/shell/ProgramFiles.h"
#include "core/shell/UserUnit.h"
#include "exchange/DataPackage.h"
#include "exchange/InfoTableList.h"
#include "exchange/PackageColumns.h"
#include "exchange/PackageMerge.h"

#include "archive/Bundra.h"
#include "formats/rowset/RowsetWriter.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlField>

using namespace bench;
using namespace quendal;

namespace {

// Resident and peak resident memory of this process, in bytes, from /proc.
qint64 statusBytes(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

// Starts a new peak: the kernel resets VmHWM to the current resident size.
void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

const char kPeakLine[] = "peak growth bytes:";

// An empty receiver: the template database and an empty photo folder.
Folder emptyReceiver(const QString &root, const QString &name)
{
    const QString dir = QDir(root).filePath(name);
    const QString connection = QStringLiteral("bench-") + name;
    if (QSqlDatabase::contains(connection)) {
        QSqlDatabase::database(connection, false).close();
        QSqlDatabase::removeDatabase(connection);
    }
    QDir(dir).removeRecursively();
    QDir().mkpath(QDir(dir).filePath(files::Photos));
    const QString db = QDir(dir).filePath(files::Database);
    if (!QFile::copy(QStringLiteral(QUENDAL_DB_TEMPLATE), db)) {
        std::fprintf(stderr, "cannot copy the template database to %s\n", qPrintable(db));
        std::exit(2);
    }
    QFile(db).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    Folder folder{dir, connection};
    QString error;
    if (!platform::db::openDatabase(db, folder.connection, &error)) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(db), qPrintable(error));
        std::exit(2);
    }
    return folder;
}

void stateFor(AppState &state, const Folder &f)
{
    state.ProgramDir = f.dir;
    state.DbConnName = f.connection;
    state.UserUnitCode = kUserUnitCode;
    state.PhotoPath = QDir(f.dir).filePath(files::Photos);
}

QStringList allIds(const QSqlDatabase &db)
{
    QStringList ids;
    auto rs = platform::db::query(db, QStringLiteral("SELECT A00 FROM A01 ORDER BY A0199"));
    for (; !rs.eof(); rs.moveNext())
        ids << rs.text(QStringLiteral("A00"));
    return ids;
}

// One file of the package: its query and how the package declares the columns
// of the query's result.
struct PackageQuery {
    QString name;
    QString sql;
    std::function<QVector<rowset::RowsetColumn>(const QStringList &)> columns;
};

// The queries a package of every candidate reads, without the id filter (every
// candidate is in it), keyed by the file they fill.
QVector<PackageQuery> packageQueries(const QSqlDatabase &db, const InfoTableList &sets)
{
    const auto fixed = [](const QVector<rowset::RowsetColumn> &columns) {
        return [columns](const QStringList &) { return columns; };
    };
    QStringList unitColumns;
    for (const rowset::RowsetColumn &c : PackageColumns::units())
        unitColumns << c.name;
    QVector<PackageQuery> q;
    q.append(
        {QStringLiteral("PersonLst"),
         QStringLiteral("SELECT A01.A0199, A01.A00, A01.A0101, A01.A0115, strftime('%Y-%m-%d', A01.A0104) AS A0104, "
                        "GB2261_A0102.DmCpt AS A0102, "
                        "KDTB76_A0115A.DmCod AS dmCod, KDTB76_A0115A.DmCpt AS A0115A FROM A01 "
                        "LEFT JOIN GB2261 AS GB2261_A0102 ON A01.A0102 = GB2261_A0102.DmCod "
                        "LEFT JOIN KDTB76 AS KDTB76_A0115A ON A01.A0115A = KDTB76_A0115A.DmCod "
                        "ORDER BY A01.A0199"),
         fixed(PackageColumns::personList())});
    q.append({QStringLiteral("UnitCod"),
              QStringLiteral("SELECT DmCod AS Dmcod, DmCpt, DmLevCod FROM KDTB76 WHERE DmCod = '001000000000000'"),
              fixed(PackageColumns::unitCode())});
    for (const InfoTableEntry &e : sets) {
        if (e.isUnitTable()) {
            q.append({e.TblName,
                      QStringLiteral("SELECT %1 FROM KDTB76 ORDER BY length(DmLevCod), DmLevCod")
                          .arg(unitColumns.join(QStringLiteral(", "))),
                      fixed(PackageColumns::units())});
            continue;
        }
        const PackageColumns kinds = PackageColumns::forSet(db, e.TblName);
        const auto declared = [kinds](const QStringList &names) { return kinds.columns(names); };
        if (e.TblName.compare(QStringLiteral("A01"), Qt::CaseInsensitive) == 0)
            q.append({e.TblName, QStringLiteral("SELECT * FROM A01 ORDER BY A0199"), declared});
        else if (e.MultiRow)
            q.append({e.TblName,
                      QStringLiteral("SELECT * FROM \"%1\" ORDER BY A00, \"%2\"").arg(e.TblName, e.TblName + "99"),
                      declared});
        else
            q.append({e.TblName, QStringLiteral("SELECT * FROM \"%1\" ORDER BY A00").arg(e.TblName), declared});
    }
    q.append({QStringLiteral("Version"),
              QStringLiteral("SELECT VerCod, Ver, VerRemark, VerValue FROM Version ORDER BY VerCod"),
              fixed(PackageColumns::version())});
    return q;
}

// How the plain writers declare their columns.
enum class Declared { AsLongText, AsThePackage };

// Reads every row of the package's files by plain queries and writes them with
// the rowset writer into `work`, each column declared as long text or as the
// package declares it.
void writePlainXml(const QSqlDatabase &db, const InfoTableList &sets, const QString &work, Declared declared)
{
    QDir(work).removeRecursively();
    QDir().mkpath(work);
    for (const PackageQuery &file : packageQueries(db, sets)) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(file.sql)) {
            std::fprintf(stderr, "baseline query failed: %s\n", qPrintable(q.lastError().text()));
            std::exit(2);
        }
        QFile out(QDir(work).filePath(file.name + QStringLiteral(".xml")));
        out.open(QIODevice::WriteOnly);
        rowset::RowsetWriter writer(&out);
        const QSqlRecord record = q.record();
        QStringList names;
        for (int c = 0; c < record.count(); ++c)
            names << record.fieldName(c);
        QVector<rowset::RowsetColumn> columns;
        if (declared == Declared::AsThePackage) {
            columns = file.columns(names);
        } else {
            for (const QString &name : std::as_const(names))
                columns.append(rowset::RowsetColumn::longText(name));
        }
        writer.begin(columns);
        // As the package writes them, a blank in a number, date or yes/no column is no value.
        QVector<bool> blankIsNull(columns.size());
        for (int c = 0; c < columns.size(); ++c)
            blankIsNull[c] = declared == Declared::AsThePackage &&
                             columns[c].kind != rowset::RowsetColumn::Kind::Text &&
                             columns[c].kind != rowset::RowsetColumn::Kind::LongText;
        QVector<QVariant> row(record.count());
        while (q.next()) {
            for (int c = 0; c < row.size(); ++c) {
                row[c] = q.value(c);
                if (blankIsNull[c] && row[c].typeId() == QMetaType::QString && row[c].toString().trimmed().isEmpty())
                    row[c] = QVariant();
            }
            writer.writeRow(row);
        }
        if (!writer.finish()) {
            std::fprintf(stderr, "baseline write of %s failed: %s\n", qPrintable(file.name),
                         qPrintable(writer.errorString()));
            std::exit(2);
        }
    }
}

// The baseline of the package: plain queries, every column written as long
// text, the XML files and the photos packed.
void plainPackage(const QSqlDatabase &db, const InfoTableList &sets, const QString &work, const QString &photos,
                  const QString &zipPath)
{
    writePlainXml(db, sets, work, Declared::AsLongText);
    QFile::remove(zipPath);
    bundra::cZip zip;
    zip.ClearFileSpecs();
    zip.AddFileSpec(QDir(work).filePath(QStringLiteral("*.*")));
    zip.AddFileSpec(QDir(photos).filePath(QStringLiteral("*.jpg")));
    zip.setAllowAppend(false);
    zip.setZipFile(zipPath);
    zip.Zip();
}

struct TableRows {
    QString table;
    QStringList columns;
    QVector<QVector<QVariant>> rows;
};

// Every row of every set of the sender, in memory: what the baseline inserts.
QVector<TableRows> readSets(const QSqlDatabase &db, const InfoTableList &sets)
{
    QVector<TableRows> all;
    for (const InfoTableEntry &e : sets) {
        TableRows t{e.TblName, {}, {}};
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.exec(QStringLiteral("SELECT * FROM \"%1\"").arg(e.TblName));
        const QSqlRecord record = q.record();
        for (int c = 0; c < record.count(); ++c)
            t.columns << record.fieldName(c);
        while (q.next()) {
            QVector<QVariant> row(record.count());
            for (int c = 0; c < row.size(); ++c)
                row[c] = q.value(c);
            t.rows.append(row);
        }
        all.append(t);
    }
    return all;
}

void plainInserts(const QSqlDatabase &db, const QVector<TableRows> &tables)
{
    platform::db::Transaction tx(db);
    for (const TableRows &t : tables) {
        QStringList quoted;
        for (const QString &c : t.columns)
            quoted << QLatin1Char('"') + c + QLatin1Char('"');
        QSqlQuery q(db);
        // The receiver keeps its own root unit; the sender's replaces it.
        q.prepare(QStringLiteral("INSERT OR REPLACE INTO \"%1\" (%2) VALUES %3")
                      .arg(t.table, quoted.join(QLatin1Char(',')), platform::db::placeholders(t.columns.size())));
        for (const auto &row : t.rows) {
            for (int c = 0; c < row.size(); ++c)
                q.bindValue(c, row[c]);
            if (!q.exec()) {
                std::fprintf(stderr, "baseline insert into %s failed: %s\n", qPrintable(t.table),
                             qPrintable(q.lastError().text()));
                std::exit(2);
            }
        }
    }
    tx.commit();
}

qint64 xmlBytes(const QString &folder)
{
    qint64 total = 0;
    for (const QFileInfo &info : QDir(folder).entryInfoList({QStringLiteral("*.xml")}, QDir::Files))
        total += info.size();
    return total;
}

void unpack(const QString &zipPath, const QString &folder)
{
    QDir(folder).removeRecursively();
    bundra::cUnzip unzip;
    unzip.setOverwriteExisting(true);
    unzip.setZipFile(zipPath);
    unzip.setUnzipFolder(folder);
    if (!unzip.Unzip()) {
        std::fprintf(stderr, "cannot unpack %s: %s\n", qPrintable(zipPath), qPrintable(unzip.LastError()));
        std::exit(2);
    }
}

// The child's side of a memory measurement: one operation on the folders an
// earlier run made, its time and its peak growth printed. 0 when it succeeded.
int peakChild(const QString &what, const QString &root)
{
    const Folder sender{QDir(root).filePath(QStringLiteral("sender")), QStringLiteral("bench-sender")};
    QString error;
    if (!platform::db::openDatabase(QDir(sender.dir).filePath(files::Database), sender.connection, &error)) {
        std::fprintf(stderr, "cannot open the sender in %s (run the whole bench once first): %s\n",
                     qPrintable(sender.dir), qPrintable(error));
        return 2;
    }
    const QStringList ids = allIds(sender.db());
    AppState state;
    std::function<bool()> work;
    if (what == QLatin1String("export")) {
        stateFor(state, sender);
        const QString package = QDir(root).filePath(QStringLiteral("peak.arj"));
        QFile::remove(package);
        work = [&state, package, &ids] { return PersonDataEmport(state, package, ids); };
    } else if (what == QLatin1String("merge")) {
        const Folder receiver = emptyReceiver(root, QStringLiteral("peakReceiver"));
        stateFor(state, receiver);
        const QString unpacked = QDir(root).filePath(QStringLiteral("unpacked"));
        work = [&state, unpacked, &ids] {
            return MergePackage(state, unpacked, ids, QStringLiteral("001")) == MergeOutcome::Merged;
        };
    } else {
        std::fprintf(stderr, "--peak takes export or merge\n");
        return 2;
    }
    // The kernel restarts the peak at the current resident size.
    resetPeak();
    const qint64 before = statusBytes("VmRSS");
    QElapsedTimer timer;
    timer.start();
    const bool done = work();
    const double us = double(timer.nsecsElapsed()) / 1000.0;
    const qint64 peak = statusBytes("VmHWM");
    std::printf("%s %s in %.1f us\n", qPrintable(what), done ? "done" : "FAILED", us);
    std::printf("%s %lld\n", kPeakLine, static_cast<long long>(before < 0 || peak < 0 ? -1 : peak - before));
    return done ? 0 : 1;
}

// Runs `exchange_bench --peak what root` and reads the growth it prints; -1 when it failed.
qint64 peakGrowthInChild(const char *what, const QString &root)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--peak"), QLatin1String(what), root});
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        std::fprintf(stderr, "the %s measurement failed\n", what);
        return -1;
    }
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        if (line.startsWith(kPeakLine))
            return line.mid(int(sizeof kPeakLine) - 1).trimmed().toLongLong();
    }
    return -1;
}

} // namespace

int main(int argc, char **argv)
{
    // The memory measurement's child has its own command line.
    if (argc == 4 && qstrcmp(argv[1], "--peak") == 0) {
        QApplication app(BenchStart::offscreen(argc), argv);
        platform::setInstantWaits(true);
        YesToAll yes;
        platform::setMessageService(&yes);
        const int result = peakChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
        platform::setMessageService(nullptr);
        return result;
    }
    BenchStart start(argc, argv, "exchange_bench");
    YesToAll yes;
    platform::setMessageService(&yes);
    const QString root = start.root;
    std::printf("preparing the folder in %s ...\n", qPrintable(root));
    const Folder sender = benchFolder(start.options, root, QStringLiteral("sender"), Photos::Shared);

    AppState senderState;
    stateFor(senderState, sender);
    const QStringList ids = allIds(sender.db());
    InfoTableList sets;
    if (!GetInfoTableList(sender.db(), sets))
        return 2;
    const QString package = QDir(root).filePath(QStringLiteral("sender.arj"));
    const QString plainZip = QDir(root).filePath(QStringLiteral("plain.arj"));
    const QString plainWork = QDir(root).filePath(QStringLiteral("plainTemp"));
    constexpr int runs = 3;

    bool ok = true;
    std::printf("%lld candidates\n", static_cast<long long>(ids.size()));

    // Export.
    bool exported = true;
    const double exportUs = medianMicros(
        runs, [&] { QFile::remove(package); },
        [&] { exported = PersonDataEmport(senderState, package, ids) && exported; });
    if (!exported) {
        std::fprintf(stderr, "the package was not written\n");
        return 2;
    }
    const double plainExportUs = medianMicros(
        runs, nullptr, [&] { plainPackage(sender.db(), sets, plainWork, senderState.PhotoPath, plainZip); });
    ok &= report(
        {sized("package of %n candidates (plain queries, writer, zip)", sender.count), exportUs, plainExportUs, 2.0});
    const QString xmlWork = QDir(root).filePath(QStringLiteral("xmlTemp"));
    const double xmlUs =
        medianMicros(runs, nullptr, [&] { writePlainXml(sender.db(), sets, xmlWork, Declared::AsThePackage); });
    ok &= report({sized("package of %n (set rows read, same XML written)", sender.count), exportUs, xmlUs, 2.0});

    const QString unpacked = QDir(root).filePath(QStringLiteral("unpacked"));
    unpack(package, unpacked);
    const qint64 xml = xmlBytes(unpacked);
    std::printf("package: %lld bytes, of which %lld bytes of XML\n", static_cast<long long>(QFileInfo(package).size()),
                static_cast<long long>(xml));

    // Import into an empty receiver.
    AppState receiverState;
    bool merged = true;
    const double importUs = medianMicros(
        runs,
        [&] {
            const Folder receiver = emptyReceiver(root, QStringLiteral("receiver"));
            stateFor(receiverState, receiver);
        },
        [&] {
            merged =
                MergePackage(receiverState, unpacked, ids, QStringLiteral("001")) == MergeOutcome::Merged && merged;
        });
    if (!merged) {
        std::fprintf(stderr, "the package was not merged\n");
        return 2;
    }
    const QVector<TableRows> rows = readSets(sender.db(), sets);
    Folder plainReceiver;
    const double plainImportUs = medianMicros(
        runs, [&] { plainReceiver = emptyReceiver(root, QStringLiteral("plainReceiver")); },
        [&] { plainInserts(plainReceiver.db(), rows); });
    ok &=
        report({sized("merge of %n candidates (plain prepared inserts)", sender.count), importUs, plainImportUs, 3.0});

    // Peak memory: what each adds, against the XML it writes or reads, each in a fresh process.
    const qint64 exportPeak = peakGrowthInChild("export", root);
    const qint64 importPeak = peakGrowthInChild("merge", root);
    const auto memoryLine = [&](const char *what, qint64 peak) {
        const bool fits = peak >= 0 && peak < xml;
        std::printf("%-58s %11.1f MB  limit    %11.1f MB  ratio %6.2f  target <  1.00  %s\n", what, peak / 1048576.0,
                    xml / 1048576.0, xml > 0 ? double(peak) / double(xml) : 0.0, fits ? "ok" : "MISSED");
        return fits;
    };
    ok &= memoryLine("peak memory added by the package writer", exportPeak);
    ok &= memoryLine("peak memory added by the merge", importPeak);

    platform::setMessageService(nullptr);
    return ok ? 0 : 1;
}
