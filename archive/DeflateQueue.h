#pragma once
// Deflating files on worker threads ahead of the archive they go into; not part of the public
// interface.
//
// libzip deflates every entry one after another while it writes the archive. Here each file is
// deflated on a worker into a single-entry archive of its own, in memory, the way libzip would
// deflate it in the real one (same method, level and flags); the real archive then copies the
// compressed data and its CRC as they are. The entry comes out byte for byte as if deflated in
// place.

#include <QByteArray>
#include <QThreadPool>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <zip.h>

namespace bundra::detail {

// The level of every entry the zip class deflates. libzip's own default is the highest level;
// at this one the package's text entries deflate in a fifth of the time and come out about a
// quarter larger, the package (its photos stored) about a ninth.
inline constexpr zip_uint32_t DeflateLevel = 3;

// One file deflated into an archive of its own in memory.
class DeflatedFile {
public:
    // Null when the file cannot be read or deflated: the caller then adds it the ordinary way,
    // which reports the failure as it always has.
    static std::unique_ptr<DeflatedFile> deflate(const QByteArray &path);
    ~DeflatedFile();
    DeflatedFile(const DeflatedFile &) = delete;
    DeflatedFile &operator=(const DeflatedFile &) = delete;

    // Whether the file on disk is still the one deflated (same size and modification time).
    bool unchanged() const;
    // A source for an entry of `target` carrying the compressed data as it is; null on failure
    // (the error is target's). Valid while this object lives.
    zip_source_t *source(zip_t *target) const;
    // The file's time as libzip takes it from the file, for the entry (a copied entry that
    // ends up stored would otherwise get the time it is written).
    time_t modified() const { return m_modified; }

private:
    struct Stamp {
        qint64 size = -1;
        qint64 modified = 0; // the file system's own ticks
        bool operator==(const Stamp &other) const { return size == other.size && modified == other.modified; }
    };
    static Stamp stampOf(const QByteArray &path);

    DeflatedFile(const QByteArray &path, const Stamp &stamp, time_t modified, zip_t *archive);

    QByteArray m_path;
    Stamp m_stamp;
    time_t m_modified;
    zip_t *m_archive;
};

// Files being deflated, at most QThread::idealThreadCount() at a time, by their canonical paths.
// Dropping the queue waits for the files already being deflated and forgets the rest.
class DeflateQueue {
public:
    // How a file is deflated on a worker (DeflatedFile::deflate unless given).
    using Step = std::function<std::unique_ptr<DeflatedFile>(const QByteArray &canonicalPath)>;

    explicit DeflateQueue(Step deflate = {});
    ~DeflateQueue();
    DeflateQueue(const DeflateQueue &) = delete;
    DeflateQueue &operator=(const DeflateQueue &) = delete;

    // Starts deflating the file unless it is queued already.
    void add(const QByteArray &canonicalPath);
    bool contains(const QByteArray &canonicalPath) const { return m_jobs.count(canonicalPath) != 0; }
    // Waits for the file and hands it over: null when it was not queued, could not be deflated,
    // or has changed since. ArchiveError naming the file when its worker failed otherwise than
    // for want of memory: the Zip fails as it does for a file it cannot read.
    std::unique_ptr<DeflatedFile> take(const QByteArray &canonicalPath);

private:
    Step m_deflate;
    QThreadPool m_pool;
    std::map<QByteArray, std::future<std::unique_ptr<DeflatedFile>>> m_jobs;
};

} // namespace bundra::detail
