#pragma once
// The baselines' own way into a program folder's database: SQLite's C interface on a
// connection of its own, sharing no code with the program's database layer or with
// the driver the program reads through. Stepping a statement reads every value of
// every row, its texts decoded, as any reader that keeps them must.

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace bench {

class BareSqlite {
public:
    // Opens `file`; a failure ends the run.
    explicit BareSqlite(const QString &file, bool writable = false)
    {
        const int flags = writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
        if (sqlite3_open_v2(file.toUtf8().constData(), &db_, flags, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "sqlite3 cannot open %s: %s\n", qPrintable(file), sqlite3_errmsg(db_));
            std::exit(2);
        }
        sqlite3_busy_timeout(db_, 10000);
    }
    ~BareSqlite() { sqlite3_close(db_); }
    BareSqlite(const BareSqlite &) = delete;
    BareSqlite &operator=(const BareSqlite &) = delete;

    sqlite3 *handle() const { return db_; }

    // A prepared statement with `params` bound in order; a failure ends the run.
    sqlite3_stmt *prepare(const QString &sql, const QVariantList &params = {}) const
    {
        sqlite3_stmt *stmt = nullptr;
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(db_, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK)
            fail(sql);
        for (int i = 0; i < params.size(); ++i)
            if (bind(stmt, i + 1, params.at(i)) != SQLITE_OK)
                fail(sql);
        return stmt;
    }

    // Binds `v` to parameter `index` (from 1): whole numbers and reals as such, Null as
    // Null, anything else as text.
    static int bind(sqlite3_stmt *stmt, int index, const QVariant &v)
    {
        if (v.isNull())
            return sqlite3_bind_null(stmt, index);
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::Bool: return sqlite3_bind_int64(stmt, index, v.toLongLong());
        case QMetaType::Double: return sqlite3_bind_double(stmt, index, v.toDouble());
        default: {
            const QByteArray bytes = v.toString().toUtf8();
            return sqlite3_bind_text(stmt, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        }
        }
    }

    // Steps `sql` through, reading every value; `row` (when given) sees each row. The row count.
    int step(const QString &sql, const QVariantList &params = {},
             const std::function<void(sqlite3_stmt *)> &row = {}) const
    {
        sqlite3_stmt *stmt = prepare(sql, params);
        int rows = 0;
        const int columns = sqlite3_column_count(stmt);
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            ++rows;
            for (int c = 0; c < columns; ++c)
                readValue(stmt, c);
            if (row)
                row(stmt);
        }
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE)
            fail(sql);
        return rows;
    }

    // Runs a statement that returns no rows (or ignores them).
    void exec(const QString &sql) const
    {
        if (sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            fail(sql);
    }

    // The text of column `c` of the current row, decoded.
    static QString text(sqlite3_stmt *stmt, int c)
    {
        const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(stmt, c));
        return bytes ? QString::fromUtf8(bytes, sqlite3_column_bytes(stmt, c)) : QString();
    }

    // Sums what was read so that no value goes unread.
    mutable unsigned long long sink = 0;

private:
    void readValue(sqlite3_stmt *stmt, int c) const
    {
        switch (sqlite3_column_type(stmt, c)) {
        case SQLITE_INTEGER: sink += static_cast<unsigned long long>(sqlite3_column_int64(stmt, c)); break;
        case SQLITE_FLOAT: sink += static_cast<unsigned long long>(sqlite3_column_double(stmt, c)); break;
        case SQLITE_TEXT: sink += static_cast<unsigned long long>(text(stmt, c).size()); break;
        case SQLITE_BLOB:
            sink += static_cast<unsigned long long>(sqlite3_column_bytes(stmt, c));
            (void)sqlite3_column_blob(stmt, c);
            break;
        default: break;
        }
    }

    [[noreturn]] void fail(const QString &sql) const
    {
        std::fprintf(stderr, "sqlite3: %s\n  in: %s\n", sqlite3_errmsg(db_), qPrintable(sql));
        std::exit(2);
    }

    sqlite3 *db_ = nullptr;
};

} // namespace bench
