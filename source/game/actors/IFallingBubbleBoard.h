#pragma once
#include "engine/Core/Vector.h"
#include "source/common/PositionTemplate.h"
#include "source/game/levelfile/BubbleBase.h"

namespace Kelvane::Fizzgrove {

class ActorBucket;
class PuzzleBoardBubble;

// What falling bubbles ask of the board: the board manager answers. Cells are
// board cells; positions are screen pixels.
class IFallingBubbleBoard {
public:
    using Cell = PositionTemplate<short>;

    // 0 <= column < width and 0 <= row < height.
    virtual bool IsValidCell(Cell _cell) const = 0;
    // The board's cell object, present or not; null when the board has none.
    virtual PuzzleBoardBubble* GetBubbleAt(Cell _cell) const = 0;
    // A bubble is present in the cell.
    virtual bool IsCellOccupied(Cell _cell) = 0;
    // The cell under a pixel and a cell's pixel centre, with the board's rotation.
    virtual Cell WorldToGrid(const Engine::Vec2& _pixel) const = 0;
    virtual Engine::Vec2 GridToWorld(Cell _cell) const = 0;
    // A falling bubble left the screen or scored in a bucket; passed on to the game.
    virtual void OnFallingBubbleRemoved(const BubbleBase::BubbleType& _type, ActorBucket* _lastBucket) = 0;

protected:
    ~IFallingBubbleBoard() = default;
};

} // namespace Kelvane::Fizzgrove
