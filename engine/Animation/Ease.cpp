/*
 * Computes easing curves as plain functions and hands them out by integer id from two separate
 * tables. The UI table maps a progress to an eased progress, while the engine table takes a begin
 * and a change and returns the eased value directly. The two number their curves differently: id 4
 * is the cubic in for the UI but the quadratic out-in for the engine, so an id belongs to one
 * table. Both lookups check the range and fall back to the linear curve.
 */
#include "engine/Animation/Ease.h"

#include "engine/Core/Math.h"

#include <cmath>

namespace Kelvane {
namespace {

// Both ease families raise to small whole powers.
float Pow(float _x, int _n)
{
    // The sign survives odd powers, which the out curves rely on when they raise t - 1: at t = 0.5
    // the cube is -0.125 and the cubic out gives 0.875.
    float r = 1.0f;
    for (int i = 0; i < _n; ++i)
        r *= _x;
    return r;
}

} // namespace
} // namespace Kelvane

namespace Kelvane::UIFramework {

namespace {

// The cube is weighted by k and the square by k - 1, so the in curve still ends at 1 but dips
// below 0 first: t = 0.5 gives 0.25 * (1.20079 - 1.40158), about -0.05.
constexpr float kBack = 2.40158f;
constexpr float kBackInOut = 3.1374094f;

// The position is the id, so new entries must not shift the existing ones.
const UIEaseFunction kTable[kUIEaseCount] = {
    [](float t) { return t; },
    [](float t) { return t * t; },
    [](float t) { return t * (2.0f - t); },
    [](float t) {
        const float u = 2.0f * t;
        return u < 1.0f ? u * u / 2.0f : -((u - 1.0f) * (u - 3.0f) - 1.0f) / 2.0f;
    },
    [](float t) { return t * t * t; },
    [](float t) { return Pow(t - 1.0f, 3) + 1.0f; },
    [](float t) {
        const float u = 2.0f * t;
        return u < 1.0f ? Pow(u, 3) / 2.0f : (Pow(u - 2.0f, 3) + 2.0f) / 2.0f;
    },
    [](float t) { return Pow(t, 4); },
    [](float t) { return 1.0f - Pow(t - 1.0f, 4); },
    [](float t) {
        const float u = 2.0f * t;
        return u < 1.0f ? Pow(u, 4) / 2.0f : -(Pow(u - 2.0f, 4) - 2.0f) / 2.0f;
    },
    [](float t) { return Pow(t, 5); },
    [](float t) { return Pow(t - 1.0f, 5) + 1.0f; },
    [](float t) {
        const float u = 2.0f * t;
        return u < 1.0f ? Pow(u, 5) / 2.0f : (Pow(u - 2.0f, 5) + 2.0f) / 2.0f;
    },
    [](float t) { return t * t * (kBack * t - (kBack - 1.0f)); },
    [](float t) {
        const float s = t - 1.0f;
        return s * s * (kBack * s + (kBack - 1.0f)) + 1.0f;
    },
    [](float t) {
        const float u = 2.0f * t;
        if (u < 1.0f)
            return u * u * (kBackInOut * u - (kBackInOut - 1.0f)) / 2.0f;
        const float s = u - 2.0f;
        return (s * s * (kBackInOut * s + (kBackInOut - 1.0f)) + 2.0f) / 2.0f;
    },
};

} // namespace

UIEaseFunction UIEase(int32_t _easeId)
{
    return _easeId >= 0 && _easeId < kUIEaseCount ? kTable[_easeId] : kTable[0];
}

} // namespace Kelvane::UIFramework

