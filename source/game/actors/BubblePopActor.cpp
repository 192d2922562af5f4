/*
 * Plays a bubble's pop as two independent parts, a particle set and a one-shot animation, on a
 * layer the caller supplies. Each part has its own done flag, and whichever ends second clears the
 * active flag. Update ends the emission, watches the particles and, once the actor is inactive,
 * takes the animation off the layer. The layer is held as a plain pointer and must outlive the
 * actor, since the destructor removes nodes from it.
 */
#include "source/game/actors/BubblePopActor.h"

#include "engine/Drawers/TextureDrawer.h"
#include "engine/Particles/ParticleEffectSet.h"
#include "source/game/base/GameHelper.h"
#include "source/game/base/BubbleFlashNodes.h"
#include "source/game/effects/ParticleEffectLibrary.h"
#include "source/game/Characters/LoadedTimeline.h"

namespace Kelvane::Fizzgrove {

using Engine::Vec2;

namespace {

constexpr int32_t kRainbowKind = 9;

} // namespace

BubblePopActor::BubblePopActor(const BubbleBase::BubbleType& _type, Engine::Node* _layer, uint32_t _animationId,
                               float _x, float _y)
    : m_animation(new FlashPlayerNodeBubblePop(FindTimeline(_animationId, "BubblePopActor"), _type,
                                               Engine::kFlashOnce, this))
    , m_layer(_layer)
    , m_position(_x, _y)
{
    m_animation->SetPosition(Engine::Vec3(_x, _y, 0.0f));
    const float uiScale = Engine::TextureDrawer::GetUIScale();
    m_animation->SetScale(Engine::Vec3(uiScale, uiScale, 1.0f));
    m_particles = CreatePopEffect(ParticleEffectLibrary::GetInstance(), m_position,
                                  ParticleEffectLibrary::GetPopTextureId(_type), 1.0f);
    // Kind 9 adds five colours to its puff; other kinds keep the set as created.
    if (_type.kind == kRainbowKind) {
        for (const Engine::Colour& colour : {ParticleEffectLibrary::kDud, ParticleEffectLibrary::kYellow,
                                             ParticleEffectLibrary::kGreen, ParticleEffectLibrary::kBlue,
                                             ParticleEffectLibrary::kPurple})
            m_particles->AddColour(colour);
    }
    m_layer->AddChild(m_particles.Get());
}

BubblePopActor::~BubblePopActor()
{
    m_layer->RemoveChild(m_particles.Get());
    // The animation is on the layer from Start until an inactive Update drops it, so both
    // conditions are needed to avoid removing a node that is not there.
    if (m_started && m_animation)
        m_layer->RemoveChild(m_animation.Get());
}

void BubblePopActor::Start()
{
    if (m_started)
        return;
    m_layer->AddChild(m_animation.Get());
    m_started = true;
}

void BubblePopActor::Update(uint32_t _dtMs)
{
    if (!m_active) {
        if (m_started && m_animation) {
            m_layer->RemoveChild(m_animation.Get());
            // Clearing the pointer makes later updates and the destructor skip the removal, and
            // SetPosition and SetRotation test for it.
            m_animation = nullptr;
        }
        return;
    }
    const Engine::ParticleEffectSet::Point16 at = ToParticlePoint(m_position);
    m_particles->m_sourcePosition = at;
    m_particles->m_emitterPosition = at;
    // An empty set alone is not proof of the end, as it may not have produced a particle yet; the
    // emission time must have run out too.
    if (m_particles->GetCount() == 0 && m_emitTime == 0) {
        m_particlesDone = true;
        m_active = !m_animationDone;
    }
    // Comparing first keeps the unsigned time from wrapping. With 16 ms steps, 100 falls to 4
    // after six updates, and the seventh sets it to 0 and stops the emission. The test above has
    // already run by then, so the particles can be found done at the next update at the earliest.
    if (m_emitTime < _dtMs) {
        m_emitTime = 0;
        m_particles->m_emitting = false;
        m_particles->m_emitTimeLeft = -1;
    } else {
        m_emitTime -= _dtMs;
    }
}

void BubblePopActor::SetPosition(const Vec2& _position)
{
    m_position = _position;
    if (m_animation)
        m_animation->SetPosition(_position);
    // The particles are moved here as well, so they need not wait for the next Update to follow.
    const Engine::ParticleEffectSet::Point16 at = ToParticlePoint(_position);
    m_particles->m_sourcePosition = at;
    m_particles->m_emitterPosition = at;
}

void BubblePopActor::SetRotation(float _angle)
{
    if (m_animation)
        m_animation->SetRotation(GameHelper::RotationFromAngle(_angle));
}

void BubblePopActor::OnAnimationFinished(Engine::FlashPlayerNode* /*_node*/)
{
    m_animationDone = true;
    // Mirrors the test in Update: each side looks at the other's flag, so the parts may finish in
    // either order.
    m_active = !m_particlesDone;
    // The node is still reporting its end here, so it is just hidden; Update detaches and releases
    // it later.
    if (m_started)
        m_animation->SetVisible(false);
}

} // namespace Kelvane::Fizzgrove
