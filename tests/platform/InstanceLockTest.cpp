#include "TestFiles.h"
#include "platform/InstanceLock.h"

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
