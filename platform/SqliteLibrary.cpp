#include "platform/SqliteLibrary.h"

#include <QSqlDriver>

#include <sqlite3.h>

#include <dlfcn.h>

namespace platform::db {

namespace {

QString mismatch(const QString &why)
{
    return QStringLiteral("本程序与数据库驱动使用的不是同一个 SQLite 库（%1），不能打开数据库。请重新安装本程序。")
        .arg(why);
}

// The file of the loaded library that holds the address; empty when none does.
QString libraryAt(const void *address)
{
    Dl_info info{};
    return dladdr(address, &info) && info.dli_fname ? QString::fromLocal8Bit(info.dli_fname) : QString();
}

} // namespace

QString sqliteLibraryMismatchAt(const void *inDriver)
{
    const QString driver = libraryAt(inDriver);
    if (driver.isEmpty())
        return mismatch(QStringLiteral("找不到驱动所在的库"));
    // The driver's library and the libraries it was linked with, as the loader resolved them.
    void *handle = dlopen(driver.toLocal8Bit().constData(), RTLD_LAZY | RTLD_NOLOAD);
    void *theirs = handle ? dlsym(handle, "sqlite3_libversion") : nullptr;
    if (handle)
        dlclose(handle);
    const void *ours = reinterpret_cast<const void *>(&sqlite3_libversion);
    if (!theirs)
        return mismatch(QStringLiteral("驱动 %1 没有使用共享的 SQLite 库").arg(driver));
    if (theirs != ours)
        return mismatch(QStringLiteral("驱动用 %1 的 SQLite %2，本程序用 %3 的 SQLite %4")
                            .arg(libraryAt(theirs),
                                 QString::fromLatin1(reinterpret_cast<const char *(*)()>(theirs)()),
                                 libraryAt(ours), QString::fromLatin1(sqlite3_libversion())));
    return QString();
}

QString sqliteLibraryMismatch(const QSqlDatabase &db)
{
    const QSqlDriver *driver = db.driver();
    if (!driver)
        return mismatch(QStringLiteral("连接没有驱动"));
    // The driver object's table of virtual functions lies in the driver's own library.
    return sqliteLibraryMismatchAt(*reinterpret_cast<const void *const *>(driver));
}

} // namespace platform::db
