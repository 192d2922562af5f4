#include "source/game/actors/CollectionAnimationFlash.h"

#include "engine/Drawers/TextureDrawer.h"
#include "source/common/ArtScale.h"
#include "source/game/Characters/FlashPlayerNodeHeralds.h"
#include "source/game/base/BubbleGraphicsNode.h"

namespace Kelvane::Fizzgrove {

CollectionAnimationFlash::~CollectionAnimationFlash()
{
    SetVisualNode(nullptr);
}

void CollectionAnimationFlash::SetVisualNode(Engine::Node* _visual)
{
    if (m_visual && m_visual->GetParent() != nullptr)
        m_visual->RemoveFromParent();
    m_visual = Engine::SharedPtr<Engine::Node>(_visual);
    if (m_visual) {
        m_visual->SetVisible(false);
        GetNode()->AddChild(m_visual.Get());
    }
}

void CollectionAnimationFlash::SetVisual(uint32_t _assetId, bool _timeline)
{
    if (_timeline)
        SetVisualNode(new FlashPlayerNodeAnimation(_assetId, true, nullptr));
    else
        SetVisualNode(Engine::TextureDrawer::Create(_assetId, kArtScale, 0, -1, false));
}

void CollectionAnimationFlash::TakeVisual(Engine::Node* _node)
{
    const Engine::SharedPtr<Engine::Node> held(_node);
    if (_node->GetParent() != nullptr)
        _node->RemoveFromParent();
    _node->SetPosition(Engine::Vec2(0.0f, 0.0f));
    _node->SetScale(1.0f);
    SetVisualNode(_node);
}

void CollectionAnimationFlash::SetBubble(const BubbleBase::BubbleType& _type)
{
    auto* bubble = new BubbleGraphicsNode(true);
    SetVisualNode(bubble);
    bubble->SetBubble(Engine::Vec2(0.0f, 0.0f), _type, false, 1.0f, 1.0f);
}

void CollectionAnimationFlash::UpdateVisual(const Engine::Vec2& /*_position*/, const Engine::Quaternion& /*_rotation*/,
                                            float /*_scale*/, float _alpha)
{
    if (!m_visual)
        return;
    m_visual->SetVisible(true);
    m_visual->SetAlpha(_alpha);
}

} // namespace Kelvane::Fizzgrove
