/*
 * Replaces write() for the test program and decides at each call, by the path behind the
 * descriptor, whether to refuse it. NoSpaceLeft publishes its folder through one atomic pointer,
 * which the replacement reads whichever thread is writing. ChineseSystemTexts shares none of this
 * state.
 */
#include "NoSpaceLeft.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <unistd.h>

namespace {

// The folder, with a closing slash, as the system spells its paths; empty when off.
std::atomic<const QByteArray *> g_folder{nullptr};

bool writesBelowFolder(int fd)
{
    const QByteArray *folder = g_folder.load();
    if (!folder)
        return false;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char path[PATH_MAX];
    // readlink() adds no closing zero, so the comparison below goes by the length.
    const ssize_t length = readlink(link, path, sizeof path - 1);
    if (length <= 0)
        return false;
    // The folder's closing slash keeps its neighbours out: /tmp/a/ matches /tmp/a/x but not
    // /tmp/ab/x.
    return size_t(length) > size_t(folder->size()) && std::memcmp(path, folder->constData(), folder->size()) == 0;
}

using WriteFunction = ssize_t (*)(int, const void *, size_t);

} // namespace

// Stands in for the C library's write(); every other write goes to the real one.
extern "C" ssize_t write(int fd, const void *buffer, size_t count)
{
    // RTLD_NEXT finds the write() behind this one; a plain call would come back here.
    static const WriteFunction real = reinterpret_cast<WriteFunction>(dlsym(RTLD_NEXT, "write"));
    if (count > 0 && writesBelowFolder(fd)) {
        errno = ENOSPC;
        return -1;
    }
    return real(fd, buffer, count);
}

NoSpaceLeft::NoSpaceLeft(const QString &folder)
{
    // The links under /proc show resolved paths, so a folder named through a symbolic link would
    // not match unless resolved too.
    QString canonical = QDir(folder).canonicalPath();
    if (canonical.isEmpty())
        canonical = QDir::cleanPath(QDir(folder).absolutePath());
    g_folder.store(new QByteArray(QFile::encodeName(canonical) + '/'));
}

NoSpaceLeft::~NoSpaceLeft() { delete g_folder.exchange(nullptr); }

ChineseSystemTexts::ChineseSystemTexts() : m_translator(std::make_unique<QTranslator>())
{
    m_installed = m_translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                                     QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
                  QCoreApplication::installTranslator(m_translator.get());
}

ChineseSystemTexts::~ChineseSystemTexts()
{
    if (m_installed)
        QCoreApplication::removeTranslator(m_translator.get());
}
