#include "platform/Db.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlDriver>
#include <QStringDecoder>
#include <QUrl>

#include <sqlite3.h>

#include <algorithm>

namespace platform::db {

DbError::DbError(const QString &message, bool driverText)
    : std::runtime_error(message.toStdString()), m_message(message), m_driverText(driverText)
{}

DbError::DbError(const QString &message) : DbError(message, false) {}

DbError::DbError(const QSqlError &error) : DbError(errorText(error), true) {}

DbError DbError::fromDriverText(const QString &driverText) { return DbError(driverText, true); }

QString errorText(const QSqlError &error)
{
    const QString db = error.databaseText().trimmed();
    return db.isEmpty() ? error.text().trimmed() : db;
}

bool openDatabase(const QString &path, const QString &connectionName, QString *error)
{
    const QFileInfo fi(path);
    if (!fi.isFile()) {
        // The driver would create an empty database in place of the missing file.
        if (error)
            *error = QStringLiteral("file not found: %1").arg(path);
        return false;
    }
    QString reason;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        db.setDatabaseName(fi.absoluteFilePath());
        if (!db.open()) {
            reason = errorText(db.lastError());
        } else {
            QSqlQuery q(db);
            // Reading the schema is what reveals a file that is not a database.
            if (!q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) ||
                !q.exec(QStringLiteral("PRAGMA foreign_keys=ON")))
                reason = errorText(q.lastError());
        }
        if (!reason.isEmpty())
            db.close();
    }
    if (reason.isEmpty())
        return true;
    QSqlDatabase::removeDatabase(connectionName);
    if (error)
        *error = reason;
    return false;
}

namespace {

// A connection of SQLite's own, closed when it goes.
struct Handle {
    sqlite3 *db = nullptr;
    Handle() = default;
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;
    ~Handle() { sqlite3_close_v2(db); }
    QString errorText() const
    {
        return db ? QString::fromUtf8(sqlite3_errmsg(db)).trimmed() : QStringLiteral("out of memory");
    }
};

// The lower-case names of the file's tables, read through a connection of their own
// that never writes. SQLite's extended result code; *error holds its words on failure.
int readTableNames(const QByteArray &name, int flags, QStringList *names, QString *error)
{
    Handle c;
    int rc = sqlite3_open_v2(name.constData(), &c.db, flags, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(c.db, 1);
        sqlite3_stmt *stmt = nullptr;
        rc = sqlite3_prepare_v2(c.db, "SELECT lower(name) FROM sqlite_master WHERE type = 'table'", -1, &stmt,
                                nullptr);
        while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            *names << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
            rc = SQLITE_OK;
        }
        sqlite3_finalize(stmt);
        if (rc == SQLITE_DONE)
            return SQLITE_OK;
        rc = sqlite3_extended_errcode(c.db);
    }
    *error = c.errorText();
    return rc;
}

} // namespace

QStringList missingTables(const QString &path, const QStringList &tables)
{
    const QFileInfo file(path);
    QStringList present;
    QString failure;
    int rc = readTableNames(QFile::encodeName(file.absoluteFilePath()), SQLITE_OPEN_READONLY, &present, &failure);
    // A write cut short (a kill, a power cut, a failed commit) left its journal, which a
    // reader that may not write cannot roll back. Where the files can be written, the
    // schema is read as the file stands, the journal left alone (immutable): the caller's
    // connection rolls it back on its first read once the file has proved to be its own.
    // Where they cannot, the reader's words stand: no connection could recover it.
    if (rc == SQLITE_READONLY_ROLLBACK && file.isWritable() && QFileInfo(file.absolutePath()).isWritable()) {
        present.clear();
        QUrl uri = QUrl::fromLocalFile(file.absoluteFilePath());
        uri.setQuery(QStringLiteral("immutable=1"));
        rc = readTableNames(uri.toEncoded(), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, &present, &failure);
    }
    if (rc != SQLITE_OK)
        throw DbError::fromDriverText(failure);
    QStringList missing;
    for (const QString &table : tables)
        if (!present.contains(table.toLower()))
            missing << table;
    return missing;
}

