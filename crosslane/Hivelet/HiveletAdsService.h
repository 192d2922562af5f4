#pragma once
#include "crosslane/Service.h"

#include <cstdint>
#include <string>

namespace Kelvane::Crosslane_Legacy::Hivelet {

// The kit's door to the cloud advert client. This build has no advert client,
// so tracking events are dropped (logged) and reported as not forwarded.
class HiveletAdsService : public Service {
    KELVANE_SERVICE(HiveletAdsService, Service)

public:
    // Forwards an advert tracking event of the placement; false when the advert
    // client is missing.
    bool TrackEvent(const std::string& _placement, int32_t _eventType);
};

} // namespace Kelvane::Crosslane_Legacy::Hivelet
