/*
 * Produces numbers and vectors that change over time, by mode. Update moves a per-frame value on,
 * and GetValue goes through the shared Read, which either returns the stored current value or
 * computes one from the phase or a random draw. Read also does the advancing for the per-read
 * policy and for pulses, so how often a value is read can affect what it gives. The float and
 * vector classes supply the range and the accumulate step, while the timing logic is shared.
 */
#include "engine/Animation/ValueGenerator.h"

#include "engine/Core/FrameClock.h"
#include "engine/Core/Math.h"
#include "engine/Core/Random.h"

#include <cmath>

namespace Kelvane::Engine {

namespace {

constexpr float kTwoPi = 6.2831855f;

float Mode(int32_t _mode, float _phase, float _from, float _to)
{
    switch (_mode) {
    case kValueMidpoint:
        return (_from + _to) * 0.5f;
    case kValueFrom:
        return _from;
    case kValueLinear:
        return _from + _phase * (_to - _from);
    // Sine starts at the midpoint, reaches _to at phase 0.25 and _from at 0.75; cosine starts at
    // _to and reaches _from at 0.5.
    case kValueSine:
        return _from + (std::sin(kTwoPi * _phase) + 1.0f) * 0.5f * (_to - _from);
    case kValueCosine:
        return _from + (std::cos(kTwoPi * _phase) + 1.0f) * 0.5f * (_to - _from);
    default:
        return 0.0f;
    }
}

// The float and vector values hold the same range and pulse fields.
template <typename V>
void CopyRange(const V& _source, V& _copy)
{
    _copy.m_current = _source.m_current;
    _copy.m_pulse = _source.m_pulse;
    // The timers and pulse phase are copied as they are; only the active flag is cleared.
    _copy.m_pulse.pulseActive = false;
    _copy.m_from = _source.m_from;
    _copy.m_to = _source.m_to;
}

// Durations stay; timers and phase start over.
template <typename V>
void ResetRange(V& _value)
{
    _value.m_phase = 0.0f;
    _value.m_current = _value.m_from;
    _value.m_pulse.pauseTimer = _value.m_pulse.activeTimer = _value.m_pulse.pulsePhase = 0.0f;
    _value.m_pulse.pulseActive = false;
}

} // namespace

// ---- ValueScalar

bool ValueScalar::Update()
{
    if (m_advancePolicy == kAdvancePerFrame) {
        // The accumulate step adds the plain rate per update, while the phase step is scaled by
        // the frame time.
        if (m_mode == kValueAccumulate)
            Advance();
        else
            StepPhase(GetFrameDelta() * m_rate);
    }
    return true;
}

void ValueScalar::StepPhase(float _step)
{
    m_phase += _step;
    if (m_phase > 1.0f)
        m_phase -= 1.0f;
}

float ValueScalar::RandomBetween(float _a, float _b, bool _average)
{
    float u = float(CosmeticRandomRange(0, 1024)) / 1024.0f;
    // Averaging two draws makes results near the middle likelier than those near the bounds.
    if (_average)
        u = (u + float(CosmeticRandomRange(0, 1024)) / 1024.0f) / 2.0f;
    return _a < _b ? _a + (_b - _a) * u : _b + (_a - _b) * u;
}

// Returns a weight from 0 to 1 for blending between the bounds, and 0 while resting. The phase
// also moves during the rest, but is set anew when a pulse starts.
float ValueScalar::StepPulse(PulseState& _pulse, float _dt) const
{
    float p = _pulse.pulsePhase + _dt * m_rate;
    const bool wrapped = p > 1.0f;
    if (wrapped)
        p -= std::floor(p);
    _pulse.pulsePhase = p;
    if (_pulse.pulseActive) {
        _pulse.activeTimer += _dt;
        // A pulse ends only at a wrap, so it finishes its cycle near the low point. At a rate of
        // 0.01 a cycle takes 100 ms, so an active duration of 250 lasts until about 300.
        if (wrapped && _pulse.activeTimer > _pulse.activeDuration) {
            _pulse.pulseActive = false;
            _pulse.activeTimer = 0.0f;
        }
        return (1.0f - std::cos(kTwoPi * p)) * 0.5f;
    }
    _pulse.pauseTimer += _dt;
    if (_pulse.pauseTimer > _pulse.pauseDuration) {
        // The next step starts the cycle at 0.
        _pulse.pulsePhase = -_dt * m_rate;
        _pulse.pauseTimer = 0.0f;
        _pulse.pulseActive = true;
    }
    return 0.0f;
}

float ValueScalar::ModeValue(float _from, float _to) const
{
    if (m_mode == kValueRandom || m_mode == kValueRandomAverage)
        return RandomBetween(_from, _to, m_mode == kValueRandomAverage);
    return Mode(m_mode, m_phase, _from, _to);
}

template <typename T, typename Compute>
T ValueScalar::Read(T& _current, PulseState& _pulse, const T& _from, const T& _to, Compute _compute)
{
    // Taken before any step, so a read returns the value as it stood and the step shows at the
    // next read.
    const T current = _current;
    switch (m_mode) {
    case kValueAccumulate:
        if (m_advancePolicy == kAdvancePerRead)
            Advance();
        return current;
    // Update does not step the pulse; this read does, so two reads in one frame step it twice.
    case kValuePulse:
        // Shaped as from + h - cos(2 pi p) h with h half the span.
        if (m_advancePolicy == kAdvancePerFrame)
            _current = _from + (_to - _from) * StepPulse(_pulse, GetFrameDelta());
        return current;
    default:
        break;
    }
    // Computed before the phase moves, so the first read sees the starting phase.
    const T value = _compute();
    if (m_advancePolicy == kAdvancePerRead)
        StepPhase(m_rate);
    return value;
}

void ValueScalar::CopySettingsTo(ValueScalar& _copy) const
{
    _copy.SetValueName(GetName());
    _copy.m_phase = m_phase;
    _copy.m_rate = m_rate;
    _copy.m_mode = m_mode;
    _copy.m_advancePolicy = m_advancePolicy;
}

// ---- ValueF32

Object* ValueF32::Clone() const
{
    auto* copy = new ValueF32();
    CopySettingsTo(*copy);
    CopyRange(*this, *copy);
    return copy;
}

void ValueF32::Reset()
{
    ResetRange(*this);
}

void ValueF32::Advance()
{
    m_current += m_rate;
    if (m_current > m_to)
        m_current -= m_to;
}

float ValueF32::GetValue()
{
    return Read(m_current, m_pulse, m_from, m_to, [this] { return ModeValue(m_from, m_to); });
}

// ---- ValueVec3

Object* ValueVec3::Clone() const
{
    auto* copy = new ValueVec3();
    CopySettingsTo(*copy);
    copy->m_seeded = m_seeded;
    CopyRange(*this, *copy);
    return copy;
}

void ValueVec3::Reset()
{
    ResetRange(*this);
}

void ValueVec3::Advance()
{
    m_current += Vec3(m_rate, m_rate, m_rate);
    // One coordinate past its bound takes m_to off all three at once.
    if (m_current.x > m_to.x || m_current.y > m_to.y || m_current.z > m_to.z)
        m_current = m_current - m_to;
}

Vec3 ValueVec3::GetValue()
{
    // Callers write m_from after construction, so the starting value can only be picked up at the
    // first read.
    if (!m_seeded) {
        m_current = m_from;
        m_seeded = true;
    }
    return Read(m_current, m_pulse, m_from, m_to, [this] {
        return Vec3(ModeValue(m_from.x, m_to.x), ModeValue(m_from.y, m_to.y), ModeValue(m_from.z, m_to.z));
    });
}

// ---- ValueVec2

Object* ValueVec2::Clone() const
{
    auto* copy = new ValueVec2();
    copy->SetValueName(GetName());
    copy->m_polar = m_polar;
    return copy;
}

Vec2 ValueVec2::GetValue()
{
    Node* first = GetFirstChild();
    Node* second = first != nullptr ? first->GetNextSibling() : nullptr;
    if (!IsInstanceOf<ValueF32>(first) || !IsInstanceOf<ValueF32>(second))
        return Vec2(0.0f, 0.0f);
    const float a = static_cast<ValueF32*>(first)->GetValue();
    const float b = static_cast<ValueF32*>(second)->GetValue();
    if (!m_polar)
        return Vec2(a, b);
    // The first child is the angle and the second the radius: 90 and 2 give about (0, 2).
    return Vec2(b * std::cos(a * Math::kDegreesToRadians), b * std::sin(a * Math::kDegreesToRadians));
}

} // namespace Kelvane::Engine
