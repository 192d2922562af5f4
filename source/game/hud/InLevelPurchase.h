#pragma once
#include "engine/Core/SharedPtr.h"
#include "engine/Core/String.h"
#include "engine/Core/Vector.h"

#include <cstdint>

namespace Kelvane::Engine {
class Node;
class ParticleEffectSet;
} // namespace Kelvane::Engine

// What the level's gold purchases (boost bundles, the bird's refill) share.

namespace Kelvane::Fizzgrove {

// A purchase's burst plays these sparks for this long.
constexpr uint32_t kInLevelPurchaseBurstTexture = 268120634;
constexpr int32_t kInLevelPurchaseBurstMs = 100;

// Pays _cost gold from the profile for a purchase made in a level (the spend counts
// towards the daily gold goal, is logged and reported, the social network told too).
// False, with nothing taken, when the gold is short. Without _reportUse the caller sends
// "currency_use" itself.
bool SpendGoldInLevel(const Engine::String& _source, const Engine::String& _item, int32_t _cost,
                      bool _reportUse = true);

// After a purchase the shown gold counts down one a tick to the profile's gold,
// then holds a slow tick: true once that is over and the popup should close.
// _timer is the caller's, starting at 0.
bool StepShownGold(uint32_t& _timer, uint32_t _frameTime);

// Where _node stands in its parent.
Engine::Vec2 PlaceOf(const Engine::Node& _node);

// The screen's purchase burst (_burst) becomes _made, added under _parent and waiting,
// stopped, until PlayPurchase; an earlier burst leaves its parent.
void SetPurchaseBurst(Engine::SharedPtr<Engine::ParticleEffectSet>& _burst, Engine::ParticleEffectSet* _made,
                      Engine::Node& _parent);

// A purchase went through: its sound plays and, where both are there, the burst plays
// where _bought stands for _burstMs.
void PlayPurchase(Engine::ParticleEffectSet* _burst, const Engine::Node* _bought,
                  int32_t _burstMs = kInLevelPurchaseBurstMs);
// The burst alone, without the purchase's sound, where both are there.
void PlayPurchaseBurst(Engine::ParticleEffectSet* _burst, const Engine::Node* _bought,
                       int32_t _burstMs = kInLevelPurchaseBurstMs);

} // namespace Kelvane::Fizzgrove
