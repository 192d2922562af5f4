/*
 * Moves and turns the bubble's graphic and runs two timed effects, the bomb pulse and the delayed
 * change of parent. StartBombPulse and ReparentAfter only set up state; UpdateEffects must then be
 * called with the elapsed milliseconds for either to advance. The trail is a separate particle
 * effect that follows through its emitter position and is left to finish by itself when the view
 * goes.
 */
#include "source/game/actors/FallingBubbleView.h"

#include "engine/Particles/ParticleEffectSet.h"
#include "source/game/base/GameHelper.h"
#include "source/game/base/BubbleGraphicsNode.h"
#include "source/game/actors/PulseTint.h"
#include "source/game/effects/ParticleEffectLibrary.h"

#include <cmath>

namespace Kelvane::Fizzgrove {

namespace {

using Engine::Vec2;

// The plain base art that replaces a peeplet's skeletal art.
constexpr uint32_t kPlainBaseTexture = 0x24D991AC;
constexpr uint32_t kSparkTexture = 0xDFF7EBD9;
const Vec2 kSparkOffset(20.0f, -25.0f);
constexpr Engine::Colour kRest{uint8_t(255), uint8_t(255), uint8_t(255), uint8_t(255)};
constexpr Engine::Colour kDud{uint8_t(255), uint8_t(0), uint8_t(0), uint8_t(255)};
constexpr float kPulseScale = 1.1f;
// The bomb's countdown: pulses and their length per stage.
struct PulseStage {
    int32_t count;
    uint32_t ms;
};
constexpr PulseStage kBombStages[3] = {{1, 500}, {1, 250}, {3, 100}};

bool IsPeeplet(int32_t _kind)
{
    return _kind >= 16 && _kind <= 18;
}

void StopForever(Engine::ParticleEffectSet* _set)
{
    _set->m_emitting = false;
    _set->m_emitTimeLeft = -1;
}

} // namespace

FallingBubbleView::FallingBubbleView(Engine::Node* _parent, const BubbleType& _type, bool _append,
                                     Engine::ParticleEffectSet* _trail, int32_t _variant, float _x, float _y,
                                     float _extra)
    : BubbleActor(_parent, _type, Vec2(_x, _y), _append, true, _variant, _extra), m_trail(_trail)
{
}

FallingBubbleView::~FallingBubbleView()
{
    m_pulseTint.reset();
    if (m_trail != nullptr) {
        StopForever(m_trail.Get());
        m_trail->m_removeWhenFinished = true;
    }
}

void FallingBubbleView::SetPosition(const Vec2& _position)
{
    BubbleActor::SetPosition(_position);
    // The emitter sits on whole pixels, rounded down: x = 10.7 gives 10 and x = -0.3 gives -1.
    if (m_trail != nullptr)
        m_trail->m_emitterPosition = ToParticlePoint(Vec2(std::floor(_position.x), std::floor(_position.y)));
}

void FallingBubbleView::SetRotation(float _angle)
{
    m_graphic->SetRotation(GameHelper::RotationFromAngle(_angle));
    m_graphic->SetShineRotation(-_angle);
}

void FallingBubbleView::OnDelayExpired()
{
    if (IsPeeplet(m_type.kind))
        m_graphic->SetBaseTexture(kPlainBaseTexture);
    if (m_trail != nullptr)
        StopForever(m_trail.Get());
}

void FallingBubbleView::StartBombPulse()
{
    // On a restart the old spark has to leave the graphic first, or two would hang on it.
    if (m_bombSpark != nullptr)
        m_graphic->RemoveChild(m_bombSpark.Get());
    m_pulseTint = std::make_unique<PulseTint>(m_graphic.Get());
    m_bombSpark = CreatePopEffect(ParticleEffectLibrary::GetInstance(), kSparkOffset, kSparkTexture, 1.0f);
    m_bombSpark->m_emitting = true;
    m_bombSpark->m_emitTimeLeft = -1;
    m_graphic->AddChild(m_bombSpark.Get());
    // No pulse starts here: UpdateEffects starts stage 0 once it finds the new tint inactive.
    m_pulseStage = 0;
    m_pulseDone = false;
    m_pulsing = true;
}

void FallingBubbleView::ReparentAfter(Engine::Node* _node, float _delayMs)
{
    // A null node changes nothing, so a move already pending still happens; any other node
    // replaces it. The node is held as a plain pointer and must live until the move.
    if (_node == nullptr)
        return;
    m_targetParent = _node;
    m_reparentDelayMs = _delayMs;
    m_reparentPending = true;
}

void FallingBubbleView::UpdateEffects(float _dtMs)
{
    if (m_pulsing) {
        m_pulseTint->Update(uint32_t(_dtMs));
        // Each time the tint runs out the next stage starts: one pulse of 500 ms, one of 250,
        // three of 100, about 1050 ms in all. The first idle update after the third stage sets
        // m_pulseDone; m_pulsing stays true, so IsPulseDone is what tells the end.
        if (!m_pulseTint->IsActive()) {
            if (m_pulseStage < 3) {
                const PulseStage& stage = kBombStages[m_pulseStage];
                m_pulseTint->Start(stage.count, stage.ms, kRest, kDud, false, 1.0f, kPulseScale);
            } else if (m_pulseStage == 3) {
                m_pulseDone = true;
            }
            ++m_pulseStage;
        }
    }
    if (m_reparentPending) {
        m_reparentDelayMs -= _dtMs;
        // A delay of 100 ms with 16 ms frames runs out on the seventh update, at -12.
        if (m_reparentDelayMs <= 0.0f) {
            if (m_graphic->GetParent() != m_targetParent) {
                // m_graphic holds a reference, so the node survives the moment between parents.
                if (m_graphic->GetParent() != nullptr)
                    m_graphic->RemoveFromParent();
                m_targetParent->AddChild(m_graphic.Get());
                m_parent = m_targetParent;
            }
            m_reparentPending = false;
            m_reparentDelayMs = 0.0f;
        }
    }
}

} // namespace Kelvane::Fizzgrove
