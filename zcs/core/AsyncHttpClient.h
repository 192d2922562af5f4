#pragma once
#include "zcs/core/NetworkAccessProxyAsync.h"
#include "zcs/core/Request.h"
#include "zcs/core/ServiceRequest.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace zcs {
class IdentitySessionBase;
}

namespace zcs::core {

// The one place every cloud request goes through. Gives each request a process-
// wide id (from 1), builds service requests for the caller's identity, adds the
// identity's header lines, logs the request (secrets masked) and starts it on the
// caller's task queue. Requests under an identity check the access token first
// and, after a 401 or when sent without a token, renew it once and resend once.
// Sending runs on the caller's thread; callbacks, renewal and resend run on the
// thread of the given task queue.
class AsyncHttpClient {
public:
    using SessionRef = std::weak_ptr<IdentitySessionBase>;

    static AsyncHttpClient& getInstance();

    // The last request id handed out; 0 before the first.
    static std::atomic<int32_t> requestCounter;

    // Under an identity. A gone identity sends nothing and calls nothing; a
    // renewable identity (the session) with both tokens empty throws
    // zcs::Exception before sending.
    void put(const SessionRef& _session, const ServiceRequest& _request, net::HttpTaskQueue& _queue,
             ResponseCallback _onResponse, ErrorCallback _onError, bool _silent, const char* _tag);
    void post(const SessionRef& _session, const ServiceRequest& _request, net::HttpTaskQueue& _queue,
              ResponseCallback _onResponse, ErrorCallback _onError, bool _silent, const char* _tag);
    void get(const SessionRef& _session, const ServiceRequest& _request, net::HttpTaskQueue& _queue,
             ResponseCallback _onResponse, ErrorCallback _onError, bool _silent, const char* _tag);
    void del(const SessionRef& _session, const ServiceRequest& _request, net::HttpTaskQueue& _queue,
             ResponseCallback _onResponse, ErrorCallback _onError, bool _silent, const char* _tag);

    // Plain requests: no token check and no renewal.
    void post(const Request& _request, net::HttpTaskQueue& _queue, ResponseCallback _onResponse,
              ErrorCallback _onError, bool _silent, const char* _tag);
    void get(const Request& _request, net::HttpTaskQueue& _queue, ResponseCallback _onResponse,
             ErrorCallback _onError, bool _silent, const char* _tag);
    void head(const Request& _request, net::HttpTaskQueue& _queue, ResponseCallback _onResponse,
              ErrorCallback _onError, bool _silent, const char* _tag);

    // True when the identity holds an access token; false when it can be renewed
    // (or is no RenewableIdentity). Throws zcs::Exception "AsyncHttpClient: access
    // and refresh tokens are empty" when a renewable identity has neither token.
    static bool checkAccessTokenNotEmpty(IdentitySessionBase* _session);

private:
    enum Method { PUT, POST, GET, DEL, HEAD };
    struct Pending;

    AsyncHttpClient();

    void sendWithIdentity(Method _method, const SessionRef& _session, const ServiceRequest& _request,
                          net::HttpTaskQueue& _queue, ResponseCallback _onResponse, ErrorCallback _onError,
                          bool _silent, const char* _tag);
    void sendPlain(Method _method, const Request& _request, net::HttpTaskQueue& _queue, ResponseCallback _onResponse,
                   ErrorCallback _onError, bool _silent, const char* _tag);
    // The worker-thread side of a request under an identity.
    void onIdentityResponse(const std::shared_ptr<Pending>& _pending, const net::HttpResponse& _response);
    // Builds _request for the session with its header lines added.
    static Request buildForSession(IdentitySessionBase& _session, const ServiceRequest& _request);
    void submit(Method _method, net::HttpTaskQueue& _queue, const Request& _request, ResponseCallback _onResponse,
                ErrorCallback _onError, int _requestId, const char* _tag);
    static bool renewAccessToken(IdentitySessionBase& _session);

    std::unique_ptr<NetworkAccessProxyAsync> m_proxy;
};

} // namespace zcs::core
