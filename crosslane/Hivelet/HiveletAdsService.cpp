#include "crosslane/Hivelet/HiveletAdsService.h"

#include "engine/Core/Log.h"
#include "tarnel/modules/lang/Analytics.h"

namespace Kelvane::Crosslane_Legacy::Hivelet {

bool HiveletAdsService::TrackEvent(const std::string& _placement, int32_t _eventType)
{
    if (_eventType == kTrackPlacementAvailable) {
        lang::analytics::logEvent("ads_placement_available", {{"placement", _placement}});
        return true;
    }
    Engine::LogInfo(("advert tracking event " + std::to_string(_eventType) + " of " + _placement
                     + " dropped: no advert client")
                        .c_str());
    return false;
}

} // namespace Kelvane::Crosslane_Legacy::Hivelet
