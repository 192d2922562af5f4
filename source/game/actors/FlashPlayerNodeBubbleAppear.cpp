/*
 * Plays a timeline whose bubble layer is filled with a graphic this node makes itself, so
 * SetBubble can change the bubble shown without touching the timeline.
 */
#include "source/game/actors/FlashPlayerNodeBubbleAppear.h"

#include "source/game/base/BubbleGraphicsNode.h"

namespace Kelvane::Fizzgrove {

FlashPlayerNodeBubbleAppear::FlashPlayerNodeBubbleAppear(IAnimationListener* _listener)
    : ContentFlashPlayerNode(Engine::kFlashFirstFrame, _listener), m_bubble(new BubbleGraphicsNode(true))
{
    // Begin is left to the body so that m_bubble already exists if FillOwnLayer is called from it.
    Begin(FindTimeline(kAssetId, "FlashPlayerNodeBubbleAppear"), Engine::kFlashFirstFrame);
}

FlashPlayerNodeBubbleAppear::~FlashPlayerNodeBubbleAppear() = default;

void FlashPlayerNodeBubbleAppear::SetBubble(const BubbleBase::BubbleType& _type)
{
    m_bubble->SetBubble(Engine::Vec2(0.0f, 0.0f), _type, false, 1.0f, 1.0f);
}

bool FlashPlayerNodeBubbleAppear::FillOwnLayer(const Engine::String& _lowerName, Engine::Node* _layerNode)
{
    // A node has one parent, so only the first matching layer gets the graphic.
    if (_lowerName != "bubble" || m_bubble->GetParent() != nullptr)
        return false;
    _layerNode->AddChildFirst(m_bubble.Get());
    return true;
}

} // namespace Kelvane::Fizzgrove
