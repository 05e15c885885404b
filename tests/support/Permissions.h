#pragma once
// Failures that permissions make, made real for root too, whom permissions do not stop.
//
// ReadOnlyFolder: no entry may be made, renamed or removed in a folder. An ordinary user
// loses the folder's write permission; root gets the folder's immutable flag, which
// stops root as well.
//
// OrdinaryUser: the whole process (every thread) takes the effective ids of the user
// "nobody" while the object lives, so that a file's permissions count as they would
// for a clerk. For an ordinary user nothing changes. The folders the program then
// works in must be open to that user: openToEveryone.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QString>

#include <pwd.h>
#include <sys/types.h>
#include <unistd.h>

class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString &folder) : m_folder(folder)
    {
        if (::geteuid() != 0) {
            m_ok = QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
            return;
        }
        m_immutable = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), folder}) == 0;
        m_ok = m_immutable;
    }
    ~ReadOnlyFolder()
    {
        if (m_immutable)
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), m_folder});
        else
            QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;

    // False where the folder could not be locked (a file system without the immutable flag).
    bool ok() const { return m_ok; }

private:
    QString m_folder;
    bool m_immutable = false;
    bool m_ok = false;
};

class OrdinaryUser {
public:
    OrdinaryUser()
    {
        if (::geteuid() != 0) {
            m_ok = true;
            return;
        }
        const passwd *nobody = ::getpwnam("nobody");
        const uid_t uid = nobody ? nobody->pw_uid : 65534;
        const gid_t gid = nobody ? nobody->pw_gid : 65534;
        if (::setegid(gid) != 0)
            return;
        if (::seteuid(uid) != 0) {
            (void)::setegid(0);
            return;
        }
        m_switched = true;
        m_ok = true;
    }
    ~OrdinaryUser()
    {
        if (m_switched) {
            (void)::seteuid(0);
            (void)::setegid(0);
        }
    }
    OrdinaryUser(const OrdinaryUser &) = delete;
    OrdinaryUser &operator=(const OrdinaryUser &) = delete;

    // False where root could not take the other user's ids.
    bool ok() const { return m_ok; }

    // The folder and everything below it readable and writable by everyone, folders
    // enterable; call it before taking the other user's ids.
    static void openToEveryone(const QString &folder)
    {
        const auto all = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup |
                         QFile::ReadOther | QFile::WriteOther;
        const auto enter = QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
        QFile::setPermissions(folder, all | enter);
        QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile::setPermissions(path, it.fileInfo().isDir() ? all | enter : all);
        }
    }

private:
    bool m_switched = false;
    bool m_ok = false;
};
