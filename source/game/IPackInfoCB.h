#pragma once
#include "engine/Core/Vector.h"
#include "source/common/PositionTemplate.h"

namespace Kelvane::Fizzgrove {

// What the pack's squash animation asks of the board, in slot order; the board
// manager answers.
class IPackInfoCB {
public:
    using Cell = PositionTemplate<short>;

    // The board's current row parity.
    virtual bool GetParity() = 0;
    // A present bubble is at the cell.
    virtual bool IsCellOccupied(Cell _cell) = 0;
    // A bubble of kind 19 or 67 is at the cell.
    virtual bool IsCollectCell(Cell _cell) = 0;
    // No present bubble at the cell, but falling bubbles are tied to its record.
    virtual bool HasTiedFallingActors(Cell _cell) = 0;
    // The falling bubbles tied to the cell are pushed along _velocity.
    virtual void PushFallingBubbles(Cell _cell, const Engine::Vec2& _velocity) = 0;
    virtual void OnPackInfoIdle() = 0;
    virtual bool HasFallingBubble(Cell _cell) = 0;

protected:
    ~IPackInfoCB() = default;
};

} // namespace Kelvane::Fizzgrove
