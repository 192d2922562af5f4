/*
 * Animates one score number as a small state machine driven by Update. A single timer counts down
 * the current phase and is reloaded on each change, while the phase's progress sets scale, alpha
 * and vertical offset. The node is attached to the parent at construction but stays hidden until
 * the delay ends.
 */
#include "source/game/hud/ScoreAnimation.h"

#include "engine/Scenegraph/Node.h"

#include <algorithm>

namespace Kelvane::Fizzgrove {

namespace {

constexpr float kRiseStartScale = 0.2f;
constexpr float kHoldScale = 1.0f;
constexpr float kFadeEndScale = 0.2f;

} // namespace

ScoreAnimation::ScoreAnimation(int32_t _value, const Engine::Vec2& _position, float _delayMs, Engine::Node* _parent,
                               float _riseDistance, float _fadeDistance)
    : m_label(new Engine::Node())
    , m_parent(_parent)
    , m_position(_position)
    , m_riseDistance(_riseDistance)
    , m_fadeDistance(_fadeDistance)
    , m_timer(_delayMs)
    , m_value(_value)
{
    m_label->SetName("score_animation");
    m_label->SetVisible(false);
    m_parent->AddChild(m_label.Get());
    Place();
}

ScoreAnimation::~ScoreAnimation()
{
    // The parent is a plain pointer and must still exist here. The test skips a label that has
    // since been moved elsewhere.
    if (m_label->GetParent() == m_parent)
        m_parent->RemoveChild(m_label.Get());
}

void ScoreAnimation::SetValue(int32_t _value)
{
    m_value = _value;
    if (m_phase == ePhase_Hold)
        m_timer = kHoldMs;
}

void ScoreAnimation::Update(float _dtMs)
{
    // Time beyond a phase's end is dropped, so one call advances at most one phase, however long
    // the step.
    m_timer = std::max(m_timer - _dtMs, 0.0f);
    switch (m_phase) {
    case ePhase_Delay:
        if (m_timer <= 0.0f) {
            m_phase = ePhase_Rise;
            m_timer = kRiseMs;
            m_label->SetVisible(true);
        }
        break;
    case ePhase_Rise: {
        // With 100 ms left of 250, d is 0.6: scale 0.68, alpha 0.6 and 40% of the rise distance
        // still to go.
        const float d = 1.0f - m_timer / kRiseMs;
        m_label->SetScale(kRiseStartScale + d * (kHoldScale - kRiseStartScale));
        m_label->SetAlpha(d);
        m_yOffset = (1.0f - d) * m_riseDistance;
        if (m_timer <= 0.0f) {
            m_phase = ePhase_Hold;
            m_timer = kHoldMs;
        }
        break;
    }
    case ePhase_Hold:
        if (m_timer <= 0.0f) {
            m_phase = ePhase_Fade;
            m_timer = kFadeMs;
            // The phase has already changed, so a listener that sets a new value does not restart
            // the hold.
            m_holdFinished.Emit(this);
        }
        break;
    case ePhase_Fade: {
        const float d = 1.0f - m_timer / kFadeMs;
        m_label->SetScale(kHoldScale + d * (kFadeEndScale - kHoldScale));
        m_label->SetAlpha(1.0f - d);
        m_yOffset = d * m_fadeDistance;
        if (m_timer <= 0.0f)
            m_phase = ePhase_Done;
        break;
    }
    case ePhase_Done:
        break;
    }
    Place();
}

void ScoreAnimation::Place()
{
    m_label->SetPosition(Engine::Vec2(m_position.x, m_position.y + m_yOffset));
}

} // namespace Kelvane::Fizzgrove
