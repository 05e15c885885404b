#include "DatabaseFaults.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include <sqlite3.h>

#include <atomic>

namespace {

// Shared by all files and connections of the process, and atomic because SQLite may write from
// several threads.
std::atomic<bool> g_full{false};
// Bytes by which all files together may still grow while g_full is set.
std::atomic<qint64> g_room{0};
sqlite3_vfs *g_base = nullptr;
sqlite3_vfs g_vfs{};
sqlite3_io_methods g_methods{};

// An open file of the base layer, with room for the base layer's own state after it.
struct FaultFile {
    sqlite3_file head;
    const sqlite3_io_methods *baseMethods;
    // The base layer's file follows.
    sqlite3_file *base() { return reinterpret_cast<sqlite3_file *>(this + 1); }
};

FaultFile *fault(sqlite3_file *f) { return reinterpret_cast<FaultFile *>(f); }

// Only growth counts. With a room of 10000, three appended pages of 4096 bytes leave 5904, then
// 1808, and the third fails. Overwriting existing bytes gives a growth of zero or less and
// succeeds even with no room, as on a really full disk.
int faultWrite(sqlite3_file *f, const void *data, int amount, sqlite3_int64 offset)
{
    FaultFile *file = fault(f);
    if (g_full) {
        sqlite3_int64 size = 0;
        if (file->baseMethods->xFileSize(file->base(), &size) != SQLITE_OK)
            return SQLITE_FULL;
        const qint64 growth = offset + amount - size;
        // fetch_sub returns the value before the subtraction, so the check and the deduction are
        // one step and two threads cannot spend the same bytes.
        if (growth > 0 && g_room.fetch_sub(growth) < growth) {
            // The refused write has pushed the counter below zero. Setting it to zero also means
            // that a smaller write cannot use what was left.
            g_room = 0;
            return SQLITE_FULL;
        }
    }
    return file->baseMethods->xWrite(file->base(), data, amount, offset);
}

// Shrinking a file does not give room back to the allowance.
int faultTruncate(sqlite3_file *f, sqlite3_int64 size) { return fault(f)->baseMethods->xTruncate(fault(f)->base(), size); }
int faultClose(sqlite3_file *f) { return fault(f)->baseMethods->xClose(fault(f)->base()); }
int faultRead(sqlite3_file *f, void *data, int amount, sqlite3_int64 offset)
{
    return fault(f)->baseMethods->xRead(fault(f)->base(), data, amount, offset);
}
int faultSync(sqlite3_file *f, int flags) { return fault(f)->baseMethods->xSync(fault(f)->base(), flags); }
int faultFileSize(sqlite3_file *f, sqlite3_int64 *size) { return fault(f)->baseMethods->xFileSize(fault(f)->base(), size); }
int faultLock(sqlite3_file *f, int lock) { return fault(f)->baseMethods->xLock(fault(f)->base(), lock); }
int faultUnlock(sqlite3_file *f, int lock) { return fault(f)->baseMethods->xUnlock(fault(f)->base(), lock); }
int faultCheckReservedLock(sqlite3_file *f, int *out)
{
    return fault(f)->baseMethods->xCheckReservedLock(fault(f)->base(), out);
}
int faultFileControl(sqlite3_file *f, int op, void *arg)
{
    return fault(f)->baseMethods->xFileControl(fault(f)->base(), op, arg);
}
int faultSectorSize(sqlite3_file *f) { return fault(f)->baseMethods->xSectorSize(fault(f)->base()); }
int faultDeviceCharacteristics(sqlite3_file *f)
{
    return fault(f)->baseMethods->xDeviceCharacteristics(fault(f)->base());
}

int faultOpen(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *f, int flags, int *outFlags)
{
    FaultFile *file = fault(f);
    // SQLite calls xClose after an open exactly when pMethods is set, so both pointers start as
    // null and a failed open is not closed by mistake.
    file->head.pMethods = nullptr;
    file->base()->pMethods = nullptr;
    const int rc = g_base->xOpen(g_base, name, file->base(), flags, outFlags);
    // A base file with methods is closed through ours, also after a failed open.
    if (file->base()->pMethods) {
        file->baseMethods = file->base()->pMethods;
        file->head.pMethods = &g_methods;
    }
    return rc;
}

// Passed through to the base layer.
int faultDelete(sqlite3_vfs *, const char *name, int syncDir) { return g_base->xDelete(g_base, name, syncDir); }
// The base layer must receive its own sqlite3_vfs as the first argument, not ours, because it may
// keep private data there.
int faultAccess(sqlite3_vfs *, const char *name, int flags, int *out) { return g_base->xAccess(g_base, name, flags, out); }
int faultFullPathname(sqlite3_vfs *, const char *name, int size, char *out)
{
    return g_base->xFullPathname(g_base, name, size, out);
}
void *faultDlOpen(sqlite3_vfs *, const char *name) { return g_base->xDlOpen(g_base, name); }
void faultDlError(sqlite3_vfs *, int size, char *out) { g_base->xDlError(g_base, size, out); }
void (*faultDlSym(sqlite3_vfs *, void *handle, const char *symbol))(void)
{
    return g_base->xDlSym(g_base, handle, symbol);
}
void faultDlClose(sqlite3_vfs *, void *handle) { g_base->xDlClose(g_base, handle); }
int faultRandomness(sqlite3_vfs *, int size, char *out) { return g_base->xRandomness(g_base, size, out); }
int faultSleep(sqlite3_vfs *, int micro) { return g_base->xSleep(g_base, micro); }
int faultCurrentTime(sqlite3_vfs *, double *out) { return g_base->xCurrentTime(g_base, out); }
int faultGetLastError(sqlite3_vfs *, int size, char *out) { return g_base->xGetLastError(g_base, size, out); }
int faultCurrentTimeInt64(sqlite3_vfs *, sqlite3_int64 *out) { return g_base->xCurrentTimeInt64(g_base, out); }

bool install()
{
    if (sqlite3_initialize() != SQLITE_OK)
        return false;
    // The default layer must be looked up before ours is registered as the default; otherwise this
    // would find our own and every call would recurse.
    g_base = sqlite3_vfs_find(nullptr);
    if (!g_base)
        return false;
    // Version 1 methods only: no memory-mapped pages and no shared memory, so that
    // every write passes through xWrite (the tests use rollback journals).
    g_methods.iVersion = 1;
    g_methods.xClose = faultClose;
    g_methods.xRead = faultRead;
    g_methods.xWrite = faultWrite;
    g_methods.xTruncate = faultTruncate;
    g_methods.xSync = faultSync;
    g_methods.xFileSize = faultFileSize;
    g_methods.xLock = faultLock;
    g_methods.xUnlock = faultUnlock;
    g_methods.xCheckReservedLock = faultCheckReservedLock;
    g_methods.xFileControl = faultFileControl;
    g_methods.xSectorSize = faultSectorSize;
    g_methods.xDeviceCharacteristics = faultDeviceCharacteristics;

    // Version 2 is the one that adds xCurrentTimeInt64. The system call hooks of version 3 are not
    // offered.
    g_vfs.iVersion = 2;
    // One allocation holds our header and, directly behind it, whatever the base layer needs. With
    // less, base() would point past the end of the memory.
    g_vfs.szOsFile = int(sizeof(FaultFile)) + g_base->szOsFile;
    g_vfs.mxPathname = g_base->mxPathname;
    g_vfs.zName = "quendal-test-faults";
    g_vfs.xOpen = faultOpen;
    g_vfs.xDelete = faultDelete;
    g_vfs.xAccess = faultAccess;
    g_vfs.xFullPathname = faultFullPathname;
    g_vfs.xDlOpen = faultDlOpen;
    g_vfs.xDlError = faultDlError;
    g_vfs.xDlSym = faultDlSym;
    g_vfs.xDlClose = faultDlClose;
    g_vfs.xRandomness = faultRandomness;
    g_vfs.xSleep = faultSleep;
    g_vfs.xCurrentTime = faultCurrentTime;
    g_vfs.xGetLastError = faultGetLastError;
    g_vfs.xCurrentTimeInt64 = faultCurrentTimeInt64;
    // The 1 makes this the default layer, so connections that name no layer get it. SQLite keeps
    // the pointer, which is why g_vfs and g_methods are static.
    return sqlite3_vfs_register(&g_vfs, 1) == SQLITE_OK;
}

// Before any test opens a connection.
const bool g_installed = install();

} // namespace

