#pragma once
// Rows handed from a thread that reads and checks them to the thread that writes them, in
// batches, with only a few batches waiting: memory stays bounded while reading and writing
// overlap.

#include <QVariant>
#include <QVector>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace quendal {

class RowPipe {
public:
    // The reader's side. False when the writer has given up: the reader stops.
    bool put(QVector<QVariant> &&row);

private:
    friend bool pipeRows(const std::function<bool(RowPipe &)> &, const std::function<void(QVector<QVariant> &)> &);

    // The reader has handed over its last row.
    void close();
    // The reader failed: the rows not yet taken are dropped and take() ends.
    void abandon() noexcept;
    // The writer has given up: put() answers false from now on.
    void cancel();
    // The next batch; false once the reader has closed and everything was taken, or has failed.
    bool take(QVector<QVector<QVariant>> &batch);
    bool push();

    static constexpr qsizetype kBatch = 256;
    static constexpr size_t kWaiting = 8;

    QVector<QVector<QVariant>> m_filling; // the reader's own
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<QVector<QVector<QVariant>>> m_queue;
    bool m_closed = false;
    bool m_abandoned = false;
    bool m_cancelled = false;
};

// Runs `read` on a thread of its own, handing the rows it puts to `write` on the calling thread,
// and returns what `read` returned once that thread has stopped. Nothing leaves the reader's
// thread: what `read` throws is thrown here, on the calling thread, after that thread has stopped
// (the rows it left in the pipe are dropped); what `write` throws stops the reader and is
// thrown here, before anything the reader threw.
bool pipeRows(const std::function<bool(RowPipe &)> &read, const std::function<void(QVector<QVariant> &)> &write);

} // namespace quendal
