#include "crosslane/Hivelet/HiveletAdsService.h"

#include "engine/Core/Log.h"

namespace Kelvane::Crosslane_Legacy::Hivelet {

bool HiveletAdsService::TrackEvent(const std::string& _placement, int32_t _eventType)
{
    Engine::LogInfo(("advert tracking event " + std::to_string(_eventType) + " of " + _placement
                     + " dropped: no advert client")
                        .c_str());
    return false;
}

} // namespace Kelvane::Crosslane_Legacy::Hivelet
