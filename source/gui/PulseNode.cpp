/*
 * Drives a node's scale as a triangle wave over elapsed milliseconds: Start stores the timing, and
 * Update moves the clock on and writes the scale. The target is written to again on retargeting
 * and on destruction, so it must still be alive then.
 */
#include "source/gui/PulseNode.h"

#include "engine/Core/Random.h"
#include "engine/Scenegraph/Node.h"

namespace Kelvane::Fizzgrove {

PulseNode::~PulseNode()
{
    if (m_target != nullptr)
        m_target->SetScale(m_fromScale);
}

void PulseNode::SetTarget(Engine::Node* _target)
{
    if (m_target != nullptr)
        m_target->SetScale(m_fromScale);
    m_target = _target;
}

void PulseNode::Start(int32_t _count, uint32_t _durationMs, bool _loop, bool _randomStart, float _fromScale,
                      float _toScale)
{
    m_active = true;
    m_loop = _loop;
    m_count = _count;
    m_duration = _durationMs;
    // The range includes the gap, so SetGap has to come before Start to count here.
    m_elapsed = _randomStart ? uint32_t(Engine::CosmeticRandomRange(0, int32_t(m_duration + m_gap))) : 0;
    m_pulseNumber = 1;
    m_fromScale = _fromScale;
    m_toScale = _toScale;
}

void PulseNode::Restart(bool _loop)
{
    // The qualified call runs this class's Start even if a subclass overrides it.
    PulseNode::Start(m_count, m_duration, _loop, false, m_fromScale, m_toScale);
}

void PulseNode::Update(uint32_t _dtMs)
{
    if (!m_active)
        return;
    m_elapsed += _dtMs;
    const uint32_t period = m_duration + m_gap;
    if (m_elapsed >= period) {
        m_elapsed -= period;
        ++m_pulseNumber;
    }
    // Numbers start at 1, so a count of 2 ends when pulse 3 begins.
    if (m_count >= m_pulseNumber || m_loop) {
        // For 1000 ms from 1 to 2, both 250 and 750 ms give 1.5.
        const float half = float(m_duration) * 0.5f;
        const float e = float(m_elapsed);
        if (m_elapsed >= m_duration || half <= 0.0f)
            m_scale = m_fromScale;
        else if (e < half)
            m_scale = m_fromScale + (m_toScale - m_fromScale) * (e / half);
        else
            m_scale = m_toScale + (m_fromScale - m_toScale) * ((e - half) / half);
    } else {
        m_active = false;
        m_scale = m_fromScale;
    }
    if (m_target != nullptr)
        m_target->SetScale(m_scale);
}

} // namespace Kelvane::Fizzgrove
