#pragma once
#include "source/game/actors/ActorFallingBubble.h"
#include "source/game/actors/EntityManager.h"

#include <map>
#include <vector>

namespace Kelvane::Fizzgrove {

// Keeps the level's falling bubbles and answers the game's questions about
// them. Which bubbles are over which cell is indexed lazily: at most once a
// frame, on the first question after an update.
class FallingBubbleActorsManager : public EntityManager<ActorFallingBubble> {
public:
    ~FallingBubbleActorsManager() override { FallingBubbleActorsManager::Clear(); }

    bool Update(float _dtMs) override;
    // Disposes every bubble not disposed yet, without a removal report, so whoever
    // follows one (a chasing peg dragon) lets it go, then deletes them all.
    void Clear() override;

    bool IsAnyBombArmed();
    // Some bubble falls or rises at least that fast (m/s).
    bool IsAnyFasterThan(float _speed);
    // Called when a level is won.
    void IgnoreCollisionsBetweenBubbles();
    // Plays the animation group on one random bubble below y = 50 that has it; null when none has.
    ActorFallingBubble* PlayAnimationOnRandomBubble(int32_t _animation);
    bool HasBubbleAt(IFallingBubbleBoard::Cell _cell);
    // Appends the cell's bubbles in manager order; false, leaving the list alone, when none.
    bool CollectAt(IFallingBubbleBoard::Cell _cell, std::vector<ActorFallingBubble*>& _list);

private:
    // Row first, then column.
    struct CellOrder {
        bool operator()(const IFallingBubbleBoard::Cell& _a, const IFallingBubbleBoard::Cell& _b) const
        {
            return _a.y != _b.y ? _a.y < _b.y : _a.x < _b.x;
        }
    };

    void RebuildCellIndex();

    bool m_cellIndexDirty = true;
    std::map<IFallingBubbleBoard::Cell, std::vector<ActorFallingBubble*>, CellOrder> m_cellIndex;
};

} // namespace Kelvane::Fizzgrove