namespace {

// A write that failed on its way to the disk (a full disk while pages spilled or
// while committing) leaves SQLite's pager in its error state: the rollback it
// reports is carried out, and its journal removed, only at the connection's next
// read, and until then the file alone is half written. One read here does it at
// once, so that the files hold the last committed state when the failure is told.
void settleFailedWrite(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
}

QSqlQuery run(const QSqlDatabase &db, const QString &sql, const QVariantList &params)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw DbError(q.lastError());
    for (int i = 0; i < params.size(); ++i)
        q.bindValue(i, params[i]);
    if (!q.exec()) {
        const DbError error(q.lastError());
        // A statement outside any guard was its own transaction; a guard settles its own.
        if (transactionDepth(db) == 0) {
            q.finish();
            settleFailedWrite(db);
        }
        throw error;
    }
    return q;
}

DbError unknownField(const QString &field)
{
    return DbError(QStringLiteral("Item cannot be found in the collection: %1").arg(field));
}

} // namespace

RowSet query(const QSqlDatabase &db, const QString &sql, const QVariantList &params)
{
    QSqlQuery q = run(db, sql, params);
    RowSet rs;
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i) {
        rs.m_fields << rec.fieldName(i);
        rs.m_index.insert(rec.fieldName(i).toLower(), i);
    }
    while (q.next()) {
        QVector<QVariant> row(rec.count());
        for (int i = 0; i < rec.count(); ++i) {
            const QVariant v = q.value(i);
            if (!v.isNull())
                row[i] = v;
        }
        rs.m_rows.append(std::move(row));
    }
    if (q.lastError().isValid())
        throw DbError(q.lastError());
    return rs;
}

// A statement stepped on the connection's own SQLite handle: a list read through
// thousands of rows spends much of its time in the driver's per-row copies otherwise.
// Measured with admin_bench's browser list of all 10,000 (a gendb folder, 8 cores), runs
// alternated with runs on the driver's own QSqlQuery, each the median of seven fills: at
// load 32 to 34, 88.6 ms against 135.1 ms (ratio to the bare SQL, the list's goal, 2.32
// against 3.54) and 115.3 ms against 401.4 ms (3.07 against 5.67); over seven pairs at load
// 53 to 57 the fill took 0.85 of the driver's and its ratio 0.75 of the driver's (medians).
// Values and field names come out as the driver makes them. Sound only on the driver's
// own SQLite library, which start-up checks (SqliteLibrary.h).
struct Cursor::Statement {
    sqlite3 *db = nullptr;
    sqlite3_stmt *stmt = nullptr;
    int columns = 0;
    bool onRow = false;
    // The first row is stepped to at once, so that a failure shows where the query is
    // made, as the driver's does; the first next() takes it.
    int firstStep = -1;

    int step()
    {
        const int rc = sqlite3_step(stmt);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            fail();
        return rc;
    }

    ~Statement() { sqlite3_finalize(stmt); }

    [[noreturn]] void fail() const
    {
        throw DbError::fromDriverText(
            QString::fromUtf16(static_cast<const char16_t *>(sqlite3_errmsg16(db))).trimmed());
    }

    // As the driver binds them: Null (a null text, bytes or date among them), whole
    // numbers, reals, bytes, and the rest as text.
    static bool isNull(const QVariant &value)
    {
        if (value.isNull())
            return true;
        switch (value.typeId()) {
        case QMetaType::QString: return value.toString().isNull();
        case QMetaType::QByteArray: return value.toByteArray().isNull();
        case QMetaType::QDate: return value.toDate().isNull();
        case QMetaType::QTime: return value.toTime().isNull();
        case QMetaType::QDateTime: return value.toDateTime().isNull();
        default: return false;
        }
    }

