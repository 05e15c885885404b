#pragma once
// One running instance per program folder: a lock file beside the database, and a
// lock of this computer's own for the same folder, which holds where the folder
// cannot be written.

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

    enum class Result { Acquired, HeldByOther, HeldElsewhere, Unavailable };
    // Acquired: this process now holds the lock (a lock left by a process that no
    // longer runs is taken over). HeldByOther: another live process on this
    // computer holds it. HeldElsewhere: the lock names another computer, whose
    // processes cannot be seen from here (holderHost() says which); it never goes
    // stale by itself. Unavailable: neither lock file can be made (for example a
    // read-only folder and no runtime folder).
    //
    // Besides the file beside the database, the lock takes one in this user's runtime
    // folder named after the folder's canonical path, so that a second instance on this
    // computer is refused also where the program folder cannot be written.
    Result tryLock();

    // The computer named in the lock file after a refused tryLock(); empty when unknown.
    QString holderHost() const { return m_holderHost; }

private:
    Result tryFolderLock();

    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<QLockFile> m_localLock;
    QString m_holderHost;
};

} // namespace platform
