#pragma once
#include "engine/Core/Vector.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

class ScoreAnimation;

// What a peg dragon reports to its manager.
class IActorPegDragonCB {
public:
    virtual void AddScore(int32_t _points) = 0;
    // A new score pop-up at the position (pixels) that the dragon may add to; null when none is shown.
    virtual ScoreAnimation* ShowScorePopup(const Engine::Vec2& _position, int32_t _points) = 0;

protected:
    ~IActorPegDragonCB() = default;
};

} // namespace Kelvane::Fizzgrove
