#include "platform/Db.h"

#include "platform/FreedMemory.h"

#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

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

QStringList missingTables(const QString &path, const QStringList &tables)
{
    const QString name = QStringLiteral("platform-probe-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QStringList missing;
    QString failure;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QFileInfo(path).absoluteFilePath());
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        QSqlQuery q(db);
        if (!db.open()) {
            failure = errorText(db.lastError());
        } else if (!q.exec(QStringLiteral("SELECT lower(name) FROM sqlite_master WHERE type = 'table'"))) {
            failure = errorText(q.lastError());
        } else {
            QStringList present;
            while (q.next())
                present << q.value(0).toString();
            for (const QString &table : tables)
                if (!present.contains(table.toLower()))
                    missing << table;
        }
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (!failure.isEmpty())
        throw DbError::fromDriverText(failure);
    return missing;
}

namespace {

QSqlQuery run(const QSqlDatabase &db, const QString &sql, const QVariantList &params)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw DbError(q.lastError());
    for (int i = 0; i < params.size(); ++i)
        q.bindValue(i, params[i]);
    if (!q.exec())
        throw DbError(q.lastError());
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

Cursor::Cursor(const QSqlDatabase &db, const QString &sql, const QVariantList &params)
    : m_db(db), m_query(std::make_unique<QSqlQuery>(run(db, sql, params)))
{
    const QSqlRecord rec = m_query->record();
    for (int i = 0; i < rec.count(); ++i) {
        m_fields << rec.fieldName(i);
        m_index.insert(rec.fieldName(i).toLower(), i);
    }
}

Cursor::~Cursor() = default;

bool Cursor::next()
{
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
    QVariant v = m_query->value(index);
    return v.isNull() ? QVariant() : v;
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

void releaseCacheMemory(const QSqlDatabase &db) noexcept
{
    try {
        QSqlQuery q(db);
        q.exec(QStringLiteral("PRAGMA shrink_memory"));
    } catch (...) {
        // The cache stays.
    }
    releaseFreedMemory();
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
