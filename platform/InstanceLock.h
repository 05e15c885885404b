#pragma once
// One running instance per program folder: a lock file beside the database.

#include "platform/PlatformExport.h"

#include <QString>
#include <memory>

class QLockFile;

namespace platform {

class PLATFORM_EXPORT InstanceLock {
public:
    explicit InstanceLock(const QString &lockPath);
    ~InstanceLock();
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    enum class Result { Acquired, HeldByOther, Unavailable };
    // Acquired: this process now holds the lock (a lock left by a process that no
    // longer runs is taken over). HeldByOther: another live process holds it.
    // Unavailable: the lock file cannot be made (for example a read-only folder).
    Result tryLock();

private:
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace platform
