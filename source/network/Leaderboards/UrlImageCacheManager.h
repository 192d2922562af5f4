#pragma once
#include "crosslane/HttpRequestService.h"
#include "crosslane/Service.h"

#include <cstddef>
#include <map>
#include <string>

namespace Kelvane::Fizzgrove {

// Receives a downloaded picture on the main thread.
class IUrlImageHandler {
public:
    // _bytes is null when nothing usable arrived; valid only during the call.
    virtual void OnImageDownloaded(const std::string* _bytes, const std::string& _url) = 0;

protected:
    ~IUrlImageHandler() = default;
};

// The game's downloads of pictures named by the network (friends' profile
// pictures), over the kit's HTTP request service. Addresses come from outside,
// so only http and https are fetched and a picture larger than the cap fails.
// The handler of a request must outlive it or cancel it.
class UrlImageCacheManager : public Crosslane_Legacy::Service {
    KELVANE_SERVICE(UrlImageCacheManager, Crosslane_Legacy::Service)

public:
    static constexpr std::size_t kMaxPictureBytes = std::size_t(2) << 20;

    // Starts the download; an address that is not http or https, or a missing
    // HTTP service, answers null at once (logged).
    void RequestImage(const std::string& _url, IUrlImageHandler* _handler);
    // The handler is not called for that address any more.
    void CancelRequest(const std::string& _url, IUrlImageHandler* _handler);

private:
    struct Pending {
        std::string url;
        IUrlImageHandler* handler;
    };

    void OnResponse(Crosslane_Legacy::HttpRequestService::RequestHandle _request,
                    const Crosslane_Legacy::HttpRequestService::Response& _response);

    std::map<Crosslane_Legacy::HttpRequestService::RequestHandle, Pending> m_pending;
};

} // namespace Kelvane::Fizzgrove
