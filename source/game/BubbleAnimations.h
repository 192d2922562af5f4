#pragma once
#include "engine/Core/Vector.h"
#include "engine/Signals/Signal.h"
#include "source/common/PositionTemplate.h"
#include "source/game/actors/BubbleActor.h"
#include "source/game/levelfile/BubbleBase.h"

#include <cstdint>
#include <vector>

namespace Kelvane::Engine {
class Node;
}

namespace Kelvane::Fizzgrove {

class BoardGeometry;

// The level's free-standing bubble animations: pops of bubbles leaving the
// board, pictures with a particle attachment at a cell, and flights from one
// point to another. Animators standing on a cell follow it as the board
// scrolls or turns; finished animators are deleted one frame later. Owns its
// animators; the level updates it each frame of play and listens to
// m_popStarted with the board manager.
class BubbleAnimations final : public IBubbleAnimatorCB {
public:
    using Cell = PositionTemplate<short>;
    using BubbleType = BubbleBase::BubbleType;

    // Pictures go to _pictureLayer, pop effects and attachments to _effectLayer.
    BubbleAnimations(BoardGeometry* _geometry, Engine::Node* _pictureLayer, Engine::Node* _effectLayer);
    ~BubbleAnimations() override;
    BubbleAnimations(const BubbleAnimations&) = delete;
    BubbleAnimations& operator=(const BubbleAnimations&) = delete;

    void Update(uint32_t _dtMs);

    // Times in seconds; rotation in radians (kind 45 is never turned). The pop is reported.
    BubbleAnimator* CreateAnimator(const BubbleType& _type, const Engine::Vec2& _position, float _startScale,
                                   float _endScale, float _delay, float _duration, float _rotation);
    BubbleAnimator* CreateCellAnimator(const BubbleType& _type, Cell _cell, float _startScale, float _endScale,
                                       float _delay, float _duration, float _rotation);
    BubbleAnimator* CreateSparkleAnimator(const BubbleType& _type, Cell _cell, float _delay, float _duration);
    // _particleTexture 0 makes no attachment.
    BubbleAnimator* CreateTrailAnimator(const BubbleType& _type, const Engine::Vec2& _position,
                                        uint32_t _particleTexture, float _delay, float _duration);
    BubbleAnimator* CreateCellTrailAnimator(const BubbleType& _type, Cell _cell, float _delay, float _duration);
    // Reports no pop.
    BubbleAnimator* CreateFlightAnimator(const BubbleType& _type, const Engine::Vec2& _from, const Engine::Vec2& _to,
                                         float _startScale, float _endScale, float _delay, float _duration);

    // Every animator, finished ones not yet removed included.
    uint32_t GetActiveCount() const { return uint32_t(m_cellAnimators.size() + m_flightAnimators.size()); }
    const std::vector<BubbleAnimator*>& GetFlights() const { return m_flightAnimators; }
    // The board moved a row: cell animators keep to their bubbles' cells.
    void ShiftRowsUp();
    void ShiftRowsDown();

    // IBubbleAnimatorCB: a cell animator's pop began; emits m_popStarted with its cell.
    void OnBubbleAnimatorBurst(uint32_t* _tag, const BubbleType& _type) override;

    Crosslane_Legacy::Signal2<const Cell*, const BubbleType*> m_popStarted;

private:
    struct CellAnimator {
        BubbleAnimator* animator;
        Cell cell;
        bool followsCell;
        uint32_t tag;
    };

    void AddCellAnimator(BubbleAnimator* _animator);
    // The newest cell animator (_newest) keeps to the cell from now on.
    BubbleAnimator* FollowCell(BubbleAnimator* _newest, Cell _cell);
    BubbleAnimator* MakeAttached(const BubbleType& _type, const Engine::Vec2& _position, uint32_t _particleTexture,
                                 float _delay, float _duration);
    Engine::Vec2 CellCentre(Cell _cell) const;

    BoardGeometry* m_geometry;
    Engine::Node* m_pictureLayer;
    Engine::Node* m_effectLayer;
    std::vector<CellAnimator> m_cellAnimators;
    std::vector<BubbleAnimator*> m_flightAnimators;
    uint32_t m_nextTag = 1;
};

} // namespace Kelvane::Fizzgrove
