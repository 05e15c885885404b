/*
 * Checks that the program and its database driver use one and the same SQLite library. The test
 * opens a database through the real driver and expects an empty mismatch text, then passes
 * addresses from elsewhere to sqliteLibraryMismatchAt and expects a refusal with the fitting
 * reason.
 */
#include "TestHome.h"
#include "platform/Db.h"
#include "platform/SqliteLibrary.h"

#include <QtGlobal>
#include <QSqlDatabase>
#include <gtest/gtest.h>

#include <dlfcn.h>

using namespace platform;

namespace {

const QString kRefused = QStringLiteral("本程序与数据库驱动使用的不是同一个 SQLite 库");

// Holds a loaded library for as long as the test reads addresses in it.
struct Loaded {
    // RTLD_LOCAL keeps this library's symbols from serving libraries loaded later.
    explicit Loaded(const char *path) : handle(dlopen(path, RTLD_NOW | RTLD_LOCAL)) {}
    ~Loaded()
    {
        if (handle)
            dlclose(handle);
    }
    void *handle;
};

} // namespace

TEST(SqliteLibrary, TheProgramsDriverSharesItsSqliteAndAnyOtherLibraryIsRefused)
{
    TestHome home;
    QString error;
    ASSERT_TRUE(db::openDatabase(home.dbPath(), "sqlite-library", &error)) << error.toStdString();
    EXPECT_EQ(db::sqliteLibraryMismatch(QSqlDatabase::database("sqlite-library", false)), QString());

    Loaded other(QUENDAL_OTHER_SQLITE);
    ASSERT_NE(other.handle, nullptr) << dlerror();
    int onTheStack = 0;
    struct Case {
        const char *what;
        const void *inDriver;
        QString says; // besides the refusal
    };
    // The addresses lie in a second SQLite, in Qt's core library and on the stack, which belongs
    // to no loaded library.
    const Case cases[] = {
        {"a driver on an SQLite of its own", dlsym(other.handle, "sqlite3_libversion"),
         QStringLiteral("0.0.0-private")},
        {"a driver linked with no SQLite", reinterpret_cast<const void *>(&qVersion),
         QStringLiteral("没有使用共享的 SQLite 库")},
        {"an address in no library", &onTheStack, QStringLiteral("找不到驱动所在的库")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString mismatch = db::sqliteLibraryMismatchAt(c.inDriver);
        EXPECT_TRUE(mismatch.startsWith(kRefused)) << mismatch.toStdString();
        EXPECT_TRUE(mismatch.contains(c.says)) << mismatch.toStdString();
    }
    // The handle is a temporary, gone before removeDatabase, which needs the connection to be out
    // of use.
    QSqlDatabase::database("sqlite-library", false).close();
    QSqlDatabase::removeDatabase("sqlite-library");
}
