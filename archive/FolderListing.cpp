#include "archive/FolderListing.h"

#include "archive/ZipSupport.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>

namespace bundra::detail {

namespace {

QString partForMessage(const QByteArray &part)
{
    QString text;
    if (decodeFileName(part, &text))
        return text;
    text.clear();
    for (const char c : part) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80)
            text += QLatin1Char(c);
        else
            text += QStringLiteral("\\x") + QString::number(byte, 16).toUpper();
    }
    return text;
}

QDateTime modificationTime(const struct stat &st)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000);
}

} // namespace

bool statEntry(const QByteArray &path, FileSystemEntry *entry)
{
    struct stat own;
    struct stat target;
    if (::lstat(path.constData(), &own) != 0 || ::stat(path.constData(), &target) != 0)
        return false;
    entry->path = path;
    QByteArray name = path;
    while (name.size() > 1 && name.endsWith('/'))
        name.chop(1);
    name = name.mid(name.lastIndexOf('/') + 1);
    entry->readable = decodeFileName(name, &entry->name);
    if (!entry->readable)
        entry->name = QString::fromUtf8(name);
    entry->isFile = S_ISREG(target.st_mode);
    entry->isDir = S_ISDIR(target.st_mode);
    entry->isLink = S_ISLNK(own.st_mode);
    entry->modified = modificationTime(target);
    return true;
}

bool listFolder(const QByteArray &folder, QList<FileSystemEntry> *entries, QString *error)
{
    const std::unique_ptr<DIR, int (*)(DIR *)> dir(::opendir(folder.constData()), ::closedir);
    if (!dir) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    const QByteArray prefix = folder.endsWith('/') ? folder : folder + '/';
    QList<FileSystemEntry> found;
    for (;;) {
        errno = 0;
        const dirent *d = ::readdir(dir.get());
        if (!d)
            break;
        const QByteArray name(d->d_name);
        if (name == "." || name == "..")
            continue;
        FileSystemEntry entry;
        if (statEntry(prefix + name, &entry) && (entry.isFile || entry.isDir))
            found.append(entry);
    }
    if (errno != 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    std::sort(found.begin(), found.end(), [](const FileSystemEntry &a, const FileSystemEntry &b) {
        const int byName = QString::compare(a.name, b.name);
        return byName != 0 ? byName < 0 : a.path < b.path;
    });
    *entries = found;
    return true;
}

QByteArray canonicalPath(const QByteArray &path)
{
    const std::unique_ptr<char, void (*)(void *)> resolved(::realpath(path.constData(), nullptr), std::free);
    return resolved ? QByteArray(resolved.get()) : QByteArray();
}

QString shownPath(const QByteArray &path)
{
    QStringList parts;
    for (const QByteArray &part : path.split('/'))
        parts << partForMessage(part);
    return parts.join(QLatin1Char('/'));
}

} // namespace bundra::detail
