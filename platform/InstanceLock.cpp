#include "platform/InstanceLock.h"

#include <QFile>
#include <QLockFile>
#include <QSysInfo>

namespace platform {

namespace {

// The fourth line of a lock file: the id of the machine that wrote it, when recorded.
QByteArray lockedMachineId(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    const QList<QByteArray> lines = file.read(4096).split('\n');
    return lines.size() > 3 ? lines.at(3).trimmed() : QByteArray();
}

} // namespace

InstanceLock::InstanceLock(const QString &lockPath) : m_path(lockPath), m_lock(std::make_unique<QLockFile>(lockPath))
{
    // Only a lock whose process has gone is stale, however long the program has run.
    m_lock->setStaleLockTime(0);
}

InstanceLock::~InstanceLock() = default;

InstanceLock::Result InstanceLock::tryLock()
{
    m_holderHost.clear();
    if (m_lock->tryLock(0))
        return Result::Acquired;
    if (m_lock->error() != QLockFile::LockFailedError)
        return Result::Unavailable;
    qint64 pid = 0;
    QString appName;
    if (!m_lock->getLockInfo(&pid, &m_holderHost, &appName))
        return Result::HeldByOther;
    // Decided as QLockFile decides whether it can see the holder's process: by the
    // machine id the lock records, else by the host name.
    const QByteArray holderId = lockedMachineId(m_path);
    const QByteArray ourId = QSysInfo::machineUniqueId();
    const bool elsewhere = !holderId.isEmpty() && !ourId.isEmpty()
                               ? holderId != ourId
                               : !m_holderHost.isEmpty() && m_holderHost != QSysInfo::machineHostName();
    return elsewhere ? Result::HeldElsewhere : Result::HeldByOther;
}

} // namespace platform
