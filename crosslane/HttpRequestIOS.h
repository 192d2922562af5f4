#pragma once
#include "crosslane/IHttpRequest.h"

#include <memory>

namespace Kelvane::Crosslane_Legacy {

class ConnectionHandler;
class UrlLoader;

// The platform's request: one transfer through the loader, with the kit's
// fixed headers and a forced time-out over the whole transfer. A record whose
// URL is not http or https, or whose content type would add header lines, is
// refused at Start with a logged error and ends as failed.
class HttpRequestIOS : public IHttpRequest {
public:
    // The loader outlives the request.
    HttpRequestIOS(const HttpRequestService::Request& _request, UrlLoader& _loader);
    // A transfer still running goes on without reaching this request.
    ~HttpRequestIOS() override;

    const HttpRequestService::Request& GetRequest() const override { return m_request; }
    bool Start() override;
    std::int32_t GetState() override;
    std::int32_t GetStatusCode() const override;
    const std::string* GetBody() const override;
    std::string GetETag() const override;

private:
    HttpRequestService::Request m_request;
    UrlLoader& m_loader;
    std::shared_ptr<ConnectionHandler> m_handler;
};

} // namespace Kelvane::Crosslane_Legacy
