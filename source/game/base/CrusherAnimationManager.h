#pragma once
#include "engine/Core/SharedPtr.h"
#include "engine/TimelineNodes/FlashPlayerNode.h"
#include "source/game/base/ISpecialBubbleAnimationManager.h"

namespace Kelvane::Fizzgrove {

class FlashPlayerNodeCrusherIdle;

// The crusher bubble (kind 41): its looping idle animation, showing inside it the bubble
// the crusher carries. Descriptor changes leave it alone; only SetRevealedBubble changes
// what it shows.
class CrusherAnimationManager : public ISpecialBubbleAnimationManager,
                                public Engine::FlashPlayerNode::IAnimationListener {
public:
    explicit CrusherAnimationManager(Engine::Node* _parent);
    ~CrusherAnimationManager() override;

    void OnBubbleChanged(const BubbleBase::BubbleType& /*_type*/) override {}
    // The idle animation loops without end.
    void OnAnimationFinished(Engine::FlashPlayerNode* /*_node*/) override {}
    void SetRevealedBubble(const BubbleBase::BubbleType& _type);

    Engine::Node* GetRoot() const { return m_root.Get(); }
    FlashPlayerNodeCrusherIdle* GetIdle() const { return m_idle.Get(); }

private:
    Engine::SharedPtr<Engine::Node> m_root;
    Engine::SharedPtr<FlashPlayerNodeCrusherIdle> m_idle;
};

} // namespace Kelvane::Fizzgrove
