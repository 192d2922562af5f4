/*
 * Holds what one board bubble owns or refers to: heap-allocated loose bubbles that it must delete,
 * and lists of link offsets and falling actors that it only remembers. Reset and the destructor
 * both release the loose bubbles through ClearFreeBubbles, so a reused bubble does not leak the
 * entries of its previous life.
 */
#include "source/game/base/PuzzleBoardBubble.h"

namespace Kelvane::Fizzgrove {

void DeleteFreeBubbles(Engine::Array<FreeBubbleInfo*>& _list)
{
    for (FreeBubbleInfo* info : _list)
        delete info;
    _list.Clear();
}

PuzzleBoardBubble::PuzzleBoardBubble(const Engine::Vec2& _position, PositionTemplate<short> _cell)
    : BubbleBase(_position.x, _position.y)
    , m_cell(_cell)
{
}

PuzzleBoardBubble::~PuzzleBoardBubble()
{
    ClearFreeBubbles();
}

void PuzzleBoardBubble::Reset()
{
    m_primed = false;
    m_popped = false;
    m_linkType = kSingle;
    SetType(kEmptyType);
    SetPosition(0.0f, 0.0f);
    m_fallingActors.Clear();
    ClearFreeBubbles();
    m_linkOffsets.Clear();
    // Takes the current maximum, so a m_maxLevel changed from its initial 0.9 carries over into
    // the next use.
    m_level = m_maxLevel;
}

void PuzzleBoardBubble::AddFreeBubble(const BubbleType& _type, const Engine::Vec2& _offset, float _angle)
{
    m_freeBubbles.Add(new FreeBubbleInfo{_angle, _offset, _type});
}

void PuzzleBoardBubble::ClearFreeBubbles()
{
    DeleteFreeBubbles(m_freeBubbles);
}

void PuzzleBoardBubble::AddLinkOffset(PositionTemplate<short> _offset)
{
    if (!m_linkOffsets.Contains(_offset))
        m_linkOffsets.Add(_offset);
}

void PuzzleBoardBubble::AddFallingActor(IActor* _actor)
{
    if (!m_fallingActors.Contains(_actor))
        m_fallingActors.Add(_actor);
}

void PuzzleBoardBubble::RemoveFallingActor(IActor* _actor)
{
    m_fallingActors.Remove(_actor);
}

} // namespace Kelvane::Fizzgrove
