/*
 * Plays a flash animation on a board cell after a wait. Update attaches and starts the node, the
 * node's finished signal clears a flag, and the value Update returns tells the caller when the
 * effect is over. The destructor cuts that link and marks the node for removal.
 */
#include "source/game/PuzzleBoardAnimationEffect.h"

#include "engine/Timeline/FlashPlayer.h"
#include "engine/TimelineNodes/FlashPlayerNode.h"
#include "source/game/Characters/LoadedTimeline.h"

namespace Kelvane::Fizzgrove {

PuzzleBoardAnimationEffect::PuzzleBoardAnimationEffect(PositionTemplate<short> _cell, uint32_t _delayMs,
                                                       Engine::Node* _parent, uint32_t _assetId)
    : PuzzleBoardAnimationEffect(_cell, _delayMs, _parent,
                                 new Engine::FlashPlayerNode(FindTimeline(_assetId, "PuzzleBoardAnimationEffect"),
                                                             Engine::kFlashOnce, nullptr, false))
{
}

PuzzleBoardAnimationEffect::PuzzleBoardAnimationEffect(PositionTemplate<short> _cell, uint32_t _delayMs,
                                                       Engine::Node* _parent, Engine::FlashPlayerNode* _node)
    : PuzzleBoardEffect(_cell, _delayMs)
    , m_parent(_parent)
    , m_node(_node)
{
    m_node->GetFinishedChannel().AddListener(this, &PuzzleBoardAnimationEffect::OnFinished);
}

PuzzleBoardAnimationEffect::~PuzzleBoardAnimationEffect()
{
    // The node can outlive the effect while the scene holds it, so its signal must no longer reach
    // this object.
    m_node->GetFinishedChannel().RemoveListener(this, &PuzzleBoardAnimationEffect::OnFinished);
    m_node->SetRemoveAfterUpdate(true);
}

bool PuzzleBoardAnimationEffect::Update(uint32_t _dtMs)
{
    // A node that already has a parent is not started here, so later updates only report the flag.
    // Without a parent to join, the effect starts nothing and stays alive.
    if (!PuzzleBoardEffect::Update(_dtMs) && m_node->GetParent() == nullptr && m_parent != nullptr) {
        m_parent->AddChild(m_node.Get());
        m_node->Play(Engine::kFlashOnce, 0, 0.0f);
        // Without its animation (logged where it was looked up) it would never finish.
        if (m_node->GetPlayer() == nullptr)
            m_alive = false;
    }
    return m_alive;
}

void PuzzleBoardAnimationEffect::SetPosition(const Engine::Vec2& _position)
{
    m_node->SetPosition(_position);
}

void PuzzleBoardAnimationEffect::OnFinished()
{
    m_alive = false;
}

} // namespace Kelvane::Fizzgrove
