#pragma once
#include "crosslane/Service.h"
#include "crosslane/UrlImageCacheService.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Kelvane::Fizzgrove {

// Receives a downloaded picture on the main thread.
class IUrlImageHandler {
public:
    // _bytes is null when nothing usable arrived; valid only during the call.
    virtual void OnImageDownloaded(const std::string* _bytes, const std::string& _url) = 0;

protected:
    ~IUrlImageHandler() = default;
};

// The game's pictures named by the network (friends' profile pictures), kept by
// the kit's image cache in a folder the caller names: a stored copy answers at
// once and, when older than a day, is fetched again behind it. Addresses come from
// outside, so only http and https are fetched, a picture larger than the cap
// fails, and only JPEG or PNG pictures are handed on or kept. The kit reports no
// failed transfer, so a request unanswered after the wait answers null. The
// handler of a request must outlive it or cancel it.
class UrlImageCacheManager : public Crosslane_Legacy::Service {
    KELVANE_SERVICE(UrlImageCacheManager, Crosslane_Legacy::Service)

public:
    static constexpr std::size_t kMaxPictureBytes = std::size_t(2) << 20;
    // A stored copy older than this is fetched again (in the background).
    static constexpr int64_t kRefreshSeconds = 24 * 60 * 60;
    // Past the kit's transfer time-out: an unanswered request has failed.
    static constexpr uint32_t kAnswerWaitSeconds = 90;

    // A stored picture in the folder ("cache://fbcache") answers at once;
    // otherwise it is downloaded into the folder. An address that is not http or
    // https, or a missing kit image cache, answers null at once (logged).
    void RequestImage(const std::string& _url, IUrlImageHandler* _handler, const std::string& _folder);
    // The handler is not called for that address any more.
    void CancelRequest(const std::string& _url, IUrlImageHandler* _handler);
    // Answers null to the requests that waited too long.
    void update(float _frameTimeMs) override;

private:
    struct Waiting {
        std::string url;
        std::string folder;
        IUrlImageHandler* handler; // null: a background refresh
        uint32_t deadline;         // seconds since 1970
    };

    // Asks the kit unless a download of the address into the folder is awaited.
    void Fetch(Crosslane_Legacy::UrlImageCacheService& _cache, const std::string& _url, IUrlImageHandler* _handler,
               const std::string& _folder);
    void OnCached(const std::string& _url, const std::string* _bytes, const std::string& _path);
    bool IsAwaited(const std::string& _url, const std::string& _folder) const;
    Crosslane_Legacy::UrlImageCacheService::Waiter Waiter() { return {this, &UrlImageCacheManager::OnCached}; }

    std::vector<Waiting> m_waiting;
};

} // namespace Kelvane::Fizzgrove
