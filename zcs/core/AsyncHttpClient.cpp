/*
 * Sends HTTP requests through one proxy, either plain or on behalf of a session, and for a session
 * can renew the access token and repeat the request once. The public verbs lead to sendPlain or
 * sendWithIdentity; both take a number from a shared counter, log the request through the
 * redaction helpers unless it is silent, and end in submit. A session request is kept in a
 * Pending, from which onIdentityResponse rebuilds it after a renewal. When the renewal or the
 * rebuilding fails, the caller gets the first response.
 */
#include "zcs/core/AsyncHttpClient.h"

#include "tarnel/modules/lang/Log.h"
#include "zcs/core/CloudNetworkAccessProxyAsync.h"
#include "zcs/core/Exception.h"
#include "zcs/core/IdentitySessionBase.h"
#include "zcs/core/Log.h"
#include "zcs/core/LogRedaction.h"
#include "zcs/core/RenewableIdentity.h"

namespace zcs::core {

namespace {

// The method's value is the index, so this order must follow that of Method, and a new method
// needs its name here.
const char* methodName(int _method)
{
    static const char* const names[] = {"PUT", "POST", "GET", "DEL", "HEAD"};
    return names[_method];
}

// What a request line shows of the body: never compressed bytes, never secrets.
std::string payloadForLog(const Request& _request)
{
    // The header alone decides, whatever encoding it names. The match is case-sensitive, so a line
    // spelled another way leads to the redacted text below.
    for (const std::string& line : _request.getHeaders()) {
        if (line.find("Content-Encoding:") != std::string::npos)
            return "**** Binary payload ****";
    }
    return redactForLog(_request.getBody());
}

} // namespace

// What it takes to send a session request a second time. The response handler shares ownership, so
// it lasts until the first answer has been dealt with.
struct AsyncHttpClient::Pending {
    Method method;
    // Held by reference, so the queue must outlive the request: a repeat goes to the same one.
    net::HttpTaskQueue& queue;
    bool renew; // the access token was empty when the request went out
    // Does not keep the session alive while the request waits; it is locked again when the
    // response comes.
    SessionRef session;
    // The request before the session's data is added, so that it can be built afresh after a
    // renewal.
    ServiceRequest request;
    bool silent;
    // A copy of its own, because the caller's pointer may no longer be valid at the time of a
    // repeat.
    std::string tag;
    int id;
    ResponseCallback onResponse;
    ErrorCallback onError;
};

// Atomic, so requests started on different threads get different numbers; the first is 1.
std::atomic<int32_t> AsyncHttpClient::requestCounter{0};

AsyncHttpClient::AsyncHttpClient() : m_proxy(std::make_unique<CloudNetworkAccessProxyAsync>()) {}

AsyncHttpClient& AsyncHttpClient::getInstance()
{
    static AsyncHttpClient instance;
    return instance;
}

void AsyncHttpClient::put(const SessionRef& _session, const ServiceRequest& _request, net::HttpTaskQueue& _queue,
                          ResponseCallback _onResponse, ErrorCallback _onError, bool _silent, const char* _tag)
{
    sendWithIdentity(PUT, _session, _request, _queue, std::move(_onResponse), std::move(_onError), _silent, _tag);
}

void AsyncHttpClient::post(const SessionRef& _session, const ServiceRequest& _request, net::HttpTaskQueue& _queue,
                           ResponseCallback _onResponse, ErrorCallback _onError, bool _silent, const char* _tag)
{
    sendWithIdentity(POST, _session, _request, _queue, std::move(_onResponse), std::move(_onError), _silent, _tag);
}

void AsyncHttpClient::get(const SessionRef& _session, const ServiceRequest& _request, net::HttpTaskQueue& _queue,
                          ResponseCallback _onResponse, ErrorCallback _onError, bool _silent, const char* _tag)
{
    sendWithIdentity(GET, _session, _request, _queue, std::move(_onResponse), std::move(_onError), _silent, _tag);
}

void AsyncHttpClient::del(const SessionRef& _session, const ServiceRequest& _request, net::HttpTaskQueue& _queue,
                          ResponseCallback _onResponse, ErrorCallback _onError, bool _silent, const char* _tag)
{
    sendWithIdentity(DEL, _session, _request, _queue, std::move(_onResponse), std::move(_onError), _silent, _tag);
}

void AsyncHttpClient::post(const Request& _request, net::HttpTaskQueue& _queue, ResponseCallback _onResponse,
                           ErrorCallback _onError, bool _silent, const char* _tag)
{
    sendPlain(POST, _request, _queue, std::move(_onResponse), std::move(_onError), _silent, _tag);
}

void AsyncHttpClient::get(const Request& _request, net::HttpTaskQueue& _queue, ResponseCallback _onResponse,
                          ErrorCallback _onError, bool _silent, const char* _tag)
{
    sendPlain(GET, _request, _queue, std::move(_onResponse), std::move(_onError), _silent, _tag);
}

void AsyncHttpClient::head(const Request& _request, net::HttpTaskQueue& _queue, ResponseCallback _onResponse,
                           ErrorCallback _onError, bool _silent, const char* _tag)
{
    sendPlain(HEAD, _request, _queue, std::move(_onResponse), std::move(_onError), _silent, _tag);
}

// Has three outcomes: true with an access token, false when it is empty but the request may still
// go out, and an exception when a renewable session lacks the refresh token as well. A null
// session and one that cannot be renewed give false.
bool AsyncHttpClient::checkAccessTokenNotEmpty(IdentitySessionBase* _session)
{
    if (_session != nullptr && !_session->getAccessToken().empty())
        return true;
    // The cast gives null for a null session too, so the next test covers both cases.
    auto* renewable = dynamic_cast<RenewableIdentity*>(_session);
    if (renewable == nullptr || !renewable->isRefreshTokenEmpty())
        return false;
    TARNEL_LOG("AsyncHttpClient", lang::log::Warning,
               "Failed to send http request: access and refresh tokens are empty.");
    // With neither token a renewal has nothing to start from, so the request is stopped before it
    // is sent.
    throw Exception("AsyncHttpClient: access and refresh tokens are empty");
}

Request AsyncHttpClient::buildForSession(IdentitySessionBase& _session, const ServiceRequest& _request)
{
    // The session is read at each call, so a build after a renewal takes what the session holds by
    // then. Its own header lines follow those of the request.
    Request built = _request.toRequest(_session);
    for (const std::string& line : _session.decorateRequest())
        built.addHeader(line);
    return built;
}

void AsyncHttpClient::sendWithIdentity(Method _method, const SessionRef& _session, const ServiceRequest& _request,
                                       net::HttpTaskQueue& _queue, ResponseCallback _onResponse,
                                       ErrorCallback _onError, bool _silent, const char* _tag)
{
    const int id = ++requestCounter;
    const std::shared_ptr<IdentitySessionBase> session = _session.lock();
    if (!session)
        return;
    // An empty token does not stop the request here: it goes out as it is, and its response sets
    // off the renewal.
    const bool renew = !checkAccessTokenNotEmpty(session.get());
    const Request built = buildForSession(*session, _request);
    const std::string tag = _tag != nullptr ? _tag : "";
    if (!_silent) {
        const bool withBody = _method == PUT || _method == POST;
        // Both formats take the same four values. Without a body the last one is an empty text, so
        // the line of a GET ends with its URL.
        logWithTag(tag, __FILE__, __func__, __LINE__, withBody ? "Request (ID: %d): %s %s Data:%s" : "Request (ID: %d): %s %s%s",
                   id, methodName(_method), redactForLog(built.getUrl()).c_str(),
                   withBody ? payloadForLog(built).c_str() : "");
        for (const std::string& line : built.getHeaders())
            logWithTag(tag, __FILE__, __func__, __LINE__, "(Request ID: %d) Header: %s", id,
                       redactHeaderForLog(line).c_str());
    }
    // Both callbacks move into pending, because a repeat needs them too; the parameters must not
    // be used after this.
    auto pending = std::make_shared<Pending>(Pending{_method, _queue, renew, _session, _request, _silent, tag, id,
                                                     std::move(_onResponse), std::move(_onError)});
    // Only the response passes through onIdentityResponse. An error goes straight to the caller,
    // so a network failure is neither renewed nor repeated.
    submit(_method, _queue, built,
           [this, pending](const net::HttpResponse& _response) { onIdentityResponse(pending, _response); },
           pending->onError, id, pending->tag.c_str());
}

// Handles the first response to a session request and decides between delivering it and repeating
// the request.
void AsyncHttpClient::onIdentityResponse(const std::shared_ptr<Pending>& _pending, const net::HttpResponse& _response)
{
    Pending& pending = *_pending;
    // A request sent with a token is renewed only on 401. One sent with an empty token is renewed
    // on any status, even 200.
    if (_response.statusCode != 401 && !pending.renew) {
        if (pending.onResponse)
            pending.onResponse(_response);
        return;
    }
    try {
        const std::shared_ptr<IdentitySessionBase> session = pending.session.lock();
        // Without a renewed token the caller still hears the answer it got.
        if (!session || !renewAccessToken(*session)) {
            if (pending.onResponse)
                pending.onResponse(_response);
            return;
        }
        // Built from the stored ServiceRequest, not from the request already sent, which holds
        // what the session gave before the renewal.
        const Request rebuilt = buildForSession(*session, pending.request);
        if (!pending.silent) {
            const bool withBody = pending.method == PUT || pending.method == POST;
            // The number is that of the first attempt, so both can be matched in the log.
            logWithTag(pending.tag, __FILE__, __func__, __LINE__,
                       withBody ? "Request (ID: %d, on relogin): %s %s Data:%s" : "Request (ID: %d, on relogin): %s %s%s",
                       pending.id, methodName(pending.method), redactForLog(rebuilt.getUrl()).c_str(),
                       withBody ? payloadForLog(rebuilt).c_str() : "");
        }
        // The caller's own callback is passed this time, so a second 401 is delivered as it is and
        // the renewal cannot go round in a loop.
        submit(pending.method, pending.queue, rebuilt, pending.onResponse, pending.onError, pending.id,
               pending.tag.c_str());
    } catch (const std::exception&) {
        // A renewal or rebuild that throws counts as no renewal, and the exception goes no
        // further.
        if (pending.onResponse)
            pending.onResponse(_response);
    }
}

// A session of a type that cannot renew gives false, just like a failed renewal, so the caller
// needs no separate test.
bool AsyncHttpClient::renewAccessToken(IdentitySessionBase& _session)
{
    auto* renewable = dynamic_cast<RenewableIdentity*>(&_session);
    return renewable != nullptr && renewable->renewAccessToken();
}

// There is no session and so no renewal: a 401 reaches the caller like any other status, and no
// Pending is needed.
void AsyncHttpClient::sendPlain(Method _method, const Request& _request, net::HttpTaskQueue& _queue,
                                ResponseCallback _onResponse, ErrorCallback _onError, bool _silent, const char* _tag)
{
    const int id = ++requestCounter;
    const std::string tag = _tag != nullptr ? _tag : "";
    if (!_silent) {
        // Unlike the session requests, the data part is written for every method here, GET and
        // HEAD included.
        logWithTag(tag, __FILE__, __func__, __LINE__, "Request (ID: %d): %s %s Data:%s", id, methodName(_method),
                   redactForLog(_request.getUrl()).c_str(), payloadForLog(_request).c_str());
        for (const std::string& line : _request.getHeaders())
            logWithTag(tag, __FILE__, __func__, __LINE__, "(Request ID: %d) Header: %s", id,
                       redactHeaderForLog(line).c_str());
    }
    submit(_method, _queue, _request, std::move(_onResponse), std::move(_onError), id, tag.c_str());
}

// The common end of plain requests, first session requests and repeats. It adds nothing to the
// request, so headers and body must be complete by now.
void AsyncHttpClient::submit(Method _method, net::HttpTaskQueue& _queue, const Request& _request,
                             ResponseCallback _onResponse, ErrorCallback _onError, int _requestId, const char* _tag)
{
    const std::string url = _request.getUrl();
    const int timeout = static_cast<int>(_request.getTimeout());
    switch (_method) {
    // PUT and POST hand over the body. GET, DEL and HEAD do not, so a body set on such a request
    // is not sent.
    case PUT:
        m_proxy->put(_queue, url, _request.getHeaders(), _request.getBody(), timeout, std::move(_onResponse),
                     std::move(_onError), _requestId, _tag);
        break;
    case POST:
        m_proxy->post(_queue, url, _request.getHeaders(), _request.getBody(), timeout, std::move(_onResponse),
                      std::move(_onError), _requestId, _tag);
        break;
    case GET:
        m_proxy->get(_queue, url, _request.getHeaders(), timeout, std::move(_onResponse), std::move(_onError),
                     _requestId, _tag);
        break;
    case DEL:
        m_proxy->del(_queue, url, _request.getHeaders(), timeout, std::move(_onResponse), std::move(_onError),
                     _requestId, _tag);
        break;
    case HEAD:
        m_proxy->head(_queue, url, _request.getHeaders(), timeout, std::move(_onResponse), std::move(_onError),
                      _requestId, _tag);
        break;
    }
}

} // namespace zcs::core
