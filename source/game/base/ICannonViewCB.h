#pragma once
#include "engine/Core/Vector.h"
#include "source/common/PositionTemplate.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

// The board as the launcher's view asks about it (the level answers); pixels
// of the design view.
class ICannonViewCB {
public:
    using Cell = PositionTemplate<short>;

    virtual bool IsCellOccupiedAt(const Engine::Vec2& _pixel) = 0;
    virtual void CellAt(const Engine::Vec2& _pixel, Cell& _cell) = 0;
    virtual void CellCentre(Cell _cell, Engine::Vec2& _pixel) = 0;
    // The centre of the cell under the pixel.
    virtual void SnapToCell(const Engine::Vec2& _pixel, Engine::Vec2& _centre) = 0;
    // A shot resting in the cell would hang on the board.
    virtual bool HasAttachedNeighbour(Cell _cell) = 0;
    virtual bool IsRotatingBoard() = 0;
    // Left and top of the board.
    virtual Engine::Vec2 GetBoardOrigin() = 0;
    virtual int32_t GetTopRowIndicator() = 0;
    // The free cell a shot from _from toward _to would take; false when _from's cell is taken.
    virtual bool GetAimCell(const Engine::Vec2& _from, const Engine::Vec2& _to, Cell& _cell) = 0;

protected:
    ~ICannonViewCB() = default;
};

} // namespace Kelvane::Fizzgrove
