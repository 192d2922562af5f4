#pragma once
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace Kelvane::Engine::Math {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kDegreesToRadians = 0.017453292f;

// Single-precision C library functions, results unchanged.
inline float Sin(float _x) { return std::sin(_x); }
inline float Cos(float _x) { return std::cos(_x); }
inline float Pow(float _x, float _y) { return std::pow(_x, _y); }
inline float Sqrt(float _x) { return std::sqrt(_x); }
inline float Atan(float _x) { return std::atan(_x); }
inline float Atan2(float _y, float _x) { return std::atan2(_y, _x); }

// A float truncated toward zero as a cast to int would be, but defined for every
// float: NaN gives 0 and values beyond the int range stop at its ends.
inline int32_t TruncateToInt(float _x)
{
    if (std::isnan(_x))
        return 0;
    if (_x >= 2147483648.0f)
        return INT32_MAX;
    if (_x < -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(_x);
}

// The quiet NaN that marks a vector, quaternion or matrix as unset in its first component.
constexpr float UnsetMarker() { return std::bit_cast<float>(0x7FC00000u); }

} // namespace Kelvane::Engine::Math
