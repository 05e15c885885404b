// Times the data exchange on a generated program folder of 10,000 candidates
// (or --count N, or a copy of the ready --folder DIR; every information set,
// photos) and checks each measurement against its target:
//   - writing the package of every candidate against the same rows stepped with
//     sqlite3, written as plain XML text and packed with the photos by libzip on
//     one thread (the photos stored, the XML deflated);
//   - the same package against those rows and that plain XML alone (no zip, the
//     photos not copied): what packing and the photos add to writing the XML;
//   - merging the unpacked package into an empty receiver against the same rows
//     inserted by sqlite3's prepared statements in one transaction;
//   - the peak memory each of the two adds, against the size of the package's
//     XML files (neither may hold the whole package in memory).
//
//   exchange_bench [--count N | --folder DIR] [WORKDIR]
//   exchange_bench --peak export|merge WORKDIR
//
// One line per measurement (value, baseline, ratio, target), each measurement and
// its baseline run by turns; exits non-zero when a target is missed. Offscreen; the folders go into WORKDIR (a temporary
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
#include "exchange/PackageMerge.h"

#include "archive/Bundra.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlField>

#include <zip.h>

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

// One file of the package and the query that fills it.
struct PackageQuery {
    QString name;
    QString sql;
};

// The queries a package of every candidate reads, without the id filter (every
// candidate is in it), keyed by the file they fill.
QVector<PackageQuery> packageQueries(const InfoTableList &sets)
{
    QVector<PackageQuery> q;
    q.append(
        {QStringLiteral("PersonLst"),
         QStringLiteral("SELECT A01.A0199, A01.A00, A01.A0101, A01.A0115, strftime('%Y-%m-%d', A01.A0104) AS A0104, "
                        "GB2261_A0102.DmCpt AS A0102, "
                        "KDTB76_A0115A.DmCod AS dmCod, KDTB76_A0115A.DmCpt AS A0115A FROM A01 "
                        "LEFT JOIN GB2261 AS GB2261_A0102 ON A01.A0102 = GB2261_A0102.DmCod "
                        "LEFT JOIN KDTB76 AS KDTB76_A0115A ON A01.A0115A = KDTB76_A0115A.DmCod "
                        "ORDER BY A01.A0199")});
    q.append({QStringLiteral("UnitCod"),
              QStringLiteral("SELECT DmCod AS Dmcod, DmCpt, DmLevCod FROM KDTB76 WHERE DmCod = '001000000000000'")});
    for (const InfoTableEntry &e : sets) {
        if (e.isUnitTable())
            q.append({e.TblName, QStringLiteral("SELECT * FROM KDTB76 ORDER BY length(DmLevCod), DmLevCod")});
        else if (e.TblName.compare(QStringLiteral("A01"), Qt::CaseInsensitive) == 0)
            q.append({e.TblName, QStringLiteral("SELECT * FROM A01 ORDER BY A0199")});
        else if (e.MultiRow)
            q.append({e.TblName,
                      QStringLiteral("SELECT * FROM \"%1\" ORDER BY A00, \"%2\"").arg(e.TblName, e.TblName + "99")});
        else
            q.append({e.TblName, QStringLiteral("SELECT * FROM \"%1\" ORDER BY A00").arg(e.TblName)});
    }
    q.append({QStringLiteral("Version"),
              QStringLiteral("SELECT VerCod, Ver, VerRemark, VerValue FROM Version ORDER BY VerCod")});
    return q;
}

// `text` as the value of an attribute in single quotes.
void escapeInto(const char *text, int n, QByteArray &out)
{
    for (int i = 0; i < n; ++i) {
        const char c = text[i];
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '\'': out += "&apos;"; break;
        case '"': out += "&quot;"; break;
        case '\n': out += "&#10;"; break;
        case '\r': out += "&#13;"; break;
        case '\t': out += "&#9;"; break;
        default: out += c;
        }
    }
}

