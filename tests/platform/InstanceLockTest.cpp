#include "Permissions.h"
#include "TestFiles.h"
#include "platform/InstanceLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using platform::InstanceLock;

TEST(InstanceLock, TellsALockOfAnotherComputerFromOneOfThisComputer)
{
    const QByteArray ourId = QSysInfo::machineUniqueId();
    const QByteArray ourHost = QSysInfo::machineHostName().toUtf8();
    // A process id no system hands out, so a lock of this computer naming it is stale.
    const QByteArray gone = "2147480000";
    const struct {
        const char *name;
        QByteArray content; // as QLockFile writes it: pid, program, host, machine id
        InstanceLock::Result result;
        QString host;
    } cases[] = {
        {"another host, no machine id", gone + "\nQuendal\nzhangsan-pc\n", InstanceLock::Result::HeldElsewhere,
         "zhangsan-pc"},
        {"another machine under this host name", gone + "\nQuendal\n" + ourHost + "\n0123456789abcdef\n",
         ourId.isEmpty() ? InstanceLock::Result::Acquired : InstanceLock::Result::HeldElsewhere,
         ourId.isEmpty() ? QString() : QString::fromUtf8(ourHost)},
        {"this computer, process gone", gone + "\nQuendal\n" + ourHost + "\n" + ourId + "\n",
         InstanceLock::Result::Acquired, {}},
    };
    for (const auto &c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath("Quenbase.lock");
        ASSERT_NO_FATAL_FAILURE(writeFile(path, c.content));
        InstanceLock lock(path);
        EXPECT_EQ(lock.tryLock(), c.result) << c.name;
        EXPECT_EQ(lock.holderHost(), c.host) << c.name;
        if (c.result == InstanceLock::Result::HeldElsewhere)
            EXPECT_EQ(readFile(path), c.content) << c.name;
    }
}

TEST(InstanceLock, ALiveLockOnThisComputerIsHeldByOther)
{
    QTemporaryDir dir;
    InstanceLock running(dir.filePath("Quenbase.lock"));
    ASSERT_EQ(running.tryLock(), InstanceLock::Result::Acquired);
    InstanceLock second(dir.filePath("Quenbase.lock"));
    EXPECT_EQ(second.tryLock(), InstanceLock::Result::HeldByOther);
}

// Where the program folder cannot be written no lock file appears beside the database,
// yet a second instance on the same folder, by whatever path it is reached, is refused
// while the first runs, and starts once it has ended.
TEST(InstanceLock, AFolderThatCannotBeWrittenStillRefusesASecondInstance)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("program");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString link = dir.filePath("link");
    ASSERT_TRUE(QFile::link(folder, link));
    ReadOnlyFolder locked(folder);
    ASSERT_TRUE(locked.ok());
    for (const QString &second : {folder, link}) {
        SCOPED_TRACE(second.toStdString());
        {
            InstanceLock running(folder + "/Quenbase.lock");
            ASSERT_EQ(running.tryLock(), InstanceLock::Result::Acquired);
            EXPECT_FALSE(QFileInfo::exists(folder + "/Quenbase.lock"));
            InstanceLock again(second + "/Quenbase.lock");
            EXPECT_EQ(again.tryLock(), InstanceLock::Result::HeldByOther);
        }
        InstanceLock afterwards(second + "/Quenbase.lock");
        EXPECT_EQ(afterwards.tryLock(), InstanceLock::Result::Acquired);
    }
}

// A first instance that started while the folder could not be written holds only this
// computer's lock; a second one started once the folder can be written is refused all
// the same, and leaves no lock file of its own behind.
TEST(InstanceLock, AnInstanceWithoutItsFileBesideTheDatabaseStillCounts)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Quenbase.lock");
    InstanceLock running(path);
    {
        ReadOnlyFolder locked(dir.path());
        ASSERT_TRUE(locked.ok());
        ASSERT_EQ(running.tryLock(), InstanceLock::Result::Acquired);
    }
    InstanceLock second(path);
    EXPECT_EQ(second.tryLock(), InstanceLock::Result::HeldByOther);
    EXPECT_FALSE(QFileInfo::exists(path));
}
