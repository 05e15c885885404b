#pragma once
// Database access over Qt SQL on SQLite: opening with checks, statements with
// bound values, materialised row sets, a transaction guard and id lists.
// Failures throw DbError carrying the database's own error text.

#include "platform/PlatformExport.h"

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <memory>
#include <optional>
#include <stdexcept>

class QSqlError;
class QSqlQuery;

namespace platform::db {

class PLATFORM_EXPORT DbError : public std::runtime_error {
public:
    // A failure the program describes in its own words.
    explicit DbError(const QString &message);
    // A failure the database driver reported, in the driver's words.
    explicit DbError(const QSqlError &error);
    static DbError fromDriverText(const QString &driverText);

    QString message() const { return m_message; }
    // Whether message() is the driver's own text rather than the program's.
    bool isDriverText() const { return m_driverText; }

private:
    DbError(const QString &message, bool driverText);

    QString m_message;
    bool m_driverText = false;
};

// The text a user is shown for a database error.
PLATFORM_EXPORT QString errorText(const QSqlError &error);

// Opens an existing database file under the given connection name. The file is
// never created: a missing file or one that is not a database fails with the
// reason in *error, and the connection is removed again. Foreign keys are on.
PLATFORM_EXPORT bool openDatabase(const QString &path, const QString &connectionName, QString *error);

// The names among `tables` that the database file lacks (compared without regard
// to case). The file is read through a read-only connection of its own, so that
// it is neither created nor changed; DbError with the driver's text when it
// cannot be read as a database. A file whose last write was cut short has its
// journal beside it, which only a writer can roll back: where the file and its
// folder can be written, the schema is read as the file stands, so that a
// connection opened next recovers a file of ours on its first read; where they
// cannot, DbError says the database cannot be written.
PLATFORM_EXPORT QStringList missingTables(const QString &path, const QStringList &tables);

// A query's whole result, read at once. Null values are invalid QVariants;
// field names compare without regard to case.
class PLATFORM_EXPORT RowSet {
public:
    RowSet() = default;
    // A row set over rows that come from elsewhere (a rowset file, say), so that they fill
    // the same views as a query's result. Each row holds one value per column, Null as an
    // invalid QVariant; DbError for a row of another length or a column name given twice.
    static RowSet fromColumns(const QStringList &fields, QVector<QVector<QVariant>> rows);

    int recordCount() const { return int(m_rows.size()); }
    int fieldCount() const { return int(m_fields.size()); }
    QStringList fieldNames() const { return m_fields; }
    bool hasField(const QString &name) const;

    bool eof() const { return m_pos >= m_rows.size(); }
    void moveFirst() { m_pos = 0; }
    void moveNext()
    {
        if (m_pos < m_rows.size())
            ++m_pos;
    }
    int position() const { return int(m_pos); }

    // Values of the current row; DbError when there is none or the field is unknown.
    QVariant value(const QString &field) const;
    QVariant value(int index) const;
    bool isNull(const QString &field) const { return !value(field).isValid(); }
    // The value as text, Null as empty text.
    QString text(const QString &field) const { return value(field).toString(); }

    // The column of a field, or -1 when the result has none of that name.
    int fieldIndex(const QString &name) const { return m_index.value(name.toLower(), -1); }

    // Direct access by row, for fillers that walk the whole result.
    QVariant at(int row, int index) const;
    const QVector<QVariant> &row(int r) const { return m_rows[r]; }

private:
    friend PLATFORM_EXPORT RowSet query(const QSqlDatabase &, const QString &, const QVariantList &);
    int indexOf(const QString &field) const;

    QStringList m_fields;
    QHash<QString, int> m_index; // lower-case name -> column
    QVector<QVector<QVariant>> m_rows;
    qsizetype m_pos = 0;
};

PLATFORM_EXPORT RowSet query(const QSqlDatabase &db, const QString &sql, const QVariantList &params = {});

// A query's result read one row at a time, forward only and without a copy of
// the rows, for a reader that turns each row into storage of its own (a list
// filling its model). Null values are invalid QVariants, as in a RowSet; field
// names compare without regard to case. DbError when the statement fails.
class PLATFORM_EXPORT Cursor {
public:
    Cursor(const QSqlDatabase &db, const QString &sql, const QVariantList &params = {});
    ~Cursor();
    Cursor(const Cursor &) = delete;
    Cursor &operator=(const Cursor &) = delete;

    QStringList fieldNames() const { return m_fields; }
    // The connection the query runs on.
    QSqlDatabase database() const { return m_db; }
    // The column of a field, or -1 when the result has none of that name.
    int fieldIndex(const QString &name) const { return m_index.value(name.toLower(), -1); }

    // Steps to the next row (the first at the first call); false after the
    // last, DbError when the database fails on the way.
    bool next();
    // Values of the current row; DbError for an unknown field.
    QVariant value(int index) const;
    QVariant value(const QString &field) const;
    // The same value as text, without a QVariant: nullopt for Null, else value(index)'s
    // text, decoded into `buffer` (its room kept from row to row) or pointing into it.
    // The view holds till the next step or the next call with the same buffer.
    std::optional<QStringView> text(int index, QString &buffer) const;

private:
    struct Statement;
    QSqlDatabase m_db;
    // SQLite's own statement on the connection's handle, values as the driver gives them;
    // the driver's query where the connection gives no handle.
    std::unique_ptr<Statement> m_statement;
    std::unique_ptr<QSqlQuery> m_query;
    QStringList m_fields;
    QHash<QString, int> m_index; // lower-case name -> column
};
// Runs a statement; returns the number of rows it changed.
PLATFORM_EXPORT int exec(const QSqlDatabase &db, const QString &sql, const QVariantList &params = {});
// The first field of the first row, or an invalid QVariant when there is no row.
PLATFORM_EXPORT QVariant scalar(const QSqlDatabase &db, const QString &sql, const QVariantList &params = {});

// Begins a transaction; rolls it back on destruction unless committed.
// A guard opened while another is open on the same connection becomes a
// savepoint inside it: its commit keeps its writes for the outer guard to
// commit or roll back, and its rollback undoes only its own writes. So a save
// can call a helper that guards its own writes. Guards end in the reverse
// order of their opening; committing one while an inner one is open throws.
class PLATFORM_EXPORT Transaction {
public:
    explicit Transaction(const QSqlDatabase &db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit();

private:
    QSqlDatabase m_db;
    int m_level = 0;     // 1 for the outermost guard on the connection
    QString m_savepoint; // empty for the outermost guard
    bool m_done = false;
};

// How many transaction guards are open on the connection (0: none).
PLATFORM_EXPORT int transactionDepth(const QSqlDatabase &db);

// "(?,?,?)" for n values; "(NULL)" for none, which matches nothing in an IN clause.
PLATFORM_EXPORT QString placeholders(qsizetype n);
// Appends the ids as bound values and returns the "(?,…)" text to put after IN.
PLATFORM_EXPORT QString bindInList(const QStringList &ids, QVariantList &params);

} // namespace platform::db
