#pragma once
#include "engine/Core/Vector.h"

#include <cstdint>

namespace Kelvane::Engine {
class Node;
class ValueF32;
}

namespace Kelvane::Fizzgrove {

class TextLabel;

// The in-level fill meter: a count that turns dud and pulses at 10 or less, a
// fill that grows upwards from a fixed bottom, and a pulse of its marker each
// time the fill passes 25, 50 or 75 per cent. The nodes belong to the HUD.
class FillMeter {
public:
    struct Parts {
        Engine::ValueF32* fillValue;
        Engine::Node* fill;
        Engine::Node* base;
        Engine::Node* marker;
        TextLabel* count;
        float fullFillAmount;
        float fillWidth;
        float fullHeight;
        Engine::Vec2 basePosition;
    };

    explicit FillMeter(const Parts& _parts) : m_parts(_parts) {}

    void SetCount(int32_t _count);
    void SetFill(float _percent);
    // The count rises from 0 to the target over five seconds.
    void CountTo(uint32_t _target);
    void Suppress() { m_suppress = true; }
    void Update(uint32_t _frameTime);

    int32_t GetShownCount() const { return m_shownCount; }
    bool IsMarkerPulsing() const { return m_markerPulse; }
    bool HasMilestone(int _percent) const;

private:
    void ApplyFill(float _percent);
    void StartMarkerPulse();

    Parts m_parts;
    uint32_t m_countTarget = 0;
    int32_t m_shownCount = -1;
    uint32_t m_timer = 0;
    uint32_t m_markerTimer = 0;
    bool m_counting = false;
    bool m_suppress = false;
    bool m_labelPulse = false;
    bool m_milestone25 = false;
    bool m_milestone50 = false;
    bool m_milestone75 = false;
    bool m_markerPulse = false;
};

} // namespace Kelvane::Fizzgrove
