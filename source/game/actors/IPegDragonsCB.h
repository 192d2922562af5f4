#pragma once
#include "engine/Core/Vector.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

class ScoreAnimation;

// What the peg-dragon manager tells the level, in slot order. Levels are the
// dragon levels 0 to 2.
class IPegDragonsCB {
public:
    virtual void OnPegDragonAdded(int32_t _level) = 0;
    virtual void OnPegDragonRemoved(int32_t _level) = 0;
    virtual void AddPegDragonScore(int32_t _points) = 0;
    // A new score pop-up at the position (pixels), which the caller may add to; null when none is shown.
    virtual ScoreAnimation* ShowPegDragonScore(const Engine::Vec2& _position, int32_t _points) = 0;

protected:
    ~IPegDragonsCB() = default;
};

} // namespace Kelvane::Fizzgrove
