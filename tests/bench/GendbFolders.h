#pragma once
// Generated folders for the generator's tests: making one, reading its files
// and its tables back.

#include "TestFiles.h"
#include "bench/DossierGenerator.h"
#include "platform/Db.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QSqlDatabase>
#include <QUuid>

#include <utility>

namespace gendbtest {

inline gendb::GenerateReport generate(const QString &dir, int count, quint64 seed,
                                      const gendb::AwkwardOptions &awkward = {})
{
    gendb::GenerateOptions options;
    options.outDir = dir;
    options.count = count;
    options.seed = seed;
    options.awkward = awkward;
    return gendb::DossierGenerator::run(options);
}

// Every file below the folder, by relative path, with its bytes.
inline QMap<QString, QByteArray> folderBytes(const QString &root)
{
    QMap<QString, QByteArray> out;
    const QDir base(root);
    QStringList pending = {root};
    while (!pending.isEmpty()) {
        const QDir dir(pending.takeFirst());
        for (const QFileInfo &fi : dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (fi.isDir())
                pending << fi.filePath();
            else
                out.insert(base.relativeFilePath(fi.filePath()), readFile(fi.filePath()));
        }
    }
    return out;
}

// A folder's database, open for as long as the object lives.
class OpenFolder {
public:
    explicit OpenFolder(const QString &dir)
        : m_name(QStringLiteral("gendb-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        m_ok = platform::db::openDatabase(QDir(dir).filePath(QStringLiteral("Quenbase.db")), m_name, &m_error);
    }
    ~OpenFolder()
    {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    OpenFolder(const OpenFolder &) = delete;
    OpenFolder &operator=(const OpenFolder &) = delete;

    bool ok() const { return m_ok; }
    QString error() const { return m_error; }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name); }
    platform::db::RowSet q(const QString &sql, const QVariantList &params = {}) const
    {
        return platform::db::query(db(), sql, params);
    }

    // The rows of a table in the order they were written, each value as text,
    // Null told apart from an empty text; the columns named in `without` left out.
    QList<QStringList> rows(const QString &table, const QStringList &without = {}) const
    {
        const platform::db::RowSet rs = q(QStringLiteral("select * from \"%1\" order by rowid").arg(table));
        QList<QStringList> out;
        for (int r = 0; r < rs.recordCount(); ++r) {
            QStringList row;
            for (int f = 0; f < rs.fieldCount(); ++f) {
                if (without.contains(rs.fieldNames()[f], Qt::CaseInsensitive))
                    continue;
                const QVariant v = rs.at(r, f);
                row << (v.isValid() ? QStringLiteral("=") + v.toString() : QStringLiteral("NULL"));
            }
            out << row;
        }
        return out;
    }

    QStringList tables() const
    {
        const platform::db::RowSet rs =
            q(QStringLiteral("select name from sqlite_master where type = 'table' order by name"));
        QStringList out;
        for (int r = 0; r < rs.recordCount(); ++r)
            out << rs.at(r, 0).toString();
        return out;
    }

private:
    QString m_name;
    QString m_error;
    bool m_ok = false;
};

} // namespace gendbtest
