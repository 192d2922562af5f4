#pragma once
#include "engine/Collections/Array.h"
#include "engine/Core/Vector.h"
#include "source/common/PositionTemplate.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

class HoveringBlocker;

// What the hovering blockers ask of the board manager, in slot order.
class IHoveringBlockerManagerCB {
public:
    using Cell = PositionTemplate<short>;

    // A random low plain bubble cell (board rows), not one of _occupied, for a
    // blocker to move to; false, _out untouched, when there is none.
    virtual bool FindFreeCell(const Engine::Array<Cell>& _occupied, Cell& _out) = 0;
    // Flies the blocker's view from one cell to the other after the delay.
    virtual void MoveBlocker(HoveringBlocker* _blocker, const Cell& _from, const Cell& _to, int32_t _delayMs) = 0;
    // Where a cell with an absolute row is drawn: its bubble's node, or its pixel centre.
    virtual Engine::Vec2 GetCellPosition(Cell _cell) = 0;

protected:
    ~IHoveringBlockerManagerCB() = default;
};

} // namespace Kelvane::Fizzgrove
