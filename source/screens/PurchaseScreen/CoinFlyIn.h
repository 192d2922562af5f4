#pragma once
#include "engine/Core/Vector.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Kelvane::Fizzgrove {

class CollectionAnimation;
class Scene;

using FlyingCoins = std::vector<std::unique_ptr<CollectionAnimation>>;

// Adds _count gold coins flying over _layout from _start to _target, one every _stepMs, each
// chiming as it lands.
void LaunchCoins(FlyingCoins& _coins, Scene* _layout, const Engine::Vec2& _start, const Engine::Vec2& _target,
                 int32_t _count, uint32_t _stepMs);
// Steps every coin; a landed one leaves and pulses the HUD's gold icon.
void StepCoins(FlyingCoins& _coins, uint32_t _frameTime);

} // namespace Kelvane::Fizzgrove
