/*
 * Runs transfers on shared sessions and carries their results to the thread that calls run.
 * startTask picks or makes the session for the request's time-out, lists the task and resumes its
 * transfer; HttpDelegate then finds the task by its UrlDataTask and feeds it the head and the
 * data. On completion the task goes through the ring to run, where its response or error callback
 * fires. A transfer callback holds the delegate's lock while it takes the queue's or the task's,
 * so code holding either of those must not wait for the delegate's.
 */
#include "tarnel/modules/net/HttpTaskQueue.h"

#include "tarnel/modules/lang/Log.h"
#include "tarnel/modules/net/ApplicationNotifications.h"
#include "tarnel/modules/net/CompletionRing.h"

#include <algorithm>

namespace net {

// Reports a session's transfers to its queue until detached; afterwards the
// callbacks do nothing, so a queue being destroyed is never touched.
class HttpTaskQueue::HttpDelegate : public UrlSessionDelegate {
public:
    explicit HttpDelegate(HttpTaskQueue* _queue) : m_queue(_queue) {}

    // Waits for a transfer callback in progress, since those that use the queue hold m_mutex to
    // their end. A task's head and data callbacks run under that same lock, so destroying the
    // queue from inside one of them would deadlock here.
    void detach()
    {
        std::lock_guard lock(m_mutex);
        m_queue = nullptr;
    }

    bool didReceiveResponse(UrlDataTask& _dataTask) override
    {
        std::lock_guard lock(m_mutex);
        if (m_queue == nullptr)
            return false;
        if (lang::Ptr<HttpTaskImpl> task = m_queue->findTask(_dataTask))
            task->onResponse(_dataTask.getResponse());
        return true;
    }

    bool didReceiveData(UrlDataTask& _dataTask, const char* _bytes, std::size_t _length) override
    {
        std::lock_guard lock(m_mutex);
        if (m_queue == nullptr)
            return false;
        lang::Ptr<HttpTaskImpl> task = m_queue->findTask(_dataTask);
        // Data for a task that is not listed is dropped and the transfer goes on; false, from a
        // detached delegate or a body over its limit, makes the transfer stop.
        return !task || task->onData(_bytes, _length);
    }

    void didComplete(UrlDataTask& _dataTask, const lang::Ptr<UrlError>& _error) override
    {
        std::lock_guard lock(m_mutex);
        if (m_queue != nullptr)
            m_queue->onTaskComplete(_dataTask, _error);
    }

