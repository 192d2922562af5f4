/*
 * Plays the crusher's looping timeline and places one reveal node, kept for the node's whole life,
 * in its bubble layer.
 */
#include "source/game/base/FlashPlayerNodeCrusherIdle.h"

#include "source/game/Characters/LoadedTimeline.h"
#include "source/game/base/BubbleFlashNodes.h"

namespace Kelvane::Fizzgrove {

FlashPlayerNodeCrusherIdle::FlashPlayerNodeCrusherIdle(IAnimationListener* _listener)
    : ContentFlashPlayerNode(Engine::kFlashFirstFrame, _listener), m_reveal(new FlashPlayerNodeCrusherReveal(nullptr))
{
    // Runs in this constructor's body, where m_reveal already exists and virtual calls reach this
    // class's FillOwnLayer; from a base constructor they would not.
    Begin(FindTimeline(kAssetId, "FlashPlayerNodeCrusherIdle"), Engine::kFlashLoopForever);
}

FlashPlayerNodeCrusherIdle::~FlashPlayerNodeCrusherIdle() = default;

void FlashPlayerNodeCrusherIdle::SetRevealedBubble(const BubbleBase::BubbleType& _type)
{
    m_reveal->SetBubble(_type);
}

bool FlashPlayerNodeCrusherIdle::FillOwnLayer(const Engine::String& _lowerName, Engine::Node* _layerNode)
{
    // The parent test lets the single reveal node fill only one layer at a time.
    if (_lowerName != "bubbleblue" || m_reveal->GetParent() != nullptr)
        return false;
    _layerNode->AddChildFirst(m_reveal.Get());
    return true;
}

} // namespace Kelvane::Fizzgrove
