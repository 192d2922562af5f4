/*
 * Runs queued jobs on worker threads behind a handle whose Impl deletes itself. enqueue adds a job
 * under m_mutex and either wakes the workers or starts one more; a worker loops in doJob, taking
 * one job at a time under the same mutex and running it unlocked. A worker that finds the queue
 * empty waits on m_wake or, if marked to exit when idle, ends and takes itself off the list.
 * Disposal closes enqueue, lets the workers finish the queue, joins them and deletes the Impl
 * last, because they use its mutex, queue and signal.
 */
#include "zcs/core/TaskDispatcher.h"

#include "tarnel/modules/lang/Log.h"
#include "tarnel/modules/lang/Mutex.h"
#include "tarnel/modules/lang/Signal.h"
#include "tarnel/modules/lang/Thread.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <exception>
#include <list>
#include <memory>
#include <thread>

namespace zcs {

namespace {

constexpr const char* kTaskDispatcherTag = "TaskDispatcher";

} // namespace

class TaskDispatcher::Impl {
public:
    // One worker. Its thread holds a strong reference to it while the loop runs, so
    // the record outlives whichever of the list and the thread lets go last.
    class WorkingThread : public std::enable_shared_from_this<WorkingThread> {
    public:
        using ExitCallback = std::function<void(const std::shared_ptr<WorkingThread>&)>;

        WorkingThread(Impl& _dispatcher, bool _exitWhenIdle, ExitCallback _exitCallback)
            : m_dispatcher(_dispatcher), m_exitWhenIdle(_exitWhenIdle), m_exitCallback(std::move(_exitCallback))
        {
        }

        ~WorkingThread()
        {
            // The last reference may go on the worker's own thread, when its lambda ends after
            // removeWorker. A thread cannot join itself, so it detaches there; elsewhere the
            // destructor joins.
            if (!m_thread.joinable())
                return;
            if (m_thread.get_id() == std::this_thread::get_id())
                m_thread.detach();
            else
                m_thread.join();
        }

        // Called once, under the dispatcher's lock.
        void start()
        {
            // Set before the thread exists: doJob tests it first and would leave at once on false.
            m_running = true;
            m_thread = std::thread([self = shared_from_this()] { self->doJob(); });
        }

        void join()
        {
            if (m_thread.joinable())
                m_thread.join();
            else
                TARNEL_LOG(kTaskDispatcherTag, lang::log::Warning, "WorkingThread::join - thread not joinable");
        }

        bool isActive() const { return m_running; }
        bool exitsWhenIdle() const { return m_exitWhenIdle; }
        void setExitWhenIdle() { m_exitWhenIdle = true; }

    private:
        void doJob();

        Impl& m_dispatcher;
        std::atomic<bool> m_exitWhenIdle;
        ExitCallback m_exitCallback;
        std::thread m_thread;
        // Cleared by the worker under the dispatcher's lock, but read at the head of its loop
        // without it, so it is atomic.
        std::atomic<bool> m_running{false};
    };

    Impl(bool _joinOnDispose, bool _clearOnDispose, uint64_t _maxThreads, uint64_t _coreThreads)
        : m_maxThreads(_maxThreads), m_coreThreads(_coreThreads), m_joinOnDispose(_joinOnDispose),
          m_clearOnDispose(_clearOnDispose)
    {
    }

    void enqueue(Job _job);
    void clearQueue();
    // Deletes the Impl, now or on the disposal thread.
    void dispose();

private:
    void removeWorker(const std::shared_ptr<WorkingThread>& _worker);
    void stopAll();