    int bind(int index, const QVariant &value)
    {
        if (isNull(value))
            return sqlite3_bind_null(stmt, index);
        switch (value.typeId()) {
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            return sqlite3_bind_blob(stmt, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        }
        case QMetaType::Int:
        case QMetaType::Bool: return sqlite3_bind_int(stmt, index, value.toInt());
        case QMetaType::Double: return sqlite3_bind_double(stmt, index, value.toDouble());
        case QMetaType::UInt:
        case QMetaType::LongLong: return sqlite3_bind_int64(stmt, index, value.toLongLong());
        case QMetaType::QDateTime: {
            const QString text = value.toDateTime().toString(Qt::ISODateWithMs);
            return sqlite3_bind_text16(stmt, index, text.utf16(), int(text.size() * sizeof(QChar)),
                                       SQLITE_TRANSIENT);
        }
        case QMetaType::QTime: {
            const QString text = value.toTime().toString(u"hh:mm:ss.zzz");
            return sqlite3_bind_text16(stmt, index, text.utf16(), int(text.size() * sizeof(QChar)),
                                       SQLITE_TRANSIENT);
        }
        default: {
            const QString text = value.toString();
            return sqlite3_bind_text16(stmt, index, text.utf16(), int(text.size() * sizeof(QChar)),
                                       SQLITE_TRANSIENT);
        }
        }
    }

    QVariant value(int i) const
    {
        switch (sqlite3_column_type(stmt, i)) {
        case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_column_int64(stmt, i)));
        case SQLITE_FLOAT: return QVariant(sqlite3_column_double(stmt, i));
        case SQLITE_NULL: return QVariant();
        case SQLITE_BLOB:
            return QVariant(QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, i)),
                                       sqlite3_column_bytes(stmt, i)));
        default:
            // Decoded here from the stored UTF-8: SQLite's own UTF-16 copy would cost a
            // buffer and a slower pass for every value.
            return QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, i)),
                                              sqlite3_column_bytes(stmt, i)));
        }
    }
};