    void didBecomeInvalid(const UrlError& _error) override
    {
        TARNEL_LOG("HttpTaskQueue", lang::log::Error, "URL session closed with error: %s",
                   _error.getDescription().c_str());
    }

private:
    std::mutex m_mutex;
    HttpTaskQueue* m_queue;
};

// Drops the queue's idle sessions when the application resigns active, for as long
// as it lives.
class HttpTaskQueue::NotificationListener {
public:
    explicit NotificationListener(HttpTaskQueue& _queue)
        : m_handle(ApplicationNotifications::addWillResignActiveObserver([&_queue] { _queue.cancelIdleSessions(); }))
    {
    }
    ~NotificationListener() { ApplicationNotifications::removeObserver(m_handle); }

private:
    uint64_t m_handle;
};

// The listener is the last member declared and so the last one built: a notification may call
// cancelIdleSessions from then on, which needs the mutex and the collections.
HttpTaskQueue::HttpTaskQueue() : m_ring(new CompletionRing()), m_listener(new NotificationListener(*this)) {}

HttpTaskQueue::~HttpTaskQueue()
{
    // Goes before the sessions, so that no notification starts cancelIdleSessions on collections
    // being torn down.
    m_listener.reset();
    // Detached first, so transfers still reporting do nothing.
    for (auto& [timeout, entry] : m_sessions)
        entry.delegate->detach();
    for (auto& [timeout, entry] : m_sessions)
        entry.session->invalidateAndCancel();
    m_sessions.clear();
    m_running.clear();
}

HttpTask HttpTaskQueue::startTask(lang::Ptr<HttpTaskImpl> _task)
{
    HttpTask handle(_task, HttpTask::nextId());
    // Held from the session lookup to the resume. Otherwise cancelIdleSessions could find the new
    // session with a count of zero and end it before the task is counted.
    std::lock_guard lock(m_mutex);
    lang::Ptr<UrlSession> session = sessionForTimeout(_task->m_request.timeoutSeconds);
    _task->m_dataTask = session->dataTask(_task->m_request);
    ++m_runningCounts[session.get()];
    // Listed, with m_dataTask set, before the transfer resumes: findTask matches on that pointer,
    // and a reply to an unlisted task would be lost.
    m_running.push_back(_task);
    _task->m_dataTask->resume();
    return handle;
}

// Call with m_mutex held. The time-out is compared exactly, so requests with 30, 30 and 60 seconds
// use two sessions.
lang::Ptr<UrlSession> HttpTaskQueue::sessionForTimeout(double _timeoutSeconds)
{
    auto it = m_sessions.find(_timeoutSeconds);
    if (it != m_sessions.end())
        return it->second.session;
    auto delegate = std::make_shared<HttpDelegate>(this);
    lang::Ptr<UrlSession> session(new UrlSession(_timeoutSeconds, delegate));
    m_sessions.emplace(_timeoutSeconds, Session{session, delegate});
    return session;
}

lang::Ptr<HttpTaskImpl> HttpTaskQueue::findTask(const UrlDataTask& _dataTask) const
{
    std::lock_guard lock(m_mutex);
    for (const lang::Ptr<HttpTaskImpl>& task : m_running) {
        if (task->m_dataTask.get() == &_dataTask)
            return task;
    }
    return nullptr;
}

// Call with m_mutex held, unlike findTask, which locks it itself and would deadlock here.
lang::Ptr<HttpTaskImpl> HttpTaskQueue::takeTask(const UrlDataTask& _dataTask)
{
    auto it = std::find_if(m_running.begin(), m_running.end(),
                           [&](const lang::Ptr<HttpTaskImpl>& _task) { return _task->m_dataTask.get() == &_dataTask; });
    if (it == m_running.end())
        return nullptr;
    lang::Ptr<HttpTaskImpl> task = std::move(*it);
    m_running.erase(it);
    return task;
}

void HttpTaskQueue::onTaskComplete(const UrlDataTask& _dataTask, const lang::Ptr<UrlError>& _error)
{
    // Queued before it is unlisted: a queue without running tasks has handed every
    // completion to its owner's thread.
    if (lang::Ptr<HttpTaskImpl> task = findTask(_dataTask); task && !m_ring->isStopped()) {
        // Sessions may complete tasks at the same moment, so pushes are put in line here. The
        // listed task keeps its own reference, which is why this one can be moved into the ring.
        std::lock_guard producer(m_producerMutex);
        m_ring->push({std::move(task), _error});
    }
    // Reached for a completion dropped after stop too, so the session's count still falls to zero
    // and it can be ended as idle.
    std::lock_guard lock(m_mutex);
    --m_runningCounts[&_dataTask.getSession()];
    takeTask(_dataTask);
}

void HttpTaskQueue::run()
{
    CompletionRing::Item item;
    while (m_ring->pop(item)) {
        deliver(*item.task, item.error.get());
        // Releases the finished task and its error now; otherwise they would stay alive while pop
        // waits for the next completion.
        item = CompletionRing::Item();
    }
}

void HttpTaskQueue::deliver(HttpTaskImpl& _task, const UrlError* _error)
{
    // Taken under the task's lock but called outside it: a callback may start
    // requests or end other queues, whose locks the transfer threads take before
    // a task's.
    HttpTaskImpl::ResponseCallback onResponse;
    HttpTaskImpl::ErrorCallback onError;
    std::string failure;
    {
        lang::MutexLock lock(_task.m_mutex);
        // Moved rather than copied: the task gives up both callbacks, and whatever they captured
        // is released when this delivery returns.
        onResponse = std::move(_task.m_responseCallback);
        onError = std::move(_task.m_errorCallback);
        failure = _task.m_failure;
    }
    if (_error == nullptr) {
        if (onResponse)
            onResponse(_task.m_response);
    } else if (onError) {
        // The task's own reason for stopping says more than the transfer's "cancelled".
        onError(failure.empty() ? HttpError{_error->getCode(), _error->getDescription()}
                                : HttpError{UrlError::DataLengthExceedsMaximum, failure});
    }
}

void HttpTaskQueue::stop()
{
    m_ring->stop();
}

// Picks the idle sessions under the lock and ends them after it. A later request with the same
// time-out gets a new session.
void HttpTaskQueue::cancelIdleSessions()
{
    std::vector<lang::Ptr<UrlSession>> idle;
    {
        std::lock_guard lock(m_mutex);
        for (auto it = m_sessions.begin(); it != m_sessions.end();) {
            UrlSession* session = it->second.session.get();
            // The lookup adds a zero count for a session that has none, which the erase below
            // removes again.
            if (m_runningCounts[session] != 0) {
                ++it;
                continue;
            }
            m_runningCounts.erase(session);
            idle.push_back(std::move(it->second.session));
            it = m_sessions.erase(it);
        }
    }
    // Outside the lock: ending a session waits for its thread.
    for (const lang::Ptr<UrlSession>& session : idle)
        session->invalidateAndCancel();
}

std::size_t HttpTaskQueue::getSessionCount() const
{
    std::lock_guard lock(m_mutex);
    return m_sessions.size();
}

std::size_t HttpTaskQueue::getRunningTaskCount() const
{
    std::lock_guard lock(m_mutex);
    return m_running.size();
}

} // namespace net
