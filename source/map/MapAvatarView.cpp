/*
 * Builds an avatar's two nodes: the root takes the map position and the hop moves just the picture
 * inside it, so neither disturbs the other.
 */
#include "source/map/MapAvatarView.h"

#include "engine/Drawers/WidgetDrawer.h"

#include <cmath>
#include <numbers>

namespace Kelvane::Fizzgrove {

MapAvatarView::MapAvatarView(uint32_t _pictureId, const Engine::Vec2& _offset, bool _animated)
    : m_root(new Engine::Node())
    , m_offset(_offset)
    , m_animated(_animated)
{
    m_picture = Engine::SharedPtr<Engine::Node>(Engine::TextureDrawer::Create(_pictureId));
    m_root->AddChild(m_picture.Get());
}

MapAvatarView::~MapAvatarView()
{
    m_root->RemoveFromParent();
}

void MapAvatarView::Animate(uint32_t _dt)
{
    if (!m_animated)
        return;
    // Both terms stay below kHopMs, so 850 plus a step of 100 wraps to 50.
    m_animationTime = (m_animationTime + _dt % kHopMs) % kHopMs;
    const float phase = float(m_animationTime) / float(kHopMs);
    // Half a sine wave, highest at 450 ms.
    m_picture->SetPosition(Engine::Vec2(0.0f, -kHopHeight * std::sin(phase * std::numbers::pi_v<float>)));
}

void MapAvatarView::SetPosition(const Engine::Vec2& _position)
{
    m_root->SetPosition(_position + m_offset);
}

} // namespace Kelvane::Fizzgrove
