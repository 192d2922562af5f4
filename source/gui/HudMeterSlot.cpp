/*
 * Turns the amount left into an eased percentage used and passes it to the fill meter only while
 * it is still moving.
 */
#include "source/gui/HudMeterSlot.h"

#include "engine/Core/FrameClock.h"
#include "source/gui/FillMeter.h"

#include <algorithm>

namespace Kelvane::Fizzgrove {

namespace {
constexpr float kEaseSpeed = 5.0f;
constexpr float kFull = 100.0f;
} // namespace

bool MeterValueTracker::SetRemaining(uint32_t _remaining, float _frameDeltaMs)
{
    float percent = 0.0f;
    // The test also keeps the unsigned subtraction from wrapping. With 30 left of 40 the result is
    // 25.
    if (m_total != 0 && _remaining <= m_total)
        percent = std::min(float(m_total - _remaining) / float(m_total) * kFull, kFull);
    if (percent != m_eased.target) {
        m_eased.target = percent;
        m_eased.finished = false;
    }
    m_eased.Update(_frameDeltaMs * kEaseSpeed);
    // Compared before m_shown takes the new step, so the step that lands on the target is still
    // reported.
    const bool changed = m_shown != percent;
    m_shown = m_eased.current;
    return changed;
}

void HudMeterSlot::Update(uint32_t _frameTime)
{
    m_meter->Update(_frameTime);
}

void HudMeterSlot::SetValue(uint32_t _remaining)
{
    if (m_tracker.SetRemaining(_remaining, Engine::GetFrameDelta()))
        m_meter->SetFill(m_tracker.GetShownPercent());
}

} // namespace Kelvane::Fizzgrove
