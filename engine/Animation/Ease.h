#pragma once
#include <cstdint>

namespace Kelvane::UIFramework {

// A normalised ease: f(0) = 0, f(1) = 1, t in [0, 1].
using UIEaseFunction = float (*)(float _t);
constexpr int32_t kUIEaseCount = 16;
// The graphs' table of 16 (linear, quadratic, cubic, quartic, quintic and back,
// each in, out and in-out). An id outside the table gives the linear ease.
UIEaseFunction UIEase(int32_t _easeId);

} // namespace Kelvane::UIFramework

namespace Kelvane::Engine {

// An ease from begin over change: f(0) = begin, f(1) = begin + change.
using EaseFunction = float (*)(float _t, float _begin, float _change);
constexpr int32_t kEaseCount = 27;
// The timeline and clip table of 27 (linear, the power eases with out-in,
// sine, exponential, circular and bounce out). Ids past the table, and negative
// ones, give the linear ease.
EaseFunction EaseById(int32_t _id);

} // namespace Kelvane::Engine
