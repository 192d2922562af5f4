/*
 * Keeps a trail's emitter on its shot and winds the trail down when the shot stops. SetPosition
 * must come before each Update, which clears the moved mark; the parent must outlive the trail.
 */
#include "source/game/effects/ShotTrail.h"

#include "engine/Particles/ParticleEffectSet.h"
#include "source/game/effects/ParticleEffectLibrary.h"

namespace Kelvane::Fizzgrove {

ShotTrail::ShotTrail(const Engine::Vec2& _position, uint32_t _textureId, Engine::Node* _parent, int32_t _trailType)
    : m_set(ParticleEffectLibrary::GetInstance()->CreateTrail(_position, _textureId, _trailType))
    , m_parent(_parent)
    , m_position(_position)
{
    m_parent->AddChildFirst(m_set.Get());
}

ShotTrail::~ShotTrail()
{
    if (m_set->GetParent() == m_parent)
        m_parent->RemoveChild(m_set.Get());
}

void ShotTrail::Update()
{
    if (!m_active)
        return;
    m_set->m_emitterPosition = ToParticlePoint(m_position);
    if (!m_moved) {
        // Nothing here turns emission back on, so one Update without a move ends the trail for
        // good.
        m_set->m_emitting = false;
        m_set->m_emitTimeLeft = -1;
        if (m_set->GetCount() == 0)
            m_active = false;
    }
    m_moved = false;
}

} // namespace Kelvane::Fizzgrove
