#include "archive/DeflateQueue.h"

#include "archive/ArchiveError.h"
#include "archive/FolderListing.h"

#include <QThread>
#include <filesystem>
#include <new>
#include <system_error>

namespace bundra::detail {

namespace {

std::filesystem::path fileSystemPath(const QByteArray &path) { return std::filesystem::path(path.toStdString()); }

} // namespace

DeflatedFile::Stamp DeflatedFile::stampOf(const QByteArray &path)
{
    std::error_code sizeError, timeError;
    const std::uintmax_t size = std::filesystem::file_size(fileSystemPath(path), sizeError);
    const auto modified = std::filesystem::last_write_time(fileSystemPath(path), timeError);
    if (sizeError || timeError)
        return {};
    return {qint64(size), qint64(modified.time_since_epoch().count())};
}

DeflatedFile::DeflatedFile(const QByteArray &path, const Stamp &stamp, time_t modified, zip_t *archive)
    : m_path(path), m_stamp(stamp), m_modified(modified), m_archive(archive)
{}

DeflatedFile::~DeflatedFile() { zip_discard(m_archive); }

std::unique_ptr<DeflatedFile> DeflatedFile::deflate(const QByteArray &path)
{
    // Taken before the file is read: a change while it is read shows as a changed file later.
    const Stamp stamp = stampOf(path);
    if (stamp.size < 0)
        return nullptr;

    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t *writing = buffer ? zip_open_from_source(buffer, ZIP_TRUNCATE, &error) : nullptr;
    zip_error_fini(&error);
    if (!writing) {
        zip_source_free(buffer);
        return nullptr;
    }
    // The buffer outlives the archive that writes it, to be opened again for reading.
    zip_source_keep(buffer);
    zip_source_t *file = zip_source_file(writing, path.constData(), 0, -1);
    zip_stat_t st;
    if (!file || zip_source_stat(file, &st) < 0 || !(st.valid & ZIP_STAT_MTIME) ||
        zip_file_add(writing, "entry", file, 0) < 0) {
        zip_source_free(file);
        zip_discard(writing);
        zip_source_free(buffer);
        return nullptr;
    }
    if (zip_set_file_compression(writing, 0, ZIP_CM_DEFLATE, DeflateLevel) < 0 || zip_close(writing) != 0) {
        zip_discard(writing);
        zip_source_free(buffer);
        return nullptr;
    }
    zip_error_init(&error);
    zip_t *reading = zip_open_from_source(buffer, ZIP_RDONLY, &error);
    zip_error_fini(&error);
    if (!reading) {
        zip_source_free(buffer);
        return nullptr;
    }
    try {
        return std::unique_ptr<DeflatedFile>(new DeflatedFile(path, stamp, st.mtime, reading));
    } catch (...) {
        zip_discard(reading);
        throw;
    }
}

bool DeflatedFile::unchanged() const { return stampOf(m_path) == m_stamp; }

zip_source_t *DeflatedFile::source(zip_t *target) const
{
    return zip_source_zip(target, m_archive, 0, ZIP_FL_COMPRESSED, 0, -1);
}

DeflateQueue::DeflateQueue(Step deflate) : m_deflate(deflate ? std::move(deflate) : Step(&DeflatedFile::deflate))
{
    m_pool.setMaxThreadCount(qMax(1, QThread::idealThreadCount()));
}

DeflateQueue::~DeflateQueue()
{
    m_pool.clear();
    m_pool.waitForDone();
}

void DeflateQueue::add(const QByteArray &canonicalPath)
{
    if (canonicalPath.isEmpty() || contains(canonicalPath))
        return;
    // QThreadPool copies the job, so the promise is shared.
    auto promise = std::make_shared<std::promise<std::unique_ptr<DeflatedFile>>>();
    m_jobs.emplace(canonicalPath, promise->get_future());
    m_pool.start([promise, canonicalPath, deflate = m_deflate] {
        // Nothing may leave a worker: out of memory leaves the file to Zip, which reports it on
        // its own thread; any other failure goes to take() on the caller's.
        try {
            promise->set_value(deflate(canonicalPath));
        } catch (const std::bad_alloc &) {
            promise->set_value(nullptr);
        } catch (...) {
            promise->set_exception(std::current_exception());
        }
    });
}

std::unique_ptr<DeflatedFile> DeflateQueue::take(const QByteArray &canonicalPath)
{
    const auto job = m_jobs.find(canonicalPath);
    if (job == m_jobs.end())
        return nullptr;
    std::future<std::unique_ptr<DeflatedFile>> done = std::move(job->second);
    m_jobs.erase(job);
    std::unique_ptr<DeflatedFile> deflated;
    try {
        deflated = done.get();
    } catch (const std::exception &e) {
        throw ArchiveError(ArchiveError::OperationFailed, QStringLiteral("无法压缩文件“%1”：%2")
                                                              .arg(shownPath(canonicalPath),
                                                                   QString::fromUtf8(e.what())));
    } catch (...) {
        throw ArchiveError(ArchiveError::OperationFailed,
                           QStringLiteral("无法压缩文件“%1”。").arg(shownPath(canonicalPath)));
    }
    if (deflated && !deflated->unchanged())
        return nullptr;
    return deflated;
}

} // namespace bundra::detail
