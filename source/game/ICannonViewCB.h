#pragma once
#include "engine/Core/Vector.h"
#include "source/game/PositionTemplate.h"

namespace Kelvane::Fizzgrove {

// The board as the launcher's view asks about it (the level answers); pixels
// of the design view.
class ICannonViewCB {
public:
    using Cell = PositionTemplate<short>;

    virtual bool IsCellOccupiedAt(const Engine::Vec2& _pixel) = 0;
    virtual void CellAt(const Engine::Vec2& _pixel, Cell& _cell) = 0;
    virtual void CellCentre(Cell _cell, Engine::Vec2& _pixel) = 0;
    // A shot resting in the cell would hang on the board.
    virtual bool HasAttachedNeighbour(Cell _cell) = 0;

protected:
    ~ICannonViewCB() = default;
};

} // namespace Kelvane::Fizzgrove
