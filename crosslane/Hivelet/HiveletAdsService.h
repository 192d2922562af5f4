#pragma once
#include "crosslane/Service.h"

#include <cstdint>
#include <string>

namespace Kelvane::Crosslane_Legacy::Hivelet {

// The kit's door to the cloud advert client. This build has no advert client:
// the one thing the client does for a tracking event without an advert of its
// own, reporting a placement as available, is done here; every other tracking
// event is dropped (logged) and reported as not forwarded.
class HiveletAdsService : public Service {
    KELVANE_SERVICE(HiveletAdsService, Service)

public:
    static constexpr int32_t kTrackPlacementAvailable = 2;

    // Forwards an advert tracking event of the placement: type 2 sends the
    // analytics event "ads_placement_available" with the placement and answers
    // true; other types answer false (no advert client).
    bool TrackEvent(const std::string& _placement, int32_t _eventType);
};

} // namespace Kelvane::Crosslane_Legacy::Hivelet
