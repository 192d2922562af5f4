/*
 * Moves one half-bubble sprite straight up or down from its start and fades it out. The
 * constructor hangs the sprite on the parent, Update places it from the total elapsed time until
 * the life runs out, and the destructor takes it off again.
 */
#include "source/game/effects/OrchelFragment.h"

#include "engine/Drawers/TextureDrawer.h"
#include "engine/Scenegraph/NodeTransform.h"

#include <algorithm>

namespace Kelvane::Fizzgrove {

OrchelFragment::OrchelFragment(Engine::Node* _parent, int32_t _variant, const Engine::Vec2& _position)
    : m_sprite(Engine::TextureDrawer::Create(_variant == kLower ? kLowerTexture : kUpperTexture, 4.0f, 0, -1, false)),
      m_start(_position),
      m_variant(_variant == kLower ? kLower : kUpper)
{
    m_sprite->SetPosition(_position);
    _parent->AddChild(m_sprite.Get());
}

OrchelFragment::~OrchelFragment()
{
    m_sprite->RemoveFromParent();
}

Engine::Vec2 OrchelFragment::GetPosition() const
{
    const Engine::NodeTransform* transform = m_sprite->GetTransform();
    return transform != nullptr ? Engine::Vec2(transform->GetPosition().x, transform->GetPosition().y) : m_start;
}

void OrchelFragment::Update(uint32_t _dtMs)
{
    if (!m_active)
        return;
    m_elapsed = std::min(m_elapsed + int32_t(_dtMs), kLifeMs);
    const float direction = m_variant == kLower ? 1.0f : -1.0f;
    m_sprite->SetPosition(m_start + Engine::Vec2(0.0f, direction * kSpeed * float(m_elapsed)));
    const int32_t left = kLifeMs - m_elapsed;
    // Full alpha holds until the last 250 ms: at 325 ms elapsed, 125 ms are left and alpha is 0.5.
    // Reaching 0 also ends the effect.
    m_sprite->SetAlpha(std::min(1.0f, float(left) / float(kFadeMs)));
    m_active = left > 0;
}

} // namespace Kelvane::Fizzgrove
