/*
 * Picks the clock at each call, so two readings taken on either side of the first synchronisation
 * can differ by however far the device clock is off.
 */
#include "source/application/ServerTime.h"

#include "crosslane/Hivelet/HiveletTimeService.h"
#include "crosslane/ServiceManager.h"
#include "engine/Core/Time.h"

namespace Kelvane::Fizzgrove {

uint32_t ServerTimeSeconds()
{
    using Crosslane_Legacy::Hivelet::HiveletTimeService;
    auto* time = Crosslane_Legacy::ServiceManager::GetInstance()->GetService<HiveletTimeService>();
    if (time != nullptr && time->IsNetworkTimeSynced())
        return uint32_t(time->GetNetworkTime());
    return uint32_t(Engine::Time::Now());
}

} // namespace Kelvane::Fizzgrove
