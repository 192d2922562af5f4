/*
 * Runs transfers on one libcurl multi handle, driven by the session's own thread. Other threads
 * hand tasks over through m_pending under the mutex and wake that thread, which moves them to
 * m_active, performs them and ends them through finish. A pass of the loop starts pending tasks,
 * lets libcurl work, settles finished handles, expires idle ones, then sleeps. m_active has no
 * lock, so invalidateAndCancel touches it only after it has reset the thread.
 */
#include "tarnel/modules/net/UrlSession.h"

#include "tarnel/modules/lang/Time.h"
#include "tarnel/modules/net/CookieStorage.h"

#include <algorithm>

namespace net {

namespace {

// Longest sleep of the transfer thread, so idle time-outs are seen in time.
constexpr int64_t kMaxWaitMillis = 1000;

} // namespace

UrlSession::UrlSession(double _timeoutSeconds, std::shared_ptr<UrlSessionDelegate> _delegate)
    : m_timeoutSeconds(_timeoutSeconds), m_delegate(std::move(_delegate))
{
    // The shared cookie storage also sets libcurl up, so it comes first.
    CookieStorage::shared();
    m_multi = curl_multi_init();
    // Started last, since runTransfers uses the multi handle at once.
    m_thread.reset(new lang::Thread(
        [this] {
            lang::setCurrentThreadName("UrlSession");
            runTransfers();
        },
        true));
}

UrlSession::~UrlSession()
{
    invalidateAndCancel();
    curl_multi_cleanup(m_multi);
}

lang::Ptr<UrlDataTask> UrlSession::dataTask(UrlRequest _request)
{
    return lang::Ptr<UrlDataTask>(new UrlDataTask(*this, std::move(_request), m_timeoutSeconds));
}

void UrlSession::resume(const lang::Ptr<UrlDataTask>& _task)
{
    std::lock_guard lock(m_mutex);
    // After invalidation the task is dropped, and no didComplete follows for it.
    if (m_invalid)
        return;
    m_pending.push_back(_task);
    // libcurl allows this call from another thread. Without it a new task could wait for the poll
    // to end, up to a second.
    curl_multi_wakeup(m_multi);
}

void UrlSession::invalidateAndCancel()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_invalid)
            return;
        m_invalid = true;
        m_pending.clear();
    }
    // Set before the wake-up, so that the woken loop finds it true and leaves.
    m_stopping = true;
    curl_multi_wakeup(m_multi);
    m_thread.reset();
    for (const lang::Ptr<UrlDataTask>& task : m_active)
        curl_multi_remove_handle(m_multi, task->m_easy);
    m_active.clear();
}

void UrlSession::startPending()
{
    std::vector<lang::Ptr<UrlDataTask>> started;
    {
        std::lock_guard lock(m_mutex);
        // The swap keeps the lock short: the libcurl calls below run without it.
        started.swap(m_pending);
    }
    const int64_t now = lang::uptimeMillis();
    for (lang::Ptr<UrlDataTask>& task : started) {
        // Idle time counts from here, so time spent in m_pending does not use up the time-out.
        task->m_lastProgress = now;
        curl_multi_add_handle(m_multi, task->m_easy);
        m_active.push_back(std::move(task));
    }
}

void UrlSession::finish(UrlDataTask& _task, lang::Ptr<UrlError> _error)
{
    curl_multi_remove_handle(m_multi, _task.m_easy);
    auto it = std::find_if(m_active.begin(), m_active.end(),
                           [&](const lang::Ptr<UrlDataTask>& _active) { return _active.get() == &_task; });
    // Keeps the task alive through the callback.
    lang::Ptr<UrlDataTask> task = std::move(*it);
    m_active.erase(it);
    m_delegate->didComplete(*task, _error);
}

void UrlSession::failAll(const UrlError& _error)
{
    // finish erases the task from m_active, so the front is a new one on each pass and the loop
    // ends.
    while (!m_active.empty())
        finish(*m_active.front(), lang::Ptr<UrlError>(new UrlError(_error.getCode(), _error.getDescription())));
    m_delegate->didBecomeInvalid(_error);
}

long UrlSession::nextWaitMillis() const
{
    const int64_t now = lang::uptimeMillis();
    int64_t wait = kMaxWaitMillis;
    // With progress last seen at 5000, a time-out of 300 and now at 5100, the wait is 201 ms, one
    // past the deadline. An overdue task gives 0.
    for (const lang::Ptr<UrlDataTask>& task : m_active)
        wait = std::min(wait, task->m_lastProgress + task->m_timeoutMillis + 1 - now);
    return static_cast<long>(std::max<int64_t>(wait, 0));
}

void UrlSession::runTransfers()
{
    while (!m_stopping) {
        startPending();
        int running = 0;
        if (const CURLMcode failure = curl_multi_perform(m_multi, &running); failure != CURLM_OK)
            failAll(UrlError(UrlError::Unknown, curl_multi_strerror(failure)));
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(m_multi, &left)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            UrlDataTask* task = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &task);
            const CURLcode result = message->data.result;
            lang::Ptr<UrlError> error;
            if (result == CURLE_OK && !task->m_refused && task->followRedirect(error)) {
                // The same handle again, now for the redirect's target.
                curl_multi_remove_handle(m_multi, message->easy_handle);
                curl_multi_add_handle(m_multi, message->easy_handle);
                continue;
            }
            // followRedirect can also return false with an error set, and then that error is the
            // one reported.
            if (error) {
                finish(*task, std::move(error));
                continue;
            }
            if (!task->m_refused && task->retryOnFreshConnection(result)) {
                curl_multi_remove_handle(m_multi, message->easy_handle);
                curl_multi_add_handle(m_multi, message->easy_handle);
                continue;
            }
            // A refusal outranks libcurl's result. A successful reply not yet announced is
            // announced here, so its head still comes before didComplete.
            if (task->m_refused || (result == CURLE_OK && !task->m_announced && !task->announceResponse()))
                error.reset(new UrlError(UrlError::Cancelled, "cancelled"));
            else if (result != CURLE_OK)
                error = task->errorFor(result);
            finish(*task, std::move(error));
        }
        const int64_t now = lang::uptimeMillis();
        // Collected first, because finish erases from m_active and would upset a loop over it.
        std::vector<UrlDataTask*> expired;
        for (const lang::Ptr<UrlDataTask>& task : m_active) {
            if (task->timedOut(now))
                expired.push_back(task.get());
        }
        for (UrlDataTask* task : expired) {
            lang::Ptr<UrlError> error(new UrlError(
                UrlError::TimedOut, "The request timed out after " + std::to_string(task->m_timeoutMillis) + " ms"));
            finish(*task, std::move(error));
        }
        curl_multi_poll(m_multi, nullptr, 0, static_cast<int>(nextWaitMillis()), nullptr);
    }
}

} // namespace net
