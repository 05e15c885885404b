#pragma once
// A fresh program folder in a temporary directory: a copy of the database built
// from data/, an empty photo folder. Removed when the object goes.

#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>

class TestHome {
public:
    explicit TestHome(bool withDatabase = true);
    ~TestHome();

    QString path() const { return m_dir.path(); }
    QString file(const QString &name) const { return m_dir.filePath(name); }
    QString dbPath() const;

    // SHA-256 of a file's bytes, to show that something left it untouched.
    static QByteArray fileDigest(const QString &path);

    // A connection of the test's own to the folder's database (foreign keys on).
    QSqlDatabase db();

private:
    QTemporaryDir m_dir;
    QString m_connection;
};
