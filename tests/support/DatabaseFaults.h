#pragma once
// Faults a database write really meets, made so that they hold for root too: no
// mount and no file mode is needed.
//
// DiskFull: while it lives, no database file of this process may grow (past the
// room it was given), as on a disk without a free block: SQLite's own file layer answers a write past a
// file's end (a journal, a new page) with SQLITE_FULL, exactly as it answers
// ENOSPC, so the program meets "database or disk is full" from the library.
// Writes within a file's present size still go through, as they would.
//
// ReadOnly: the connection may not write at all (query_only): SQLite answers
// every write with SQLITE_READONLY, "attempt to write a readonly database", as it
// does for a database file or folder that cannot be written or was moved away.
//
// The disk fault works through a file layer installed as SQLite's default when
// this file is linked in, so it reaches every connection opened afterwards,
// the program's own included.

#include <QSqlDatabase>
#include <QString>
#include <QVector>

#include <memory>

class DiskFull {
public:
    // `room`: the bytes by which the files may still grow before the disk is full, so
    // that a write can get its journal onto the disk and then run out while its pages
    // go into the database file, as on a disk that fills up during a commit.
    explicit DiskFull(qint64 room = 0);
    ~DiskFull();
    DiskFull(const DiskFull &) = delete;
    DiskFull &operator=(const DiskFull &) = delete;
    // Whether the file layer is in place (false: the test cannot make the fault).
    static bool available();
};

class ReadOnlyDatabase {
public:
    explicit ReadOnlyDatabase(const QSqlDatabase &db);
    ~ReadOnlyDatabase();
    ReadOnlyDatabase(const ReadOnlyDatabase &) = delete;
    ReadOnlyDatabase &operator=(const ReadOnlyDatabase &) = delete;

private:
    QSqlDatabase m_db;
};

// The two faults, as the tables of failed writes name them: how the clerk's sentence
// gives the cause, and the library's words that stand behind the details.
struct DbFault {
    const char *name; // a word for a test's name
    bool diskFull;    // else the connection cannot write
    QString reason;
    QString libraryText;
};
const QVector<DbFault> &dbFaults();

// The fault in place for the lifetime of the object, on the given connection.
class ScopedDbFault {
public:
    ScopedDbFault(const DbFault &fault, const QSqlDatabase &db);
    ~ScopedDbFault();

private:
    std::unique_ptr<DiskFull> m_full;
    std::unique_ptr<ReadOnlyDatabase> m_readOnly;
};

// SQLite's integrity check of the database file alone, read from a copy without
// whatever journal lies beside it: "ok" for a whole file, else what the check or the
// open reports. What a crash right now would leave of the data.
QString integrityOfFileAlone(const QString &path);
// The rollback journal beside the database file, when there is one that is not empty.
bool hasJournal(const QString &path);
