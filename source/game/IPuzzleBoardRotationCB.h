#pragma once
#include "engine/Core/Vector.h"

namespace Kelvane::Fizzgrove {

// The level's turning board as the board manager drives it, in slot order.
class IPuzzleBoardRotationCB {
public:
    // A shot's spin: _impulse turns the board; the rest describes the hit.
    virtual void SpinBoard(const Engine::Vec2& _lever, const Engine::Vec2& _direction, float _impulse, float _scale,
                           float _centreY, float _hitY) = 0;
    // Radians; 0 when the board does not turn.
    virtual float GetBoardAngle() = 0;

protected:
    ~IPuzzleBoardRotationCB() = default;
};

} // namespace Kelvane::Fizzgrove
