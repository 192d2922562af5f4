#include "source/sales/AngerMeterModel.h"

#include "source/sales/IAngerMeterDelegate.h"

#include <cmath>
#include <numbers>

namespace Kelvane::Fizzgrove {

namespace {

constexpr int32_t kPulseAboveSteps = 4;
constexpr float kPulseLow = 1.05f;
constexpr float kPulseRange = 0.1f;

} // namespace

void AngerMeterModel::SetTarget(float _value)
{
    m_value.target = _value;
    m_value.finished = m_value.current == _value;
}

void AngerMeterModel::Reset()
{
    m_value.target = 0.0f;
    m_value.finished = m_value.current == 0.0f;
    m_steps = 0;
}

void AngerMeterModel::Update(uint32_t _dtMs)
{
    m_value.Update(float(_dtMs));
    if (IsCharged() && m_delegate != nullptr)
        m_delegate->OnMeterFull(m_value.current, kMaximum);

    // 1.05 -> 1.15 -> 1.05 over each 500 ms while charged past four steps.
    if (m_steps > kPulseAboveSteps) {
        m_pulseMs = (m_pulseMs + _dtMs) % kPulseMs;
        const float wave = std::sin(float(m_pulseMs) / float(kPulseMs) * std::numbers::pi_v<float>);
        m_pulseScale = kPulseLow + kPulseRange * wave;
    } else {
        m_pulseMs = 0;
        m_pulseScale = 1.0f;
    }

    // A meter resting below half hints at itself, unless it was just reset from half or more.
    if (m_steps * 2 < m_maxSteps && m_value.finished) {
        m_restingMs += _dtMs;
    } else {
        m_restingMs = 0;
    }
    m_hint = m_forceHint || (m_restingMs >= kHintAfterMs && !m_wasAtLeastHalf);
}

} // namespace Kelvane::Fizzgrove
