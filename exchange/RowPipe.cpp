/*
 * Passes rows between two threads through a bounded queue of batches, guarded by one mutex and one
 * condition variable. The reading thread fills a batch without locking and queues it when full,
 * while the calling thread takes batches and writes their rows. Closing, abandoning or cancelling
 * wakes a waiting side so that both can end.
 */
#include "exchange/RowPipe.h"

#include <exception>
#include <thread>

namespace quendal {

bool RowPipe::put(QVector<QVariant> &&row)
{
    m_filling.append(std::move(row));
    // A cancel shows only once a batch is full: up to 255 more rows may still get true.
    return m_filling.size() < kBatch || push();
}

void RowPipe::close()
{
    // The partly filled last batch must be queued before m_closed is set, or take() could end
    // without it.
    push();
    std::lock_guard lock(m_mutex);
    m_closed = true;
    m_changed.notify_all();
}

void RowPipe::abandon() noexcept
{
    std::lock_guard lock(m_mutex);
    m_abandoned = true;
    m_changed.notify_all();
}

void RowPipe::cancel()
{
    std::lock_guard lock(m_mutex);
    m_cancelled = true;
    m_changed.notify_all();
}

bool RowPipe::take(QVector<QVector<QVariant>> &batch)
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return !m_queue.empty() || m_closed || m_abandoned; });
    if (m_abandoned || m_queue.empty())
        return false;
    batch = std::move(m_queue.front());
    m_queue.pop_front();
    m_changed.notify_all();
    return true;
}

bool RowPipe::push()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return m_queue.size() < kWaiting || m_cancelled; });
    if (m_cancelled)
        return false;
    if (!m_filling.isEmpty())
        m_queue.push_back(std::move(m_filling));
    m_filling = {};
    m_changed.notify_all();
    return true;
}

bool pipeRows(const std::function<bool(RowPipe &)> &read, const std::function<void(QVector<QVariant> &)> &write)
{
    RowPipe pipe;
    // Both written by the reader's thread; read here only after it has been joined.
    bool accepted = true;
    std::exception_ptr thrown;
    std::thread reader([&] {
        try {
            accepted = read(pipe);
            // Reached also when `read` returned false: rows it had already put are still written.
            pipe.close();
        } catch (...) {
            thrown = std::current_exception();
            pipe.abandon();
        }
    });
    try {
        QVector<QVector<QVariant>> batch;
        while (pipe.take(batch)) {
            for (QVector<QVariant> &values : batch)
                write(values);
        }
    } catch (...) {
        // Must precede the join: a reader waiting on a full queue would never end.
        pipe.cancel();
        reader.join();
        throw;
    }
    reader.join();
    if (thrown)
        std::rethrow_exception(thrown);
    return accepted;
}

} // namespace quendal