// One package file as plain text: the schema's column names, then a row element per
// row with every value as its text; Null, and a blank in a column not declared as
// text, left out as the package leaves them out.
void writePlainFile(const BareSqlite &bare, const QString &sql, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(2);
    }
    sqlite3_stmt *q = bare.prepare(sql);
    const int columns = sqlite3_column_count(q);
    QList<QByteArray> names;
    QVector<bool> textColumn(columns);
    QByteArray out = "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882'\n"
                     "\txmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'\n"
                     "\txmlns:rs='urn:schemas-microsoft-com:rowset'\n\txmlns:z='#RowsetSchema'>\n"
                     "<s:Schema id='RowsetSchema'>\n\t<s:ElementType name='row' content='eltOnly'>\n";
    for (int c = 0; c < columns; ++c) {
        names << sqlite3_column_name(q, c);
        const QByteArray declared = QByteArray(sqlite3_column_decltype(q, c)).toUpper();
        textColumn[c] = declared.isEmpty() || declared.contains("CHAR") || declared.contains("TEXT") ||
                        declared.contains("CLOB");
        out += "\t\t<s:AttributeType name='" + names.last() + "' rs:number='" + QByteArray::number(c + 1) +
               "' rs:nullable='true'>\n\t\t\t<s:datatype dt:type='string' dt:maxLength='536870910' "
               "rs:long='true'/>\n\t\t</s:AttributeType>\n";
    }
    out += "\t\t<s:extends type='rs:rowbase'/>\n\t</s:ElementType>\n</s:Schema>\n<rs:data>\n";
    int rc;
    while ((rc = sqlite3_step(q)) == SQLITE_ROW) {
        out += "<z:row";
        for (int c = 0; c < columns; ++c) {
            if (sqlite3_column_type(q, c) == SQLITE_NULL)
                continue;
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(q, c));
            const int n = sqlite3_column_bytes(q, c);
            if (!textColumn[c] && QByteArray::fromRawData(text, n).trimmed().isEmpty())
                continue;
            out += ' ' + names[c] + "='";
            escapeInto(text, n, out);
            out += '\'';
        }
        out += "/>\n";
        if (out.size() > (1 << 20)) {
            file.write(out);
            out.clear();
        }
    }
    sqlite3_finalize(q);
    out += "</rs:data>\n</xml>\n";
    if (rc != SQLITE_DONE || file.write(out) != out.size() || !file.flush()) {
        std::fprintf(stderr, "the plain writing of %s failed\n", qPrintable(path));
        std::exit(2);
    }
}

// Every package file as plain XML text into `work`; their paths.
QStringList writePlainXml(const BareSqlite &bare, const QVector<PackageQuery> &queries, const QString &work)
{
    QDir(work).removeRecursively();
    QDir().mkpath(work);
    QStringList paths;
    for (const PackageQuery &file : queries) {
        paths << QDir(work).filePath(file.name + QStringLiteral(".xml"));
        writePlainFile(bare, file.sql, paths.last());
    }
    return paths;
}

// The files packed by libzip on this thread, as its plain use makes a zip: the XML
// deflated at its default level, the photos (JPEG, which does not deflate) stored.
void plainZip(const QStringList &files, const QString &zipPath)
{
    QFile::remove(zipPath);
    int error = 0;
    zip_t *zip = zip_open(QFile::encodeName(zipPath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip) {
        std::fprintf(stderr, "libzip cannot make %s\n", qPrintable(zipPath));
        std::exit(2);
    }
    for (const QString &path : files) {
        zip_source_t *source = zip_source_file(zip, QFile::encodeName(path).constData(), 0, -1);
        const zip_int64_t index =
            source ? zip_file_add(zip, QFileInfo(path).fileName().toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            std::fprintf(stderr, "libzip cannot add %s: %s\n", qPrintable(path), zip_strerror(zip));
            std::exit(2);
        }
        if (path.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive))
            zip_set_file_compression(zip, index, ZIP_CM_STORE, 0);
    }
    if (zip_close(zip) != 0) {
        std::fprintf(stderr, "libzip cannot write %s: %s\n", qPrintable(zipPath), zip_strerror(zip));
        std::exit(2);
    }
}

// The baseline of the package: the plain XML files and the photos, packed.
void plainPackage(const BareSqlite &bare, const QVector<PackageQuery> &queries, const QString &work,
                  const QString &photos, const QString &zipPath)
{
    QStringList files = writePlainXml(bare, queries, work);
    for (const QFileInfo &photo : QDir(photos).entryInfoList({QStringLiteral("*.jpg")}, QDir::Files))
        files << photo.filePath();
    plainZip(files, zipPath);
}

struct TableRows {
    QString table;
    QStringList columns;
    QVector<QVector<QVariant>> rows;
};

// Every row of every set of the sender, in memory: what the baseline inserts.
QVector<TableRows> readSets(const BareSqlite &bare, const InfoTableList &sets)
{
    QVector<TableRows> all;
    for (const InfoTableEntry &e : sets) {
        TableRows t{e.TblName, {}, {}};
        bare.step(QStringLiteral("SELECT * FROM \"%1\"").arg(e.TblName), {}, [&](sqlite3_stmt *q) {
            const int n = sqlite3_column_count(q);
            if (t.columns.isEmpty())
                for (int c = 0; c < n; ++c)
                    t.columns << QString::fromUtf8(sqlite3_column_name(q, c));
            QVector<QVariant> row(n);
            for (int c = 0; c < n; ++c) {
                switch (sqlite3_column_type(q, c)) {
                case SQLITE_INTEGER: row[c] = qint64(sqlite3_column_int64(q, c)); break;
                case SQLITE_FLOAT: row[c] = sqlite3_column_double(q, c); break;
                case SQLITE_NULL: break;
                default: row[c] = BareSqlite::text(q, c);
                }
            }
            t.rows.append(row);
        });
        all.append(t);
    }
    return all;
}

