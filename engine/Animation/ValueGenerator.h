#pragma once
#include "engine/Core/String.h"
#include "engine/Core/Vector.h"
#include "engine/Scenegraph/Node.h"

#include <cstdint>

namespace Kelvane::Engine {

enum ValueMode : int32_t {
    kValueMidpoint = 0,
    kValueFrom = 1,
    kValueAccumulate = 2,
    kValueLinear = 3,
    kValueSine = 4,
    kValueCosine = 5,
    kValuePulse = 6,
    kValueRandom = 7,
    kValueRandomAverage = 8,
};

// 2: the node's update advances the value; 3: each read does. Others never advance.
enum AdvancePolicy : int32_t { kAdvancePerFrame = 2, kAdvancePerRead = 3 };

// A node that produces a changing value for a driver (or game code) to read.
// It changes nothing by itself; it advances in its subtree's update.
class ValueGenerator : public Node {
    KELVANE_CLASS(ValueGenerator, Node)

public:
    const String& GetName() const override { return m_valueName; }
    void SetValueName(const String& _name) { m_valueName = _name; }

private:
    String m_valueName;
};

// The animation settings shared by the float and vector values; plain public
// fields that callers write after construction. Times are milliseconds.
class ValueScalar : public ValueGenerator {
    KELVANE_CLASS(ValueScalar, ValueGenerator)

public:
    // Back to the start of the animation; the settings stay.
    virtual void Reset() = 0;
    // One accumulate step.
    virtual void Advance() = 0;
    bool Update() override;

    float m_phase = 0.0f;
    float m_rate = 0.01f;
    int32_t m_mode = kValueFrom;
    int32_t m_advancePolicy = kAdvancePerFrame;

protected:
    // Phase moves on by _step, wrapping once past 1.
    void StepPhase(float _step);
    // Uniform in [min, max) of the two bounds, from the C library generator.
    static float RandomBetween(float _a, float _b, bool _average);
    // The raised cosine of a pulse: from, up to to and back once a cycle.
    struct PulseState {
        float pauseTimer = 0.0f;
        float activeTimer = 0.0f;
        float pulsePhase = 0.0f;
        float activeDuration = 0.0f;
        float pauseDuration = 0.0f;
        bool pulseActive = false;
    };
    // The pulse step for frame time _dt: the cycle position in [0, 1) to shape
    // with, or a negative value while resting.
    float StepPulse(PulseState& _pulse, float _dt) const;
    void CopySettingsTo(ValueScalar& _copy) const;
    // One coordinate of a computed mode (random, or from the phase) between its bounds.
    float ModeValue(float _from, float _to) const;
    // A read of the float or vector value: accumulate and pulse give the current
    // value, the other modes what _compute makes; a per-read policy then moves on.
    template <typename T, typename Compute>
    T Read(T& _current, PulseState& _pulse, const T& _from, const T& _to, Compute _compute);
};

class ValueF32 : public ValueScalar {
    KELVANE_CLASS(ValueF32, ValueScalar)

public:
    ValueF32() = default;
    // The copy starts its pulse resting.
    Object* Clone() const override;
    void Reset() override;
    void Advance() override;
    // The value of the mode; reading may advance it (per-read policy, pulses).
    float GetValue();

    float m_current = 0.0f;
    PulseState m_pulse;
    float m_from = 0.0f;
    float m_to = 100.0f;
};

class ValueVec3 : public ValueScalar {
    KELVANE_CLASS(ValueVec3, ValueScalar)

public:
    ValueVec3() = default;
    Object* Clone() const override;
    void Reset() override;
    void Advance() override;
    // The first read starts current at from.
    Vec3 GetValue();

    bool m_seeded = false;
    Vec3 m_current{0.0f, 0.0f, 0.0f};
    PulseState m_pulse;
    Vec3 m_from{0.0f, 0.0f, 0.0f};
    Vec3 m_to{1.0f, 1.0f, 1.0f};
};

// Two ValueF32 children read as (a, b), or as a polar angle in degrees and a radius.
class ValueVec2 : public ValueGenerator {
    KELVANE_CLASS(ValueVec2, ValueGenerator)

public:
    Object* Clone() const override;
    // (0, 0) when the two children are not there.
    Vec2 GetValue();

    bool m_polar = false;
};

} // namespace Kelvane::Engine
