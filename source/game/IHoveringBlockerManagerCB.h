#pragma once
#include "engine/Collections/Array.h"
#include "engine/Core/Vector.h"
#include "source/game/PositionTemplate.h"

namespace Kelvane::Fizzgrove {

class HoveringBlocker;

// What the hovering blockers ask of the board manager, in slot order.
class IHoveringBlockerManagerCB {
public:
    using Cell = PositionTemplate<short>;

    // A random low plain bubble cell, not one of _excluded, for a blocker to move to.
    virtual bool QueryBlockerRange(const Engine::Array<Cell>& _excluded, Cell& _cell) = 0;
    virtual void AnimateBlocker(HoveringBlocker* _blocker, Cell _from, Cell _to, float _value) = 0;
    // Where a model cell's picture is: its node's position, or its pixel centre.
    virtual Engine::Vec2 GetCellPosition(Cell _cell) = 0;

protected:
    ~IHoveringBlockerManagerCB() = default;
};

} // namespace Kelvane::Fizzgrove
