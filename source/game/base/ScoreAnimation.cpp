/*
 * Runs a score number through delay, rise, hold and fade, and copies the result to a text label.
 * Update first lets Step advance the phase clock and set the base scale, alpha and vertical
 * offset, then adds the pulse and the cell position on top. The pulse has its own clock, so it can
 * run across a phase change. The label stays hidden until the rise has begun.
 */
#include "source/game/base/ScoreAnimation.h"

#include "source/game/base/BoardGeometry.h"
#include "source/gui/TextLabel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Kelvane::Fizzgrove {

namespace {

constexpr float kPulsePeak = 1.5f;
constexpr float kPulseMs = 300.0f;
constexpr float kIconDelayMs = 400.0f;

} // namespace

ScoreAnimation::ScoreAnimation(int32_t _value, const Engine::Vec2& _position, float _delayMs, Engine::Node* _parent,
                               const BoardGeometry* _grid, Cell _cell, float _riseDistance, float _fadeDistance,
                               bool _followCell)
    : m_parent(_parent)
    , m_label(new TextLabel("score_animation", "0", kFont, TextLabel::kCentre))
    , m_grid(_grid)
    , m_riseDistance(_riseDistance)
    , m_fadeDistance(_fadeDistance)
    , m_value(_value)
    , m_timer(_delayMs)
    , m_followCell(_followCell && _grid != nullptr)
    , m_cell(_cell)
    , m_position(_position)
{
    // A pop-up placed off its cell (above it, say) keeps that offset as it follows.
    if (m_followCell)
        m_cellOffset = _position - m_grid->GridToWorld(m_cell, true);
    m_label->SetVisible(false);
    m_parent->AddChild(m_label.Get());
}

ScoreAnimation::~ScoreAnimation()
{
    // The parent has held the label since the constructor, so dropping the member alone would
    // leave the number in the scene.
    m_label->RemoveFromParent();
}

void ScoreAnimation::SetScales(float _riseStart, float _hold, float _fadeEnd)
{
    m_riseStartScale = _riseStart;
    m_holdScale = _hold;
    m_fadeEndScale = _fadeEnd;
}

void ScoreAnimation::SetDurations(float _riseMs, float _holdMs, float _fadeMs)
{
    // The timer takes a duration on entering its phase, while progress divides by the current
    // value, so set these before the phase starts. Rise and fade times must be above zero.
    m_riseMs = _riseMs;
    m_holdMs = _holdMs;
    m_fadeMs = _fadeMs;
}

void ScoreAnimation::AttachIcon(Engine::Node* _icon)
{
    m_icon = Engine::SharedPtr<Engine::Node>(_icon);
    m_iconDelay = kIconDelayMs;
}

void ScoreAnimation::SetValue(int32_t _value)
{
    m_value = _value;
    if (m_phase != ePhase_Hold)
        return;
    // Outside the hold just the number changes: a fading pop-up goes on fading. A pulse already
    // running is left to finish rather than started again.
    m_timer = m_holdMs;
    if (!m_pulsing)
        StartPulse();
}

void ScoreAnimation::ShiftCellRow(int32_t _delta)
{
    m_cell.y = short(m_cell.y + _delta);
}

void ScoreAnimation::StartPulse()
{
    m_pulsing = true;
    m_pulsePeak = kPulsePeak;
    m_pulseMs = kPulseMs;
    m_pulseElapsed = 0.0f;
}

void ScoreAnimation::Update(float _dtMs)
{
    if (!m_done)
        Step(_dtMs);
    // The flag is set by the first rise step, so nothing is drawn during the delay, nor in the
    // update that ends it.
    if (!m_started)
        return;
    if (m_pulsing) {
        m_pulseElapsed = std::min(m_pulseMs, m_pulseElapsed + _dtMs);
        const float f = m_pulseElapsed / m_pulseMs;
        if (f < 1.0f) {
            const float radians = (f * 360.0f - 90.0f) * std::numbers::pi_v<float> / 180.0f;
            // One sine turn starting at -90 degrees gives a smooth swell and return: with a peak
            // of 1.5, f = 0 gives 1.0, f = 0.25 gives 1.25, f = 0.5 gives 1.5, and f near 1 is
            // back at 1.0.
            m_pulseScale = (m_pulsePeak - 1.0f) * (std::sin(radians) + 1.0f) / 2.0f + 1.0f;
        } else {
            m_pulseScale = 1.0f;
            m_pulsing = false;
        }
    }
    if (m_followCell)
        m_position = m_grid->GridToWorld(m_cell, true) + m_cellOffset;
    if (m_shownValue != m_value) {
        m_shownValue = m_value;
        m_label->SetText(Engine::String::FromInt(m_value), false);
    }
    m_label->SetPosition(Engine::Vec2(m_position.x, m_position.y + m_yOffset));
    m_label->SetScale(m_scale * m_pulseScale);
    m_label->SetAlpha(m_alpha);
    m_label->SetVisible(true);
}

void ScoreAnimation::Step(float _dtMs)
{
    // Having no parent marks the icon as still waiting, so it must be attached without one; once
    // it hangs under the label, this block is skipped.
    if (m_icon && m_icon->GetParent() == nullptr) {
        m_iconDelay -= _dtMs;
        if (m_iconDelay <= 0.0f) {
            m_icon->SetPosition(Engine::Vec2(float(m_icon->GetWidth()), -float(m_icon->GetHeight()) / 3.0f));
            m_icon->SetVisible(true);
            m_label->AddChildFirst(m_icon.Get());
        }
    }
    // Time left over at the end of a phase is dropped, and a step changes phase at most once.
    m_timer = std::max(m_timer - _dtMs, 0.0f);
    switch (m_phase) {
    case ePhase_Delay:
        if (m_timer <= 0.0f) {
            m_phase = ePhase_Rise;
            m_timer = m_riseMs;
        }
        break;
    case ePhase_Rise: {
        m_started = true;
        const float d = 1.0f - m_timer / m_riseMs;
        m_scale = m_riseStartScale + d * (m_holdScale - m_riseStartScale);
        m_alpha = d;
        // The offset shrinks to zero, so the rise ends at the position itself. Halfway with the
        // default scales, d = 0.5 gives scale 0.6, alpha 0.5 and half the rise distance.
        m_yOffset = (1.0f - d) * m_riseDistance;
        if (m_timer <= 0.0f) {
            m_phase = ePhase_Hold;
            m_timer = m_holdMs;
            if (!m_pulsing)
                StartPulse();
        }
        break;
    }
    case ePhase_Hold:
        if (m_timer <= 0.0f) {
            m_phase = ePhase_Fade;
            m_timer = m_fadeMs;
            // The phase is already Fade here, so a listener calling SetValue does not restart the
            // hold. Listeners must not delete the pop-up, because Update still uses it afterwards.
            m_holdFinished.Emit(this);
        }
        break;
    case ePhase_Fade: {
        const float d = 1.0f - m_timer / m_fadeMs;
        m_scale = m_holdScale + d * (m_fadeEndScale - m_holdScale);
        m_alpha = 1.0f - d;
        m_yOffset = d * m_fadeDistance;
        if (m_timer <= 0.0f) {
            m_phase = ePhase_Done;
            m_done = true;
        }
        break;
    }
    default:
        break;
    }
}

} // namespace Kelvane::Fizzgrove