namespace {

// The connection's SQLite handle, when its driver gives one.
sqlite3 *sqliteHandle(const QSqlDatabase &db)
{
    if (!db.isOpen() || !db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

} // namespace

Cursor::Cursor(const QSqlDatabase &db, const QString &sql, const QVariantList &params) : m_db(db)
{
    if (sqlite3 *handle = sqliteHandle(db)) {
        auto statement = std::make_unique<Statement>();
        statement->db = handle;
        if (sqlite3_prepare16_v2(handle, sql.utf16(), int(sql.size() * sizeof(QChar)), &statement->stmt,
                                 nullptr) != SQLITE_OK)
            statement->fail();
        if (sqlite3_bind_parameter_count(statement->stmt) != params.size())
            throw DbError::fromDriverText(QStringLiteral("Parameter count mismatch"));
        for (int i = 0; i < params.size(); ++i)
            if (statement->bind(i + 1, params[i]) != SQLITE_OK)
                statement->fail();
        statement->columns = sqlite3_column_count(statement->stmt);
        for (int i = 0; i < statement->columns; ++i) {
            // The driver's field names: the column's name without double quotes.
            QString name = QString::fromUtf16(static_cast<const char16_t *>(sqlite3_column_name16(statement->stmt, i)));
            name.remove(u'"');
            m_fields << name;
            m_index.insert(name.toLower(), i);
        }
        statement->firstStep = statement->step();
        m_statement = std::move(statement);
        return;
    }
    m_query = std::make_unique<QSqlQuery>(run(db, sql, params));
    const QSqlRecord rec = m_query->record();
    for (int i = 0; i < rec.count(); ++i) {
        m_fields << rec.fieldName(i);
        m_index.insert(rec.fieldName(i).toLower(), i);
    }
}

Cursor::~Cursor() = default;

bool Cursor::next()
{
    if (m_statement) {
        Statement &s = *m_statement;
        if (!s.stmt)
            return false;
        int rc = s.firstStep;
        s.firstStep = -1;
        if (rc < 0)
            rc = s.step();
        s.onRow = rc == SQLITE_ROW;
        if (s.onRow)
            return true;
        // Done: the statement lets go of its read at once, as the driver's does.
        sqlite3_finalize(s.stmt);
        s.stmt = nullptr;
        return false;
    }
    if (m_query->next())
        return true;
    if (m_query->lastError().isValid())
        throw DbError(m_query->lastError());
    return false;
}

QVariant Cursor::value(int index) const
{
    if (index < 0 || index >= m_fields.size())
        throw DbError(QStringLiteral("Item cannot be found in the collection."));
    if (m_statement)
        return m_statement->onRow ? m_statement->value(index) : QVariant();
    QVariant v = m_query->value(index);
    return v.isNull() ? QVariant() : v;
}

std::optional<QStringView> Cursor::text(int index, QString &buffer) const
{
    const int type = m_statement && index >= 0 && index < m_fields.size() && m_statement->onRow
                         ? sqlite3_column_type(m_statement->stmt, index)
                         : -1;
    if (type == SQLITE_INTEGER) {
        // Written as QString::number writes it, into the buffer.
        const qint64 n = sqlite3_column_int64(m_statement->stmt, index);
        char16_t digits[24];
        int first = 24;
        quint64 rest = n < 0 ? 0 - quint64(n) : quint64(n);
        do {
            digits[--first] = char16_t(u'0' + rest % 10);
            rest /= 10;
        } while (rest);
        if (n < 0)
            digits[--first] = u'-';
        buffer.resize(24 - first);
        std::copy(digits + first, digits + 24, reinterpret_cast<char16_t *>(buffer.data()));
        return QStringView(buffer);
    }
    if (type != SQLITE_TEXT) {
        const QVariant v = value(index);
        if (!v.isValid() || v.isNull())
            return std::nullopt;
        buffer = v.toString();
        return QStringView(buffer);
    }
    // A list reads thousands of texts: each is decoded into the same buffer, where
    // a QString of its own would cost an allocation.
    sqlite3_stmt *stmt = m_statement->stmt;
    const auto *bytes = reinterpret_cast<const uchar *>(sqlite3_column_text(stmt, index));
    const int size = sqlite3_column_bytes(stmt, index);
    // At most one UTF-16 unit per byte; a shorter text keeps the buffer's room.
    buffer.resize(size);
    QChar *begin = buffer.data();
    // Codes, dates and ids are ASCII: widened as they are, the rest decoded.
    int ascii = 0;
    for (; ascii < size && bytes[ascii] < 0x80; ++ascii)
        begin[ascii] = QChar(bytes[ascii]);
    if (ascii == size)
        return QStringView(begin, size);
    // As QString::fromUtf8 decodes: a leading byte order mark stays a character.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const QChar *end = decoder.appendToBuffer(begin + ascii, QByteArrayView(bytes + ascii, size - ascii));
    return QStringView(begin, end - begin);
}

QVariant Cursor::value(const QString &field) const
{
    const int index = fieldIndex(field);
    if (index < 0)
        throw unknownField(field);
    return value(index);
}

int exec(const QSqlDatabase &db, const QString &sql, const QVariantList &params)
{
    return run(db, sql, params).numRowsAffected();
}

QVariant scalar(const QSqlDatabase &db, const QString &sql, const QVariantList &params)
{
    const RowSet rs = query(db, sql, params);
    return rs.recordCount() && rs.fieldCount() ? rs.at(0, 0) : QVariant();
}

RowSet RowSet::fromColumns(const QStringList &fields, QVector<QVector<QVariant>> rows)
{
    RowSet rs;
    for (int i = 0; i < fields.size(); ++i) {
        if (rs.m_index.contains(fields.at(i).toLower()))
            throw DbError(QStringLiteral("Field name given twice: %1").arg(fields.at(i)));
        rs.m_index.insert(fields.at(i).toLower(), i);
    }
    for (qsizetype r = 0; r < rows.size(); ++r) {
        if (rows.at(r).size() != fields.size())
            throw DbError(QStringLiteral("Row %1 has %2 values for %3 fields.")
                              .arg(r + 1)
                              .arg(rows.at(r).size())
                              .arg(fields.size()));
    }
    rs.m_fields = fields;
    rs.m_rows = std::move(rows);
    return rs;
}

bool RowSet::hasField(const QString &name) const { return m_index.contains(name.toLower()); }

int RowSet::indexOf(const QString &field) const
{
    const auto it = m_index.constFind(field.toLower());
    if (it == m_index.cend())
        throw unknownField(field);
    return *it;
}

QVariant RowSet::value(const QString &field) const { return value(indexOf(field)); }

QVariant RowSet::value(int index) const
{
    if (eof())
        throw DbError(QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."));
    return at(int(m_pos), index);
}

QVariant RowSet::at(int row, int index) const
{
    if (row < 0 || row >= m_rows.size() || index < 0 || index >= m_fields.size())
        throw DbError(QStringLiteral("Item cannot be found in the collection."));
    return m_rows[row][index];
}

namespace {

// Open guards per connection name. The platform library exists once per
// process, so this map sees every guard on a connection.
QMutex g_depthMutex;
QHash<QString, int> g_depths;

void setDepth(const QSqlDatabase &db, int depth)
{
    QMutexLocker lock(&g_depthMutex);
    if (depth > 0)
        g_depths.insert(db.connectionName(), depth);
    else
        g_depths.remove(db.connectionName());
}

} // namespace

int transactionDepth(const QSqlDatabase &db)
{
    QMutexLocker lock(&g_depthMutex);
    return g_depths.value(db.connectionName());
}

Transaction::Transaction(const QSqlDatabase &db) : m_db(db)
{
    const int outer = transactionDepth(m_db);
    if (outer == 0) {
        if (!m_db.transaction())
            throw DbError(m_db.lastError());
    } else {
        m_savepoint = QStringLiteral("quendal_level%1").arg(outer + 1);
        exec(m_db, QStringLiteral("SAVEPOINT ") + m_savepoint);
    }
    m_level = outer + 1;
    setDepth(m_db, m_level);
}

Transaction::~Transaction()
{
    if (m_done)
        return;
    if (m_savepoint.isEmpty()) {
        m_db.rollback();
        settleFailedWrite(m_db);
    } else {
        // ROLLBACK TO keeps the savepoint open; RELEASE drops it so the outer guard goes on as before.
        QSqlQuery q(m_db);
        q.exec(QStringLiteral("ROLLBACK TO ") + m_savepoint);
        q.exec(QStringLiteral("RELEASE ") + m_savepoint);
    }
    setDepth(m_db, m_level - 1);
}

void Transaction::commit()
{
    if (m_done)
        throw DbError(QStringLiteral("The transaction has already been committed."));
    if (transactionDepth(m_db) != m_level)
        throw DbError(QStringLiteral("The transaction cannot be committed while an inner one is open."));
    if (m_savepoint.isEmpty()) {
        if (!m_db.commit())
            throw DbError(m_db.lastError());
    } else {
        exec(m_db, QStringLiteral("RELEASE ") + m_savepoint);
    }
    m_done = true;
    setDepth(m_db, m_level - 1);
}

QString placeholders(qsizetype n)
{
    if (n <= 0)
        return QStringLiteral("(NULL)");
    QString s = QStringLiteral("(?");
    for (qsizetype i = 1; i < n; ++i)
        s += QStringLiteral(",?");
    return s + u')';
}

QString bindInList(const QStringList &ids, QVariantList &params)
{
    for (const QString &id : ids)
        params << id;
    return placeholders(ids.size());
}

} // namespace platform::db
