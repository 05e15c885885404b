#include "platform/InstanceLock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>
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

// This computer's lock for the lock file `lockPath`, in this user's runtime folder;
// empty when there is no folder for it.
QString localLockPath(const QString &lockPath)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    if (folder.isEmpty())
        return QString();
    // The same folder reached by another path (a link, a second mount) gives the same name.
    const QFileInfo lock(lockPath);
    QString canonical = lock.absoluteDir().canonicalPath();
    if (canonical.isEmpty())
        canonical = lock.absolutePath();
    const QByteArray key = QCryptographicHash::hash((canonical + u'/' + lock.fileName()).toUtf8(),
                                                    QCryptographicHash::Sha256)
                               .toHex()
                               .left(32);
    return QDir(folder).filePath(QStringLiteral("quendal-instance-") + QString::fromLatin1(key) +
                                 QStringLiteral(".lock"));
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
    const Result beside = tryFolderLock();
    if (beside == Result::HeldByOther || beside == Result::HeldElsewhere)
        return beside;
    if (!m_localLock) {
        const QString local = localLockPath(m_path);
        if (local.isEmpty())
            return beside;
        m_localLock = std::make_unique<QLockFile>(local);
        m_localLock->setStaleLockTime(0);
    }
    if (m_localLock->tryLock(0))
        return Result::Acquired;
    if (m_localLock->error() == QLockFile::LockFailedError) {
        // An instance on this computer runs on the folder without its file beside the
        // database (the folder could not be written when it started).
        if (beside == Result::Acquired)
            m_lock->unlock();
        return Result::HeldByOther;
    }
    // No room for this computer's lock: the file beside the database decides alone.
    return beside;
}

InstanceLock::Result InstanceLock::tryFolderLock()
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
