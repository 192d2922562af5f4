#pragma once
#include "engine/Core/Vector.h"

namespace Kelvane::Fizzgrove {

struct ShotDescription;

// Turns one direction of a fired shot into a flying shot actor. Pixels; the
// direction is a unit vector.
class IShotProcessorCB {
public:
    virtual void LaunchShot(const ShotDescription& _shot, const Engine::Vec2& _position,
                            const Engine::Vec2& _direction, bool _playerShot, float _speed) = 0;

protected:
    ~IShotProcessorCB() = default;
};

} // namespace Kelvane::Fizzgrove
