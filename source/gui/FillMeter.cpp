/*
 * Drives the nodes of a fill meter from a count and a percentage. SetCount and SetFill write text,
 * colour, size and position at once, while Update advances what takes time: the count-up, the
 * label's pulse and the marker's pulse. The count-up and the label's pulse share one timer, so the
 * pulse waits until the count-up has ended; the marker has a timer of its own.
 */
#include "source/gui/FillMeter.h"

#include "engine/Animation/ValueGenerator.h"
#include "engine/Core/Math.h"
#include "engine/Scenegraph/Node.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "source/gui/TextLabel.h"

#include <cmath>
#include <string>

namespace Kelvane::Fizzgrove {

namespace {

constexpr float kMarkerHeight = 162.0f;
constexpr uint32_t kCountUpTime = 5000;
const Engine::Colour kDud(uint32_t(0xFF0000FF));

// 1 up to 1 + _amplitude and back over one second.
float Pulse(uint32_t _timer, float _amplitude)
{
    const float t = float(_timer) / 1000.0f;
    // Starting at -90 degrees puts the sine at its lowest, so the pulse begins and ends at scale
    // 1. With an amplitude of 0.8 it gives 1.4 at 250 ms, 1.8 at 500 ms and 1 again at 1000 ms.
    const float radians = (t * 360.0f - 90.0f) * Engine::Math::kPi / 180.0f;
    return (std::sin(radians) + 1.0f) * 0.5f * _amplitude + 1.0f;
}

float YOf(Engine::Node* _node)
{
    const Engine::NodeTransform* transform = _node->GetTransform();
    return transform ? transform->GetPosition().y : 0.0f;
}

} // namespace

bool FillMeter::HasMilestone(int _percent) const
{
    // Any percentage other than 25 or 50 reads the flag for 75.
    return _percent == 25 ? m_milestone25 : _percent == 50 ? m_milestone50 : m_milestone75;
}

void FillMeter::SetCount(int32_t _count)
{
    // A suppressed count is dropped without being remembered, so the same value is accepted once
    // Update has lifted the suppression.
    if (_count == m_shownCount || m_suppress)
        return;
    m_shownCount = _count;
    m_parts.count->SetText(std::to_string(_count).c_str(), true);
    if (_count > 10) {
        m_parts.count->SetColour(Engine::Colour::White());
        return;
    }
    m_parts.count->SetColour(kDud);
    m_labelPulse = true;
    // During a count-up the timer measures its progress, and a reset here would start it over.
    if (!m_counting)
        m_timer = 0;
}

void FillMeter::CountTo(uint32_t _target)
{
    m_countTarget = _target;
    m_counting = true;
    m_timer = 0;
}

void FillMeter::ApplyFill(float _percent)
{
    const float full = m_parts.fullFillAmount;
    m_parts.fillValue->m_from = full - _percent / 100.0f * full;
    const float height = _percent * m_parts.fullHeight / 100.0f;
    m_parts.fill->SetSize(Engine::Vec2(m_parts.fillWidth, height));
    const Engine::NodeTransform* transform = m_parts.fill->GetTransform();
    const float x = transform ? transform->GetPosition().x : 0.0f;
    // The fill is placed by its centre, so it moves up by half of what it grows. With a full
    // height of 80, 25 per cent is 20 high with its centre 30 below the base's, and 100 per cent
    // is centred on it; the bottom stays 40 below in both.
    m_parts.fill->SetPosition(Engine::Vec2(x, m_parts.fullHeight / 2.0f + YOf(m_parts.base) - height / 2.0f));
}

void FillMeter::StartMarkerPulse()
{
    m_markerPulse = true;
    m_markerTimer = 0;
}

void FillMeter::SetFill(float _percent)
{
    ApplyFill(_percent);
    m_parts.marker->SetPosition(m_parts.basePosition +
                                Engine::Vec2(-45.0f, 2.0f + kMarkerHeight * 0.5f - _percent / 100.0f * kMarkerHeight));
    // Milestones are not judged during a count-up; the next SetFill after it catches up.
    if (m_counting)
        return;
    // The flag keeps a fill that stays above the mark from pulsing again. A jump from 20 to 60
    // sets two flags but gives one pulse, as the second start only zeroes the timer again.
    if (_percent >= 25.0f && !m_milestone25) {
        m_milestone25 = true;
        StartMarkerPulse();
    } else if (_percent < 25.0f && m_milestone25) {
        m_milestone25 = false;
    }
    if (_percent >= 50.0f && !m_milestone50) {
        m_milestone50 = true;
        StartMarkerPulse();
    } else if (_percent < 50.0f && m_milestone25) {
        m_milestone50 = false;
    }
    if (_percent >= 75.0f && !m_milestone75) {
        m_milestone75 = true;
        StartMarkerPulse();
    } else if (_percent < 75.0f && m_milestone25) {
        m_milestone75 = false;
    }
}

void FillMeter::Update(uint32_t _frameTime)
{
    // Lifted before the count-up calls SetCount below, so suppression holds back only counts set
    // between two updates.
    m_suppress = false;
    if (m_counting) {
        m_timer += _frameTime;
        // The product needs 64 bits: a target of 1000000 at 5000 ms is already past 32. A target
        // of 40 shows 10 after 1250 ms.
        uint32_t value = uint32_t(uint64_t(m_countTarget) * m_timer / kCountUpTime);
        if (value >= m_countTarget) {
            m_counting = false;
            m_timer = 0;
            value = m_countTarget;
        }
        SetCount(int32_t(value));
    } else if (m_labelPulse) {
        m_timer += _frameTime;
        m_parts.count->SetScale(Pulse(m_timer, 0.8f));
        if (m_timer >= 1000)
            m_labelPulse = false;
    } else {
        // The last pulse step can land past 1000 ms, a little above scale 1; this brings the label
        // back to exactly 1.
        m_parts.count->SetScale(1.0f);
    }
    if (m_markerPulse) {
        m_markerTimer += _frameTime;
        m_parts.marker->SetScale(Pulse(m_markerTimer, 0.5f));
        if (m_markerTimer >= 1000)
            m_markerPulse = false;
    }
}

} // namespace Kelvane::Fizzgrove
