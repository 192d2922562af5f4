/*
 * Decides whether a gate may open and marks it open in both the map's gate and the player's
 * progress. Any one of the three conditions is enough, so a price of 0 is met with nothing paid.
 */
#include "source/map/GateUnlockRule.h"

#include "engine/Core/Time.h"
#include "source/map/model/MapProgress.h"
#include "source/map/model/MapStreamModel.h"

namespace Kelvane::Fizzgrove {

namespace {
constexpr int32_t kGateOpen = 2;
} // namespace

bool GateUnlockRule::IsMet(const MapGate& _gate, const GateProgress& _progress, uint32_t _now)
{
    return _now >= _progress.unlockTimestamp || _progress.usedCash >= _gate.goldPrice
        || _progress.usedFriends >= _gate.friendsRequired;
}

bool GateUnlockRule::IsMet(const MapGate& _gate, const GateProgress& _progress)
{
    return IsMet(_gate, _progress, uint32_t(Engine::Time::Now()));
}

// The states become open even when _unlocked is false.
void GateUnlockRule::SetUnlocked(MapGate& _gate, GateProgress& _progress, bool _unlocked)
{
    _gate.state = kGateOpen;
    _progress.state = kGateOpen;
    _progress.unlocked = _unlocked;
}

} // namespace Kelvane::Fizzgrove
