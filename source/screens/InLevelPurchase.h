#pragma once
#include "engine/Core/String.h"
#include "engine/Core/Vector.h"

#include <cstdint>

namespace Kelvane::Engine {
class ParticleEffectSet;
}

// What the level's gold purchases (boost bundles, the bird's refill) share.

namespace Kelvane::Fizzgrove {

// Pays _cost gold from the profile for a purchase made in a level (the spend counts
// towards the daily gold goal, is logged and reported) and tells the social network
// of the gold spent. False, with nothing taken, when the gold is short.
bool SpendGoldInLevel(const Engine::String& _source, const Engine::String& _item, int32_t _cost);

// After a purchase the shown gold counts down one a tick to the profile's gold,
// then holds a slow tick: true once that is over and the popup should close.
// _timer is the caller's, starting at 0.
bool StepShownGold(uint32_t& _timer, uint32_t _frameTime);

// A burst that waits, stopped, until PlayBurst.
void StopBurst(Engine::ParticleEffectSet& _burst);
void PlayBurst(Engine::ParticleEffectSet& _burst, const Engine::Vec2& _at, int32_t _ms);

} // namespace Kelvane::Fizzgrove
