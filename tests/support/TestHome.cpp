#include "TestHome.h"

#include "core/shell/ProgramFiles.h"
#include "platform/Db.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QUuid>
#include <gtest/gtest.h>

TestHome::TestHome(bool withDatabase)
{
    EXPECT_TRUE(m_dir.isValid());
    QDir(m_dir.path()).mkdir(quendal::files::Photos);
    if (withDatabase) {
        EXPECT_TRUE(QFile::copy(QStringLiteral(QUENDAL_TEST_DB), dbPath())) << QUENDAL_TEST_DB;
        QFile(dbPath()).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
}

TestHome::~TestHome()
{
    if (!m_connection.isEmpty()) {
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
    }
}

QSqlDatabase TestHome::db()
{
    if (m_connection.isEmpty()) {
        const QString name = QStringLiteral("test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        QString error;
        EXPECT_TRUE(platform::db::openDatabase(dbPath(), name, &error)) << error.toStdString();
        m_connection = name;
    }
    return QSqlDatabase::database(m_connection);
}

QString TestHome::dbPath() const { return file(quendal::files::Database); }

QByteArray TestHome::fileDigest(const QString &path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}
