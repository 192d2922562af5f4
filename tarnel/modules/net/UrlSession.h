#pragma once
#include "tarnel/modules/lang/Object.h"
#include "tarnel/modules/lang/Ptr.h"
#include "tarnel/modules/lang/Thread.h"
#include "tarnel/modules/net/UrlDataTask.h"
#include "tarnel/modules/net/UrlRequest.h"

#include <atomic>
#include <curl/curl.h>
#include <memory>
#include <mutex>
#include <vector>

namespace net {

// Receives the events of a session's transfers, on the session's own thread.
class UrlSessionDelegate {
public:
    virtual ~UrlSessionDelegate() = default;
    // The final reply's head, before its body; false cancels the transfer.
    virtual bool didReceiveResponse(UrlDataTask& _task) = 0;
    // False cancels the transfer.
    virtual bool didReceiveData(UrlDataTask& _task, const char* _bytes, std::size_t _length) = 0;
    // Exactly once per started transfer; _error is null on success.
    virtual void didComplete(UrlDataTask& _task, const lang::Ptr<UrlError>& _error) = 0;
    // The session's transfer engine failed; its running transfers completed with the error.
    virtual void didBecomeInvalid(const UrlError& _error) = 0;
};

// A set of transfers sharing one connection pool, run by one thread over libcurl.
// Cookies go through the shared cookie storage; nothing else persists.
class UrlSession : public lang::Object {
public:
    // A timeout of 0 leaves the default of 60 seconds without progress.
    UrlSession(double _timeoutSeconds, std::shared_ptr<UrlSessionDelegate> _delegate);
    ~UrlSession() override;

    // A suspended transfer of the request; resume starts it.
    lang::Ptr<UrlDataTask> dataTask(UrlRequest _request);
    // Ends every transfer without reporting it and stops the thread; the session
    // takes no more work. Must not run on the session's thread.
    void invalidateAndCancel();

    double getTimeoutSeconds() const { return m_timeoutSeconds; }

private:
    friend class UrlDataTask;

    void resume(const lang::Ptr<UrlDataTask>& _task);
    void runTransfers();
    void startPending();
    void finish(UrlDataTask& _task, lang::Ptr<UrlError> _error);
    // The transfer engine itself failed: every running transfer ends with the error.
    void failAll(const UrlError& _error);
    long nextWaitMillis() const;

    double m_timeoutSeconds;
    std::shared_ptr<UrlSessionDelegate> m_delegate;
    CURLM* m_multi;
    std::mutex m_mutex; // guards m_pending and m_invalid
    std::vector<lang::Ptr<UrlDataTask>> m_pending;
    bool m_invalid = false;
    std::atomic<bool> m_stopping{false};
    std::vector<lang::Ptr<UrlDataTask>> m_active; // the session thread's own
    lang::Ptr<lang::Thread> m_thread;
};

} // namespace net
