/*
 * Runs a particle burst as a board effect. The constructor silences the set and hangs it under a
 * holder node; Update attaches the holder once the base class's wait is over and starts the
 * emission. From then on the holder having a parent is the sign that the burst has begun.
 */
#include "source/game/PuzzleBoardParticleEffect.h"

#include "engine/Particles/ParticleEffectSet.h"

namespace Kelvane::Fizzgrove {

PuzzleBoardParticleEffect::PuzzleBoardParticleEffect(PositionTemplate<short> _cell, uint32_t _delayMs,
                                                     Engine::Node* _parent, Engine::ParticleEffectSet* _particles,
                                                     int32_t _emitMs)
    : PuzzleBoardEffect(_cell, _delayMs)
    , m_parent(_parent)
    , m_holder(new Engine::Node())
    , m_particles(_particles)
    , m_emitMs(_emitMs)
{
    m_particles->m_emitting = false;
    m_particles->m_emitTimeLeft = -1;
    m_holder->AddChild(m_particles);
}

PuzzleBoardParticleEffect::~PuzzleBoardParticleEffect()
{
    m_particles->SetRemoveAfterUpdate(true);
    m_holder->SetRemoveAfterUpdate(true);
}

bool PuzzleBoardParticleEffect::Update(uint32_t _dtMs)
{
    if (PuzzleBoardEffect::Update(_dtMs))
        return true;
    if (m_holder->GetParent() != nullptr)
        return m_particles->GetCount() > 0;
    // With no parent to join, the effect ends as soon as its wait is over.
    if (m_parent == nullptr)
        return false;
    // Attached only here, so nothing of the burst is in the scene during the wait.
    m_parent->AddChild(m_holder.Get());
    m_particles->m_emitting = true;
    m_particles->m_emitTimeLeft = m_emitMs;
    return true;
}

void PuzzleBoardParticleEffect::SetPosition(const Engine::Vec2& _position)
{
    m_holder->SetPosition(_position);
}

void PuzzleBoardParticleEffect::SetScale(float _scale)
{
    m_holder->SetScale(_scale);
}

} // namespace Kelvane::Fizzgrove
