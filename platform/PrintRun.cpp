#include "platform/PrintRun.h"

#include "platform/Events.h"
#include "platform/PrintRecorder.h"
#include "platform/PrintService.h"

#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <vector>

namespace platform {

namespace {

// One page rendered off the caller's thread. The worker writes the result fields and then
// sets done under the run's lock; the caller reads them only after seeing done.
struct Job {
    PrintPage page;
    RecordedPage recorded;
    PrintRecorder *recorder = nullptr;
    bool refused = false;
    int waitAfterMs = 0; // the caller's alone

    bool done = false;
    bool ok = false;
    QString error;
    std::exception_ptr thrown;
};

} // namespace

struct PrintRun::Private {
    int maxWorkers = 1;

    std::mutex mutex;
    std::condition_variable queued; // a job to take, or the workers are to end
    std::condition_variable done;   // a job is done
    std::deque<std::shared_ptr<Job>> waiting; // not yet taken by a worker
    int idle = 0;
    bool closing = false;
    std::vector<std::unique_ptr<QThread>> workers;

    // The caller's: pages handed over and not yet recorded, in order; the last page handed
    // over while it is one of them.
    std::deque<std::shared_ptr<Job>> inFlight;
    std::shared_ptr<Job> last;
    bool failed = false;
    QString failure;
    std::exception_ptr thrown;

    void work();
    static void render(Job &job);
    void hand(std::shared_ptr<Job> job);
    // Records the pages at the front that are done, in order: all of them with all, else
    // until fewer than the most allowed in flight remain.
    void collect(bool all);
    void endWorkers();
    // False with the failure's reason; throws the paint's exception once.
    bool failedSoFar(QString *error);
};

void PrintRun::Private::work()
{
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::unique_lock lock(mutex);
            ++idle;
            queued.wait(lock, [this] { return closing || !waiting.empty(); });
            --idle;
            if (waiting.empty())
                return;
            job = std::move(waiting.front());
            waiting.pop_front();
        }
        render(*job);
        {
            std::lock_guard lock(mutex);
            job->done = true;
        }
        done.notify_all();
    }
}

void PrintRun::Private::render(Job &job)
{
    try {
        if (job.refused) {
            job.error = PrintService::refusal(job.page);
        } else {
            job.recorded.pdf = PrintService::renderPdf(job.page, job.recorded.layout, &job.error);
            job.ok = !job.recorded.pdf.isEmpty();
        }
    } catch (...) {
        job.thrown = std::current_exception();
    }
    // What the page held goes now, on the thread that painted it.
    job.page.paint = nullptr;
}

void PrintRun::Private::hand(std::shared_ptr<Job> job)
{
    inFlight.push_back(job);
    last = job;
    {
        std::lock_guard lock(mutex);
        waiting.push_back(std::move(job));
        if (qsizetype(waiting.size()) > idle && int(workers.size()) < maxWorkers) {
            workers.emplace_back(QThread::create([this] { work(); }));
            workers.back()->start();
        }
    }
    queued.notify_one();
}

void PrintRun::Private::collect(bool all)
{
    // Enough pages ahead to keep every worker busy, few enough to hold little.
    const size_t most = size_t(2 * maxWorkers);
    while (!inFlight.empty()) {
        const std::shared_ptr<Job> &front = inFlight.front();
        {
            std::unique_lock lock(mutex);
            if (!front->done && !all && inFlight.size() < most)
                return;
            done.wait(lock, [&front] { return front->done; });
        }
        const std::shared_ptr<Job> job = std::move(inFlight.front());
        inFlight.pop_front();
        if (job == last)
            last.reset();
        if (failed)
            continue; // after a failed page nothing counts as printed
        if (!job->ok) {
            failed = true;
            failure = job->error;
            thrown = job->thrown;
            // The pages no worker has taken yet are given up.
            std::lock_guard lock(mutex);
            for (const auto &dropped : waiting)
                dropped->done = true;
            waiting.clear();
            continue;
        }
        job->recorder->record(std::move(job->recorded));
        if (job->waitAfterMs > 0)
            job->recorder->recordWait(job->waitAfterMs);
    }
}

void PrintRun::Private::endWorkers()
{
    {
        std::lock_guard lock(mutex);
        closing = true;
    }
    queued.notify_all();
    for (const auto &worker : workers)
        worker->wait();
    workers.clear();
    closing = false;
}

bool PrintRun::Private::failedSoFar(QString *error)
{
    if (!failed)
        return false;
    if (thrown)
        std::rethrow_exception(std::exchange(thrown, nullptr));
    if (error)
        *error = failure;
    return true;
}

PrintRun::PrintRun(int workers) : d(std::make_unique<Private>())
{
    d->maxWorkers = workers > 0 ? workers : std::clamp(QThread::idealThreadCount(), 1, 8);
}

PrintRun::~PrintRun()
{
    try {
        d->collect(true);
    } catch (...) {
        // Recording a page fails only for want of memory; the run ends anyway.
    }
    d->endWorkers();
}

bool PrintRun::printPage(const PrintPage &page, QString *error)
{
    PrintService &service = PrintService::instance();
    PrintRecorder *recorder = service.recorder();
    const bool anywhere = page.paintsAnywhere && recorder && recorder->output() == PrintRecorder::Output::Pdf;
    // A page printed on the spot comes after every page before it.
    d->collect(!anywhere);
    if (d->failedSoFar(error))
        return false;
    if (!anywhere)
        return service.printPage(page, error);

    auto job = std::make_shared<Job>();
    job->page = page;
    job->recorded = service.recordFor(page, false);
    job->recorder = recorder;
    job->refused = recorder->refuses(recorder->printedCount() + int(d->inFlight.size()) + 1);
    d->hand(std::move(job));
    return true;
}

void PrintRun::waitAfterPrinting(int ms)
{
    if (!d->last) {
        PrintService::instance().waitAfterPrinting(ms);
        return;
    }
    d->last->waitAfterMs += ms;
    waitProcessingEvents(ms);
}

bool PrintRun::finish(QString *error)
{
    d->collect(true);
    d->endWorkers();
    return !d->failedSoFar(error);
}

} // namespace platform