    std::deque<Job> m_queue;
    std::list<std::shared_ptr<WorkingThread>> m_workers;
    lang::Mutex m_mutex;
    // Set after a change to the queue or the exit marks. Only a worker that holds the lock and
    // sees an empty queue resets it, so the set of a later enqueue is not lost.
    lang::Signal m_wake;
    uint64_t m_maxThreads;
    uint64_t m_coreThreads;
    bool m_joinOnDispose;
    bool m_clearOnDispose;
    bool m_disposing = false;
};

void TaskDispatcher::Impl::WorkingThread::doJob()
{
    lang::setCurrentThreadName("TaskDispatcher working thread");
    bool waitFirst = false;
    while (m_running) {
        if (waitFirst)
            m_dispatcher.m_wake.wait();
        std::unique_lock<lang::Mutex> lock(m_dispatcher.m_mutex);
        if (!m_dispatcher.m_queue.empty()) {
            Job job = std::move(m_dispatcher.m_queue.front());
            m_dispatcher.m_queue.pop_front();
            // With more jobs queued, or when marked to exit, the worker looks at the queue again
            // without waiting.
            waitFirst = m_dispatcher.m_queue.empty() && !m_exitWhenIdle;
            // The job runs without the lock, so it may call enqueue or clear and other workers can
            // take jobs meanwhile.
            lock.unlock();
            try {
                job();
            } catch (const std::exception& exception) {
                TARNEL_LOG(kTaskDispatcherTag, lang::log::Warning, "Got exception: %s", exception.what());
            }
            // The queue is looked at before the exit mark, so a worker marked during disposal
            // still runs what is queued before it leaves.
            continue;
        } else if (m_exitWhenIdle) {
            // Cleared under the lock, so enqueue does not count on a worker that has already
            // decided to leave.
            m_running = false;
        } else {
            m_dispatcher.m_wake.reset();
            waitFirst = true;
        }
    }
    if (m_exitCallback)
        m_exitCallback(shared_from_this());
}

void TaskDispatcher::Impl::enqueue(Job _job)
{
    lang::MutexLock lock(m_mutex);
    if (m_disposing)
        return;
    m_queue.push_back(std::move(_job));

    const uint64_t count = m_workers.size();
    // A full list is enough only if some worker is still active. With a limit of 1 and that worker
    // leaving but not yet off the list, the count is 1 but nobody would take the job, so another
    // is started. A limit of 0 still gets one worker.
    if (count >= 1 && count >= m_maxThreads &&
        std::any_of(m_workers.begin(), m_workers.end(), [](const auto& _worker) { return _worker->isActive(); })) {
        m_wake.set();
        return;
    }
    // With coreThreads 1 and maxThreads 3, the first worker sees 0 staying and stays; the next two
    // see 1 and are made to exit when idle.
    const auto staying = static_cast<uint64_t>(std::count_if(
        m_workers.begin(), m_workers.end(), [](const auto& _worker) { return !_worker->exitsWhenIdle(); }));
    auto worker = std::make_shared<WorkingThread>(
        *this, staying >= m_coreThreads, [this](const std::shared_ptr<WorkingThread>& _worker) { removeWorker(_worker); });
    m_workers.push_back(worker);
    worker->start();
    m_wake.set();
}

void TaskDispatcher::Impl::removeWorker(const std::shared_ptr<WorkingThread>& _worker)
{
    lang::MutexLock lock(m_mutex);
    auto found = std::find(m_workers.begin(), m_workers.end(), _worker);
    // Not found when stopAll has already swapped the list out; the worker is then joined there.
    if (found != m_workers.end())
        m_workers.erase(found);
}

void TaskDispatcher::Impl::clearQueue()
{
    lang::MutexLock lock(m_mutex);
    m_queue.clear();
    m_wake.set();
}

void TaskDispatcher::Impl::stopAll()
{
    std::list<std::shared_ptr<WorkingThread>> workers;
    {
        lang::MutexLock lock(m_mutex);
        if (m_disposing && m_workers.empty() && m_queue.empty())
            return;
        m_disposing = true;
        for (const auto& worker : m_workers)
            worker->setExitWhenIdle();
        // Taking the list out lets the joins below run without the lock, which departing workers
        // need in removeWorker.
        workers.swap(m_workers);
    }
    m_wake.set();
    for (const auto& worker : workers)
        worker->join();
}

void TaskDispatcher::Impl::dispose()
{
    bool idle;
    {
        lang::MutexLock lock(m_mutex);
        // Closes enqueue before the queue is cleared, so no job can slip in behind the clearing.
        m_disposing = true;
    }
    if (m_clearOnDispose)
        clearQueue();
    {
        lang::MutexLock lock(m_mutex);
        // True when no workers exist, not when they merely have nothing to do; a waiting worker
        // must still be woken and joined.
        idle = m_workers.empty();
    }
    if (!idle && !m_joinOnDispose) {
        try {
            std::thread([this] {
                lang::setCurrentThreadName("TaskDispatcher disposal");
                stopAll();
                delete this;
            }).detach();
            // From here the Impl belongs to the disposal thread, so no member may be touched.
            return;
        } catch (const std::system_error& error) {
            // Without a thread to leave the waiting to, wait here.
            TARNEL_LOG(kTaskDispatcherTag, lang::log::Warning, "No disposal thread (%s), waiting for the workers",
                       error.what());
            stopAll();
        }
    } else if (m_joinOnDispose) {
        // Joins the workers on the calling thread, so the handle must not be destroyed from inside
        // one of its own jobs in this mode.
        stopAll();
    }
    delete this;
}

TaskDispatcher::TaskDispatcher(bool _joinOnDispose, bool _clearOnDispose)
    : TaskDispatcher(_joinOnDispose, _clearOnDispose, 1, 1)
{
}

TaskDispatcher::TaskDispatcher(bool _joinOnDispose, bool _clearOnDispose, uint64_t _maxThreads, uint64_t _coreThreads)
    : m_impl(new Impl(_joinOnDispose, _clearOnDispose, _maxThreads, _coreThreads))
{
}

TaskDispatcher::~TaskDispatcher()
{
    // Jobs still running may enqueue through the handle until the workers are done.
    m_impl->dispose();
}

void TaskDispatcher::enqueue(Job _job)
{
    m_impl->enqueue(std::move(_job));
}

void TaskDispatcher::clear()
{
    m_impl->clearQueue();
}

} // namespace zcs
