/*
 * Hangs a root node with the idle animation under the given parent for as long as the manager
 * lives, and forwards the revealed bubble to that animation.
 */
#include "source/game/base/CrusherAnimationManager.h"

#include "source/game/base/FlashPlayerNodeCrusherIdle.h"

namespace Kelvane::Fizzgrove {

CrusherAnimationManager::CrusherAnimationManager(Engine::Node* _parent)
    : ISpecialBubbleAnimationManager(eCrusher), m_root(new Engine::Node()), m_idle(new FlashPlayerNodeCrusherIdle(this))
{
    _parent->AddChild(m_root.Get());
    m_root->AddChild(m_idle.Get());
}

CrusherAnimationManager::~CrusherAnimationManager()
{
    // Detaches the whole subtree, because the idle node in it was given this manager as its
    // listener.
    m_root->RemoveFromParent();
}

void CrusherAnimationManager::SetRevealedBubble(const BubbleBase::BubbleType& _type)
{
    m_idle->SetRevealedBubble(_type);
}

} // namespace Kelvane::Fizzgrove
