#pragma once
#include "engine/Scenegraph/CountUpValue.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

class FillMeter;

// A remaining amount out of a fixed total, as the percentage used, eased towards each
// new amount a step per call.
class MeterValueTracker {
public:
    explicit MeterValueTracker(uint32_t _total) : m_total(_total) {}

    // (total - remaining) / total as a percentage, 0 when more remains than the total (or
    // the total is 0), at most 100; eased by five times _frameDeltaMs. True when the shown
    // percentage changed.
    bool SetRemaining(uint32_t _remaining, float _frameDeltaMs);
    float GetShownPercent() const { return m_shown; }
    float GetTargetPercent() const { return m_eased.target; }

private:
    uint32_t m_total;
    Engine::CountUpValue m_eased;
    float m_shown = 0.0f;
};

// The in-level HUD's meter: a value tracker feeding a fill meter the HUD owns.
class HudMeterSlot {
public:
    HudMeterSlot(uint32_t _total, FillMeter& _meter) : m_tracker(_total), m_meter(&_meter) {}

    // The meter's own pulses.
    void Update(uint32_t _frameTime);
    // The amount left: the meter shows the tracker's eased percentage when it moved.
    void SetValue(uint32_t _remaining);
    // Nothing to reset: the tracker follows the amounts it is given.
    void Reset() {}
    const MeterValueTracker& GetTracker() const { return m_tracker; }

private:
    MeterValueTracker m_tracker;
    FillMeter* m_meter;
};

} // namespace Kelvane::Fizzgrove
