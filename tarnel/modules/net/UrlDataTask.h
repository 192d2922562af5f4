#pragma once
#include "tarnel/modules/lang/Object.h"
#include "tarnel/modules/lang/Ptr.h"
#include "tarnel/modules/net/UrlError.h"
#include "tarnel/modules/net/UrlRequest.h"

#include <cstdint>
#include <curl/curl.h>
#include <string>
#include <vector>

namespace net {

class UrlSession;

// The head of a reply: status, final URL and header fields.
struct UrlResponse {
    int statusCode = 0;
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    // Cookie-file lines of the shared cookies for the final URL.
    std::vector<std::string> cookies;
};

// One transfer of a UrlSession. Its handle lives on the session's thread once
// resumed; the object may be released on any thread after it completed.
class UrlDataTask : public lang::Object {
public:
    ~UrlDataTask() override;

    void resume();
    const UrlRequest& getRequest() const { return m_request; }
    const UrlSession& getSession() const { return m_session; }
    // Valid from didReceiveResponse on.
    const UrlResponse& getResponse() const { return m_response; }

private:
    friend class UrlSession;

    UrlDataTask(UrlSession& _session, UrlRequest _request, double _timeoutSeconds);

    static size_t onHeader(char* _data, size_t _size, size_t _count, void* _task);
    static size_t onBody(char* _data, size_t _size, size_t _count, void* _task);
    static int onProgress(void* _task, curl_off_t, curl_off_t _received, curl_off_t, curl_off_t _sent);
    bool announceResponse();
    // The reply in hand is a redirect: a redirect status with a target.
    bool isRedirect() const;
    // After a complete reply: when it redirects to a target the task may follow,
    // points the handle there and returns true, for the session to run it again; a
    // redirect it may not follow (not https, too many) leaves the reason in _error.
    bool followRedirect(lang::Ptr<UrlError>& _error);
    // The header fields sent from now on: the fixed ones, and the caller's when
    // _withCallers (they go only to the origin the request was made for).
    void setHeaderFields(bool _withCallers);
    // A GET or HEAD whose kept-alive connection died before any reply (the server
    // closed it as it was reused): points the handle at a new connection and returns
    // true, once, for the session to run it again.
    bool retryOnFreshConnection(CURLcode _result);
    lang::Ptr<UrlError> errorFor(CURLcode _result) const;
    bool timedOut(int64_t _now) const;

    UrlSession& m_session;
    UrlRequest m_request;
    CURL* m_easy;
    curl_slist* m_headerList = nullptr;
    char m_errorText[CURL_ERROR_SIZE] = {};
    UrlResponse m_response;
    bool m_announced = false;
    bool m_refused = false;
    int m_redirects = 0;
    bool m_retriedFresh = false;
    int64_t m_timeoutMillis;
    int64_t m_lastProgress = 0;
    curl_off_t m_progressBytes = 0;
};

} // namespace net
