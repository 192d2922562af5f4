#pragma once
#include "source/common/PositionTemplate.h"

namespace Kelvane::Fizzgrove {

// What the board-wide bubble animations report to the board manager.
class IPackAnimatorCB {
public:
    // The picture of the cell (and a hovering blocker over it) takes the scale.
    virtual void OnPackAnimationStep(PositionTemplate<short> _cell, float _scale) = 0;

protected:
    ~IPackAnimatorCB() = default;
};

} // namespace Kelvane::Fizzgrove
