/*
 * Puts written data on the disk by opening each path afresh, asking the system to flush it and
 * closing it again. On Linux one syncfs through the folder's descriptor covers the whole batch;
 * elsewhere the files are flushed one by one and the folder last, stopping at the first failure. A
 * failure writes the system's text through `error` without a null check, so callers must pass a
 * valid pointer.
 */
#include "platform/DiskFlush.h"

#include <QDir>
#include <QFile>

#if defined(Q_OS_WIN)
#include <qt_windows.h>
#else
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace platform {

namespace {

#if defined(Q_OS_WIN)

QString systemText(DWORD code)
{
    wchar_t *buffer = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text and stores its address through the cast
    // pointer. If it finds no text, buffer stays null and the bare code number is returned.
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, code, 0, reinterpret_cast<wchar_t *>(&buffer), 0, nullptr);
    const QString text = buffer ? QString::fromWCharArray(buffer).trimmed() : QString::number(code);
    LocalFree(buffer);
    return text;
}

bool flushFile(const QString &path, QString *error)
{
    // FlushFileBuffers needs a handle with write access; OPEN_EXISTING makes a missing file fail
    // rather than be created.
    const HANDLE file = CreateFileW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(path).utf16()),
                                    GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        *error = systemText(GetLastError());
        return false;
    }
    const bool flushed = FlushFileBuffers(file);
    if (!flushed)
        *error = systemText(GetLastError());
    CloseHandle(file);
    return flushed;
}

#else

QString systemText(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

// Runs `flush` on a descriptor of `path` opened for reading (enough for fsync on
// the systems we build for, and the only way to open a folder).
template <typename Flush>
bool withDescriptor(const QString &path, int flags, QString *error, Flush flush)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | flags);
    if (fd < 0) {
        *error = systemText(errno);
        return false;
    }
    const bool flushed = flush(fd) == 0;
    // errno is read before close, which could overwrite it.
    if (!flushed)
        *error = systemText(errno);
    ::close(fd);
    return flushed;
}

#if !defined(Q_OS_LINUX)
bool flushFile(const QString &path, QString *error) { return withDescriptor(path, 0, error, ::fsync); }
#endif

#endif

} // namespace

bool flushFolder(const QString &folder, QString *error)
{
#if defined(Q_OS_WIN)
    Q_UNUSED(folder);
    Q_UNUSED(error);
    return true;
#else
    return withDescriptor(folder, O_DIRECTORY, error, ::fsync);
#endif
}

bool flushWrittenFiles(const QString &folder, const QStringList &files, QString *error)
{
#if defined(Q_OS_LINUX)
    // One flush of the file system: every file's data and every entry of the folder.
    Q_UNUSED(files);
    return withDescriptor(folder, O_DIRECTORY, error, ::syncfs);
#else
    const QDir dir(folder);
    for (const QString &file : files) {
        // filePath leaves an absolute path unchanged and puts the folder before a relative name.
        if (!flushFile(dir.filePath(file), error))
            return false;
    }
    return flushFolder(folder, error);
#endif
}

} // namespace platform
