/*
 * Shows bubbles that are off the board by keeping one graphics node under a parent node for each
 * of them. The base class moves its own position and the node together, the cannon ball adds a
 * trail that follows it, and the animator runs a timed flight with scaling and an optional burst.
 * Parent and effects layer are plain pointers, and the destructor uses the parent, so the parent
 * must outlive the actor.
 */
#include "source/game/actors/BubbleActor.h"

#include "engine/Particles/ParticleEffectSet.h"
#include "source/game/base/GameHelper.h"
#include "source/game/base/BubbleGraphicsNode.h"
#include "source/game/actors/BubblePopActor.h"
#include "source/game/effects/ParticleEffectLibrary.h"
#include "source/game/effects/ShotTrail.h"

namespace Kelvane::Fizzgrove {

using Engine::Vec2;

BubbleActor::BubbleActor(Engine::Node* _parent, const BubbleType& _type, const Vec2& _position, bool _append,
                         bool _loose, int32_t _variant, float _extra)
    : BubbleBase(_type, _position.x, _position.y)
    , m_graphic(new BubbleGraphicsNode(true))
    , m_parent(_parent)
    , m_extra(_extra)
{
    m_graphic->SetLoose(_loose);
    m_graphic->SetVariant(_variant);
    m_graphic->Layout();
    m_graphic->RebuildGraphics(_type, 1.0f, 1.0f);
    m_graphic->SetPosition(_position);
    if (_append)
        m_parent->AddChild(m_graphic.Get());
    else
        m_parent->AddChildFirst(m_graphic.Get());
}

BubbleActor::~BubbleActor()
{
    // The parent may have dropped the node already, so it is looked up by id before it is removed.
    if (m_parent->FindChildById(m_graphic->GetId()) != nullptr)
        m_parent->RemoveChild(m_graphic.Get());
}

void BubbleActor::SetBubble(const BubbleType& _type)
{
    SetType(_type);
    m_graphic->RebuildGraphics(_type, 1.0f, 1.0f);
}

void BubbleActor::SetPosition(const Vec2& _position)
{
    BubbleBase::SetPosition(_position.x, _position.y);
    m_graphic->SetPosition(_position);
}

void BubbleActor::Hide()
{
    m_finished = true;
    m_graphic->SetVisible(false);
}

// m_launched keeps the type given here even if SetBubble later changes the bubble.
CannonBallActor::CannonBallActor(Engine::Node* _parent, const BubbleType& _type, float _x, float _y, float _extra)
    : BubbleActor(_parent, _type, Vec2(_x, _y), false, false, 0, _extra), m_launched(_type)
{
}

// Defined here because ShotTrail is only declared in the header, and deleting it needs the full
// type.
CannonBallActor::~CannonBallActor() = default;

void CannonBallActor::SetTrail(ShotTrail* _trail)
{
    m_trail.reset(_trail);
}

void CannonBallActor::SetPosition(const Vec2& _position)
{
    BubbleActor::SetPosition(_position);
    if (m_trail)
        m_trail->SetPosition(_position);
}

void CannonBallActor::Update(float /*_dtMs*/)
{
    // Does not look at m_finished, so the trail can go on fading after Hide.
    if (m_trail)
        m_trail->Update();
}

BubbleAnimator::BubbleAnimator(IBubbleAnimatorCB* _callback, Engine::Node* _parent, Engine::Node* _effectsLayer,
                               const BubbleType& _type, const Vec2& _start, const Vec2& _end, bool _popByKind,
                               float _startScale, float _endScale, float _delay, float _duration, bool _followPath,
                               bool _plainPop, Engine::ParticleEffectSet* _trail)
    : BubbleActor(_parent, _type, _start, true, false, 0, 0.0f)
    , m_trail(_trail)
    , m_effectsLayer(_effectsLayer)
    , m_callback(_callback)
    , m_startScale(_startScale)
    , m_endScale(_endScale)
    , m_delay(_delay)
    , m_duration(_duration)
    , m_currentScale(_startScale)
    , m_followPath(_followPath)
    , m_start(_start)
    , m_end(_end)
{
    // The kind's own pop wins if both flags are set. With neither there is no burst, and the
    // callback is told by the destructor.
    if (_popByKind)
        m_pop = std::make_unique<BubblePopActor>(_type, m_effectsLayer, GetPopAnimation(_type.kind), _start.x, _start.y);
    else if (_plainPop)
        m_pop = std::make_unique<BubblePopActor>(_type, m_effectsLayer, kPlainPopAnimation, _start.x, _start.y);
    if (m_trail) {
        // Both points are set before the trail joins the layer, so it does not start out from a
        // stale place.
        m_trail->m_sourcePosition = m_trail->m_emitterPosition = ToParticlePoint(_start);
        m_effectsLayer->AddChild(m_trail.Get());
    }
    // 0 of 0: every strength test of the art fails.
    m_graphic->RebuildGraphics(_type, 0.0f, 0.0f);
}

BubbleAnimator::~BubbleAnimator()
{
    m_pop.reset();
    // m_reported keeps this to one call per animator. The tag pointer is into this object, so it
    // must not be kept after the call.
    if (m_callback != nullptr && !m_reported)
        m_callback->OnBubbleAnimatorBurst(&m_tag, m_type);
}

uint32_t BubbleAnimator::GetPopAnimation(int32_t _kind)
{
    switch (_kind) {
    case 5: case 12: return 0xFAD67BE2;
    case 13: return 0xFF256664;
    case 33: return 0xD6D40E71;
    case 38: return 0x0EB4D8B4;
    case 45: return 0xEE454DD6;
    case 49: return 0x0DD75D0F;
    case 57: return 0xB0B72EC6;
    default: return 0x7EB9E393;
    }
}

void BubbleAnimator::SetPosition(const Vec2& _position)
{
    BubbleActor::SetPosition(_position);
    if (m_pop)
        m_pop->SetPosition(_position);
}

void BubbleAnimator::SetRotation(float _angle)
{
    if (m_pop)
        m_pop->SetRotation(_angle);
    m_graphic->SetRotation(GameHelper::RotationFromAngle(_angle));
    // The opposite angle cancels the turn of the node.
    m_graphic->SetShineRotation(-_angle);
}

void BubbleAnimator::Update(float _dtMs)
{
    m_elapsed += _dtMs * 0.001f;
    if (m_finished || !(m_elapsed > m_delay))
        return;
    if (m_trail) {
        m_trail->m_emitting = true;
        m_trail->m_emitTimeLeft = -1;
    }
    // The burst comes as soon as the delay is over, not at the end of the flight. The hidden
    // graphic still runs through the rest of the duration.
    if (m_pop && !m_reported) {
        m_reported = true;
        m_graphic->SetVisible(false);
        m_pop->Start();
        if (m_callback != nullptr)
            m_callback->OnBubbleAnimatorBurst(&m_tag, m_type);
    }
    if (m_pop)
        m_pop->Update(uint32_t(_dtMs));
    Vec2 at;
    // A duration of 0 always lands here once the delay is over, so the division below never sees
    // it. The bubble is put at m_end even if it does not follow the path.
    if (m_elapsed > m_delay + m_duration) {
        m_finished = !m_pop || !m_pop->IsActive();
        if (m_trail) {
            m_trail->m_emitting = false;
            m_trail->m_removeWhenFinished = true;
            // This branch repeats while the pop is still active; without the reset, the next
            // Update would turn the emission on again.
            m_trail = nullptr;
        }
        m_currentScale = m_endScale;
        at = m_end;
    } else {
        const float t = (m_elapsed - m_delay) / m_duration;
        m_currentScale = m_startScale + t * (m_endScale - m_startScale);
        if (!m_followPath) {
            m_graphic->SetScale(Engine::Vec3(m_currentScale, m_currentScale, 1.0f));
            return;
        }
        // Eases in with a small step back and stops short of the end: over a distance of 200 the
        // offset is about -9 at first, 35 halfway and 191 at t = 1. The last stretch is a jump to
        // m_end.
        const float u = (1.0526316f * t - 0.05f) * (1.0526316f * t - 0.05f) - 0.05f;
        at = m_start + Vec2(float(int32_t(u * (m_end.x - m_start.x))), float(int32_t(u * (m_end.y - m_start.y))));
    }
    m_graphic->SetScale(Engine::Vec3(m_currentScale, m_currentScale, 1.0f));
    // Moves only the graphic. The pop and the stored position stay where SetPosition or the
    // constructor put them.
    m_graphic->SetPosition(at);
    if (m_trail)
        m_trail->m_emitterPosition = ToParticlePoint(at);
}

} // namespace Kelvane::Fizzgrove
