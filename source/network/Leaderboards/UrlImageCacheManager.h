#pragma once
#include "crosslane/HttpRequestService.h"
#include "crosslane/Service.h"

#include <cstddef>
#include <cstdint>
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
// pictures), over the kit's HTTP request service, kept in a cache folder when the
// caller names one. Addresses come from outside, so only http and https are
// fetched, a picture larger than the cap fails, and only JPEG or PNG pictures
// are stored. The handler of a request must outlive it or cancel it.
class UrlImageCacheManager : public Crosslane_Legacy::Service {
    KELVANE_SERVICE(UrlImageCacheManager, Crosslane_Legacy::Service)

public:
    static constexpr std::size_t kMaxPictureBytes = std::size_t(2) << 20;
    // A stored copy older than this is fetched again (in the background).
    static constexpr int64_t kRefreshSeconds = 24 * 60 * 60;

    // With a folder ("cache://fbcache"), a stored copy answers at once; otherwise
    // starts the download, whose picture is then stored there as the folder, "/"
    // and the address's cache key. An address that is not http or https, or a
    // missing HTTP service, answers null at once (logged).
    void RequestImage(const std::string& _url, IUrlImageHandler* _handler, const std::string& _folder = "");
    // Where the picture of the address is stored in the folder.
    static std::string GetCachePath(const std::string& _folder, const std::string& _url);
    // The handler is not called for that address any more.
    void CancelRequest(const std::string& _url, IUrlImageHandler* _handler);

private:
    struct Pending {
        std::string url;
        IUrlImageHandler* handler; // null: cancelled, or a background refresh
        std::string cachePath;     // empty: not stored
    };

    void Download(const std::string& _url, IUrlImageHandler* _handler, const std::string& _cachePath);

    void OnResponse(Crosslane_Legacy::HttpRequestService::RequestHandle _request,
                    const Crosslane_Legacy::HttpRequestService::Response& _response);

    std::map<Crosslane_Legacy::HttpRequestService::RequestHandle, Pending> m_pending;
};

} // namespace Kelvane::Fizzgrove