DiskFull::DiskFull(qint64 room)
{
    // The allowance is set before the fault is switched on, so no write is measured against an old
    // value. The destructor goes the other way round.
    g_room = room;
    g_full = true;
}
DiskFull::~DiskFull()
{
    // The state is global: when two of these objects overlap, the first one destroyed ends the
    // fault for both.
    g_full = false;
    g_room = 0;
}
bool DiskFull::available() { return g_installed; }

ReadOnlyDatabase::ReadOnlyDatabase(const QSqlDatabase &db) : m_db(db)
{
    QSqlQuery(m_db).exec(QStringLiteral("PRAGMA query_only = ON"));
}

ReadOnlyDatabase::~ReadOnlyDatabase() { QSqlQuery(m_db).exec(QStringLiteral("PRAGMA query_only = OFF")); }

// Built on the first call and kept until the program ends, so callers may hold references to the
// entries.
const QVector<DbFault> &dbFaults()
{
    static const QVector<DbFault> faults = {
        {"DiskFull", true, QStringLiteral("磁盘已满"), QStringLiteral("database or disk is full")},
        {"ReadOnly", false, QStringLiteral("数据库文件不能写入"), QStringLiteral("attempt to write a readonly database")},
    };
    return faults;
}

ScopedDbFault::ScopedDbFault(const DbFault &fault, const QSqlDatabase &db)
{
    // Exactly one of the two pointers is set, and its destruction ends the fault.
    if (fault.diskFull)
        m_full = std::make_unique<DiskFull>();
    else
        m_readOnly = std::make_unique<ReadOnlyDatabase>(db);
}

ScopedDbFault::~ScopedDbFault() = default;

// Copies the database without its journal, so SQLite cannot repair the copy by rolling back and
// reports the state of the main file as it stands. A sound file gives "ok"; otherwise the result
// holds the error or the problems found, one per line.
QString integrityOfFileAlone(const QString &path)
{
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("alone.db"));
    if (!QFile::copy(path, copy))
        return QStringLiteral("cannot copy ") + path;
    // A unique connection name keeps this from replacing a connection the test has open.
    const QString name = QStringLiteral("integrity-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QString result;
    {
        // The inner block destroys the query and the database handle before removeDatabase, which
        // would otherwise warn that the connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(copy);
        QSqlQuery q(db);
        if (!db.open())
            result = db.lastError().text();
        else if (!q.exec(QStringLiteral("PRAGMA integrity_check")))
            result = q.lastError().text();
        else
            while (q.next())
                result += (result.isEmpty() ? QString() : QStringLiteral("\n")) + q.value(0).toString();
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return result;
}

// QFileInfo gives size 0 for a missing file, so a missing journal and one truncated to nothing
// both count as none.
bool hasJournal(const QString &path) { return QFileInfo(path + QStringLiteral("-journal")).size() > 0; }
