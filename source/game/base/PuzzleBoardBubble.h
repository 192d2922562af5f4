#pragma once
#include "engine/Collections/Array.h"
#include "engine/Core/Vector.h"
#include "source/common/PositionTemplate.h"
#include "source/game/levelfile/BubbleBase.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

class IActor;

// A loose bubble drawn inside a cell, owned by its board bubble or forecast cell.
struct FreeBubbleInfo {
    // Radians.
    float angle;
    // Pixels from the cell centre.
    Engine::Vec2 offset;
    BubbleBase::BubbleType type;
};

// Deletes every entry of a list of loose bubbles and empties it.
void DeleteFreeBubbles(Engine::Array<FreeBubbleInfo*>& _list);

// What every bubble on the board carries beside its descriptor and position:
// its cell, its place in a linked group, its gauge and the board model's marks.
// The board model reads and writes these fields directly; the board-bubble actor
// derives from this class and the pool resets it before reuse.
class PuzzleBoardBubble : public BubbleBase {
public:
    // linkType values.
    static constexpr uint32_t kSingle = 0;
    static constexpr uint32_t kLinkParent = 1;
    static constexpr uint32_t kLinkChild = 2;

    PuzzleBoardBubble(const Engine::Vec2& _position, PositionTemplate<short> _cell);
    ~PuzzleBoardBubble() override;
    PuzzleBoardBubble(const PuzzleBoardBubble&) = delete;
    PuzzleBoardBubble& operator=(const PuzzleBoardBubble&) = delete;

    // The state of a fresh bubble with no descriptor at (0, 0); the gauge is
    // refilled to its maximum.
    virtual void Reset();

    void AddFreeBubble(const BubbleType& _type, const Engine::Vec2& _offset, float _angle);
    void ClearFreeBubbles();
    // Each offset is held once.
    void AddLinkOffset(PositionTemplate<short> _offset);
    // Each actor is held once; removing an absent one does nothing.
    void AddFallingActor(IActor* _actor);
    void RemoveFallingActor(IActor* _actor);

    uint32_t m_linkType = kSingle;
    // The gauge: the art shows m_level / m_maxLevel.
    float m_level = 0.9f;
    float m_maxLevel = 0.9f;
    // Written and compared by the floating-bubble search.
    uint32_t m_stamp = 0;
    bool m_primed = false;
    bool m_popped = false;
    PositionTemplate<short> m_cell;
    // Falling bubbles tied to this one; not owned.
    Engine::Array<IActor*> m_fallingActors;
    Engine::Array<FreeBubbleInfo*> m_freeBubbles;
    // A parent's offsets to each child; a child's first entry leads to its parent.
    Engine::Array<PositionTemplate<short>> m_linkOffsets;
};

} // namespace Kelvane::Fizzgrove
