#pragma once
#include "crosslane/Service.h"
#include "engine/Signals/Delegate.h"
#include "engine/Signals/Signal.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace Kelvane::Crosslane_Legacy {

class IHttpRequest;
class UrlLoader;

// The kit's small HTTP client for plain requests outside the cloud services:
// URL downloads, social-network graph calls and a few game requests. Send only
// queues; update starts queued requests while fewer than the maximum run and
// calls the delegates of finished ones, at most ten per frame, so every
// callback runs on the main thread inside the registry's update pass. The
// service owns each request until its delegate has returned.
class HttpRequestService : public Service {
    KELVANE_SERVICE(HttpRequestService, Service)

public:
    // What to send; copied by Send, so the caller's record may go.
    struct Request {
        std::int32_t timeout = 30; // seconds for the whole transfer
        std::int32_t method = 0; // 0 GET, 1 POST; anything else is sent as GET
        std::string url; // absolute, http or https
        std::string body; // sent with POST
        std::string contentType = "application/json"; // also sent as "Accept"
        // A longer response body fails the request rather than filling memory.
        std::size_t maxBodySize = std::size_t(4) << 20;
    };

    // What a completion delegate receives; valid only during the call.
    struct Response {
        std::int32_t statusCode = 0; // 0 when no response arrived
        const std::string* body = nullptr; // the whole body when the state is 1, else null
        std::int32_t state = 0; // IHttpRequest::eState
        std::string eTag; // the "ETag" header, empty when none
    };

    // The caller's key for its own context; valid until its delegate returns.
    using RequestHandle = IHttpRequest*;
    using CompletionDelegate = Delegate2<RequestHandle, const Response&>;

    explicit HttpRequestService(int _maxRunning);
    // A well-formed absolute http or https URL: the only kind a request sends.
    static bool IsHttpUrl(const std::string& _url);
    // Emits onClosing, then drops every running and queued request without calling its delegate.
    ~HttpRequestService() override;

    // Queues the request; it starts on a later update, also when queued while
    // disabled. The delegate may be empty.
    RequestHandle Send(const Request& _request, const CompletionDelegate& _delegate);
    // The queue pump: starts, then delivers.
    void update(float _frameTimeMs) override;
    // While disabled update does nothing: nothing starts and nothing is
    // delivered; running transfers go on and are delivered once enabled.
    virtual void SetEnabled(bool _enabled);

    // The service is going: the requests sent and not answered yet never will be.
    Signal0 onClosing;

private:
    struct Entry {
        std::unique_ptr<IHttpRequest> request;
        CompletionDelegate delegate;
    };

    bool m_enabled = true;
    std::size_t m_maxRunning;
    std::unique_ptr<UrlLoader> m_loader;
    // Both by handle: queued requests start in handle order, not sending order.
    std::map<RequestHandle, Entry> m_queued;
    std::map<RequestHandle, Entry> m_running;
};

} // namespace Kelvane::Crosslane_Legacy
