#pragma once
#include "crosslane/HttpRequestService.h"

#include <cstdint>
#include <string>

namespace Kelvane::Crosslane_Legacy {

// One transfer of the HTTP request service, made by the platform. Used on the
// main thread only.
class IHttpRequest {
public:
    enum eState : std::int32_t
    {
        eRunning = 0,
        // The whole response body arrived, whatever the HTTP status.
        eCompleted = 1,
        // Any failure not listed below, a refused record among them.
        eFailed = 3,
        eTimedOut = 4,
        eHostNotFound = 5,
        eCannotConnectToHost = 6,
    };

    virtual ~IHttpRequest() = default;
    // The record it was made from.
    virtual const HttpRequestService::Request& GetRequest() const = 0;
    // Begins the transfer, or does nothing when it has begun; true.
    virtual bool Start() = 0;
    virtual std::int32_t GetState() = 0;
    virtual std::int32_t GetStatusCode() const = 0;
    // The response body when the state is eCompleted, else null.
    virtual const std::string* GetBody() const = 0;
    virtual std::string GetETag() const = 0;
};

} // namespace Kelvane::Crosslane_Legacy