namespace Kelvane::Engine {

namespace {

constexpr float kHalfPi = 1.5707964f;

// In, out, in-out and out-in of t^n.
template <int N>
float PowerIn(float t, float b, float c)
{
    return b + c * Pow(t, N);
}
template <int N>
float PowerOut(float t, float b, float c)
{
    // Odd powers rise through (t - 1)^n + 1, even ones fall through 1 - (t - 1)^n.
    return N % 2 == 1 ? b + c * (Pow(t - 1.0f, N) + 1.0f) : b - c * (Pow(t - 1.0f, N) - 1.0f);
}
template <int N>
float PowerInOut(float t, float b, float c)
{
    const float u = 2.0f * t;
    if (u < 1.0f)
        return b + c / 2.0f * Pow(u, N);
    // At u = 1 an odd power gives -1 + 2 and an even one -(1 - 2), so either way the halves join
    // at b + c / 2.
    return N % 2 == 1 ? b + c / 2.0f * (Pow(u - 2.0f, N) + 2.0f) : b - c / 2.0f * (Pow(u - 2.0f, N) - 2.0f);
}
template <int N>
float PowerOutIn(float t, float b, float c)
{
    const float u = 2.0f * t;
    // Runs from -1 to 1 and is 0 at the middle, where the curve flattens out at b + c / 2 before
    // rising again.
    const float d = 2.0f * t - 1.0f;
    if (u < 1.0f)
        return N % 2 == 1 ? b + c / 2.0f * (Pow(d, N) + 1.0f) : b - c / 2.0f * (Pow(d, N) - 1.0f);
    return b + c / 2.0f + c / 2.0f * Pow(d, N);
}

float Linear(float t, float b, float c) { return b + c * t; }
float QuadOut(float t, float b, float c) { return b - c * t * (t - 2.0f); }
float QuadInOut(float t, float b, float c)
{
    const float u = 2.0f * t;
    return u < 1.0f ? b + c / 2.0f * u * u : b - c / 2.0f * ((u - 1.0f) * (u - 3.0f) - 1.0f);
}
float QuadOutIn(float t, float b, float c)
{
    const float u = 2.0f * t;
    return u < 1.0f ? b - c / 2.0f * u * (u - 2.0f) : b + c / 2.0f + c / 2.0f * (u - 1.0f) * (u - 1.0f);
}
float SineIn(float t, float b, float c) { return b + c - c * std::cos(t * kHalfPi); }
float SineOut(float t, float b, float c) { return b + c * std::sin(t * kHalfPi); }
float SineInOut(float t, float b, float c) { return b - c / 2.0f * (std::cos(Math::kPi * t) - 1.0f); }
float ExpoIn(float t, float b, float c) { return b + c * std::exp2(10.0f * (t - 1.0f)); }
float ExpoOut(float t, float b, float c) { return b + c * (1.0f - std::exp2(-10.0f * t)); }
float ExpoInOut(float t, float b, float c)
{
    const float u = 2.0f * t;
    return u < 1.0f ? b + c / 2.0f * std::exp2(10.0f * (u - 1.0f))
                    : b + c / 2.0f * (2.0f - std::exp2(-10.0f * (u - 1.0f)));
}
// Needs t no greater than 1, since the root of a negative number is NaN; the other circular eases
// have similar limits.
float CircIn(float t, float b, float c) { return b - c * (std::sqrt(1.0f - t * t) - 1.0f); }
float CircOut(float t, float b, float c) { return b + c * std::sqrt(1.0f - (t - 1.0f) * (t - 1.0f)); }
float CircInOut(float t, float b, float c)
{
    const float u = 2.0f * t;
    return u < 1.0f ? b - c / 2.0f * (std::sqrt(1.0f - u * u) - 1.0f)
                    : b + c / 2.0f * (std::sqrt(1.0f - (u - 2.0f) * (u - 2.0f)) + 1.0f);
}
float BounceOut(float t, float b, float c)
{
    // Four parabolas of the same steepness, each shifted so that it meets its neighbour at b + c.
    // At t = 4/11 the first gives 7.5625 * 16/121 = 1, and the second starts there with s = -2/11,
    // giving 0.25 + 0.75 = 1.
    constexpr float k = 7.5625f;
    if (t < 0.36363637f)
        return b + c * k * t * t;
    if (t < 0.72727275f) {
        const float s = t - 0.54545456f;
        return b + c * (k * s * s + 0.75f);
    }
    if (t < 0.9090909f) {
        const float s = t - 0.8181818f;
        return b + c * (k * s * s + 0.9375f);
    }
    const float s = t - 0.95454544f;
    return b + c * (k * s * s + 0.984375f);
}

const EaseFunction kTable[kEaseCount] = {
    Linear,          PowerIn<2>,     QuadOut,          QuadInOut,     QuadOutIn,     PowerIn<3>,    PowerOut<3>,
    PowerInOut<3>,   PowerOutIn<3>,  PowerIn<4>,       PowerOut<4>,   PowerInOut<4>, PowerOutIn<4>, PowerIn<5>,
    PowerOut<5>,     PowerInOut<5>,  PowerOutIn<5>,    SineIn,        SineOut,       SineInOut,     ExpoIn,
    ExpoOut,         ExpoInOut,      CircIn,           CircOut,       CircInOut,     BounceOut,
};

} // namespace

EaseFunction EaseById(int32_t _id)
{
    return _id >= 0 && _id < kEaseCount ? kTable[_id] : Linear;
}

} // namespace Kelvane::Engine
