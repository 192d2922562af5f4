#pragma once
#include "tarnel/modules/lang/Ptr.h"
#include "tarnel/modules/net/HttpTask.h"
#include "tarnel/modules/net/UrlSession.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace net {

// Runs the HTTP requests of one owner and hands their results to the owner's
// thread: requests with equal time-outs share a session, finished tasks travel
// through a 2048-slot ring, and run delivers their callbacks in completion order.
class HttpTaskQueue {
public:
    class CompletionRing;

    HttpTaskQueue();
    // Cancels running transfers without calling back; call stop first.
    ~HttpTaskQueue();
    HttpTaskQueue(const HttpTaskQueue&) = delete;
    HttpTaskQueue& operator=(const HttpTaskQueue&) = delete;

    HttpTask startTask(lang::Ptr<HttpTaskImpl> _task);

    // Delivers completions until stop; what was queued before stop is delivered
    // first.
    void run();
    // Ends run and drops every later completion.
    void stop();

    // Drops the sessions without running transfers.
    void cancelIdleSessions();

    std::size_t getSessionCount() const;
    // Tasks whose completion has not yet been queued for run (or dropped after stop).
    std::size_t getRunningTaskCount() const;

private:
    class HttpDelegate;
    class NotificationListener;

    lang::Ptr<UrlSession> sessionForTimeout(double _timeoutSeconds);
    lang::Ptr<HttpTaskImpl> findTask(const UrlDataTask& _dataTask) const;
    lang::Ptr<HttpTaskImpl> takeTask(const UrlDataTask& _dataTask);
    void onTaskComplete(const UrlDataTask& _dataTask, const lang::Ptr<UrlError>& _error);
    // Runs the response or the error callback of a finished task.
    static void deliver(HttpTaskImpl& _task, const UrlError* _error);

    std::unique_ptr<CompletionRing> m_ring;
    std::mutex m_producerMutex; // one producer at a time, whichever session completes
    mutable std::mutex m_mutex; // guards the three collections below
    struct Session {
        lang::Ptr<UrlSession> session;
        std::shared_ptr<HttpDelegate> delegate;
    };
    std::map<double, Session> m_sessions; // by time-out in seconds
    std::map<const UrlSession*, int64_t> m_runningCounts;
    std::vector<lang::Ptr<HttpTaskImpl>> m_running;
    std::unique_ptr<NotificationListener> m_listener;
};

} // namespace net
