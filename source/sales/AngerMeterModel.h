#pragma once
#include "engine/Scenegraph/CountUpValue.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

class IAngerMeterDelegate;

// The bird-power charge: a value from 0 to kMaximum moving 0.005 per ms
// towards its target, the steps that set the target, a pulse while more than
// four steps are charged and a hint after 3 s resting below half.
class AngerMeterModel {
public:
    static constexpr float kMaximum = 15.0f;
    static constexpr uint32_t kPulseMs = 500;
    static constexpr uint32_t kHintAfterMs = 3000;

    AngerMeterModel(int32_t _powerKind, int32_t _maxSteps) : m_powerKind(_powerKind), m_maxSteps(_maxSteps) {}
    virtual ~AngerMeterModel() = default;

    void Update(uint32_t _dtMs);
    bool IsCharged() const { return m_value.target >= kMaximum; }
    void SetTarget(float _value);
    // Value and steps back to 0.
    void Reset();

    int32_t m_powerKind;
    int32_t m_maxSteps;
    int32_t m_steps = 0;
    Engine::CountUpValue m_value;
    bool m_available = true;
    bool m_wasAtLeastHalf = false;
    bool m_forceHint = false;
    float m_pulseScale = 1.0f;
    bool m_hint = false;
    IAngerMeterDelegate* m_delegate = nullptr;

private:
    uint32_t m_pulseMs = 0;
    uint32_t m_restingMs = 0;
};

} // namespace Kelvane::Fizzgrove