// The rows inserted by prepared statements in one transaction, on a connection of
// sqlite3's own to the receiver's database.
void plainInserts(const QString &database, const QVector<TableRows> &tables)
{
    const BareSqlite bare(database, true);
    bare.exec(QStringLiteral("PRAGMA foreign_keys = ON"));
    bare.exec(QStringLiteral("begin"));
    for (const TableRows &t : tables) {
        if (t.rows.isEmpty())
            continue;
        QStringList quoted, marks;
        for (const QString &c : t.columns) {
            quoted << QLatin1Char('"') + c + QLatin1Char('"');
            marks << QStringLiteral("?");
        }
        // The receiver keeps its own root unit; the sender's replaces it.
        sqlite3_stmt *q = bare.prepare(QStringLiteral("INSERT OR REPLACE INTO \"%1\" (%2) VALUES (%3)")
                                           .arg(t.table, quoted.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
        for (const auto &row : t.rows) {
            for (int c = 0; c < row.size(); ++c)
                BareSqlite::bind(q, c + 1, row[c]);
            if (sqlite3_step(q) != SQLITE_DONE) {
                std::fprintf(stderr, "baseline insert into %s failed: %s\n", qPrintable(t.table),
                             sqlite3_errmsg(bare.handle()));
                std::exit(2);
            }
            sqlite3_reset(q);
        }
        sqlite3_finalize(q);
    }
    bare.exec(QStringLiteral("commit"));
}

// An empty receiver's database for the baseline: the template database alone.
QString plainReceiver(const QString &root)
{
    const QString dir = QDir(root).filePath(QStringLiteral("plainReceiver"));
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    const QString db = QDir(dir).filePath(files::Database);
    if (!QFile::copy(QStringLiteral(QUENDAL_DB_TEMPLATE), db)) {
        std::fprintf(stderr, "cannot copy the template database to %s\n", qPrintable(db));
        std::exit(2);
    }
    QFile(db).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return db;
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
    const BareSqlite bare(sender.database());
    const QVector<PackageQuery> queries = packageQueries(sets);
    bool exported = true;
    const Side exportSide{[&] { exported = PersonDataEmport(senderState, package, ids) && exported; },
                          [&] { QFile::remove(package); }};
    const Timings packed = alternate(
        runs, exportSide, {[&] { plainPackage(bare, queries, plainWork, senderState.PhotoPath, plainZip); }});
    if (!exported) {
        std::fprintf(stderr, "the package was not written\n");
        return 2;
    }
    std::printf("(package: %lld bytes; the plain zip: %lld bytes)\n",
                static_cast<long long>(QFileInfo(package).size()), static_cast<long long>(QFileInfo(plainZip).size()));
    ok &= report({sized("package of %n candidates", sender.count),
                  "the same rows stepped with sqlite3, written as plain XML text and packed with the photos by "
                  "libzip on one thread",
                  packed, 2.0});
    const QString xmlWork = QDir(root).filePath(QStringLiteral("xmlTemp"));
    ok &= report({sized("package of %n candidates", sender.count),
                  "every set row stepped with sqlite3 and written as plain XML text, no zip, no photos",
                  alternate(runs, exportSide, {[&] { writePlainXml(bare, queries, xmlWork); }}), 2.0});

    const QString unpacked = QDir(root).filePath(QStringLiteral("unpacked"));
    unpack(package, unpacked);
    const qint64 xml = xmlBytes(unpacked);
    std::printf("package: %lld bytes, of which %lld bytes of XML; the plain XML %lld bytes\n",
                static_cast<long long>(QFileInfo(package).size()), static_cast<long long>(xml),
                static_cast<long long>(xmlBytes(xmlWork)));

    // Import into an empty receiver.
    AppState receiverState;
    bool merged = true;
    const QVector<TableRows> rows = readSets(bare, sets);
    QString plainDatabase;
    const Timings merging = alternate(
        runs,
        {[&] {
             merged =
                 MergePackage(receiverState, unpacked, ids, QStringLiteral("001")) == MergeOutcome::Merged && merged;
         },
         [&] {
             const Folder receiver = emptyReceiver(root, QStringLiteral("receiver"));
             stateFor(receiverState, receiver);
         }},
        {[&] { plainInserts(plainDatabase, rows); }, [&] { plainDatabase = plainReceiver(root); }});
    if (!merged) {
        std::fprintf(stderr, "the package was not merged\n");
        return 2;
    }
    ok &= report({sized("merge of %n candidates", sender.count),
                  "the same rows inserted by sqlite3's prepared statements in one transaction", merging, 3.0});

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
