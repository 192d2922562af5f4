/*
 * Provides small float vectors with component-wise arithmetic, in which a NaN in x marks the whole
 * value as unset. Arithmetic on NaN gives NaN, so the mark carries through the operators: a sum
 * with an unset operand is unset too. Lengths and distances in Vec2 all build on LengthSquared.
 */
#pragma once
#include "engine/Core/Math.h"

namespace Kelvane::Engine {

// 2-D value in layout pixels. The default value is unset (x holds the NaN marker),
// which callers read as "no value given".
struct Vec2 {
    float x;
    float y;

    Vec2() : x(Math::UnsetMarker()), y(0.0f) {}
    constexpr Vec2(float _x, float _y) : x(_x), y(_y) {}

    // NaN is the only float value unequal to itself. Compiling with options that assume no NaN
    // would break this test.
    bool IsSet() const { return x == x; }

    Vec2 operator+(const Vec2& _o) const { return Vec2(x + _o.x, y + _o.y); }
    Vec2 operator-(const Vec2& _o) const { return Vec2(x - _o.x, y - _o.y); }
    Vec2 operator-() const { return Vec2(-x, -y); }
    Vec2 operator*(float _s) const { return Vec2(x * _s, y * _s); }
    // Multiplies by the reciprocal, so the last bit may differ from a true division.
    Vec2 operator/(float _s) const { return *this * (1.0f / _s); }
    Vec2& operator+=(const Vec2& _o) { x += _o.x; y += _o.y; return *this; }
    Vec2& operator-=(const Vec2& _o) { x -= _o.x; y -= _o.y; return *this; }
    Vec2& operator*=(float _s) { x *= _s; y *= _s; return *this; }
    Vec2& operator/=(float _s) { return *this *= 1.0f / _s; }
    // An unset vector is unequal even to itself, so use IsSet to detect one.
    bool operator==(const Vec2& _o) const { return x == _o.x && y == _o.y; }
    bool operator!=(const Vec2& _o) const { return x != _o.x || y != _o.y; }

    float LengthSquared() const { return x * x + y * y; }
    float Length() const { return Math::Sqrt(LengthSquared()); }
    float DistanceSquared(const Vec2& _o) const { return (*this - _o).LengthSquared(); }
    float Distance(const Vec2& _o) const { return Math::Sqrt(DistanceSquared(_o)); }
    float Dot(const Vec2& _o) const { return x * _o.x + y * _o.y; }
    // A zero vector has length 0, and 0 times infinity turns its components into NaN, so it then
    // reads as unset.
    void Normalise() { *this *= 1.0f / Length(); }
    Vec2 GetNormalised() const { return *this * (1.0f / Length()); }
};

inline Vec2 operator*(float _s, const Vec2& _v) { return _v * _s; }

struct Vec3 {
    float x;
    float y;
    float z;

    Vec3() : x(Math::UnsetMarker()), y(0.0f), z(0.0f) {}
    constexpr Vec3(float _x, float _y, float _z) : x(_x), y(_y), z(_z) {}

    // As in Vec2, x alone carries the mark; y and z are not looked at.
    bool IsSet() const { return x == x; }

    Vec3 operator+(const Vec3& _o) const { return Vec3(x + _o.x, y + _o.y, z + _o.z); }
    Vec3 operator-(const Vec3& _o) const { return Vec3(x - _o.x, y - _o.y, z - _o.z); }
    Vec3 operator*(float _s) const { return Vec3(x * _s, y * _s, z * _s); }
    // Component-wise division.
    Vec3 operator/(const Vec3& _o) const { return Vec3(x / _o.x, y / _o.y, z / _o.z); }
    Vec3& operator+=(const Vec3& _o) { x += _o.x; y += _o.y; z += _o.z; return *this; }
    Vec3& operator*=(float _s) { x *= _s; y *= _s; z *= _s; return *this; }
    bool operator==(const Vec3& _o) const { return x == _o.x && y == _o.y && z == _o.z; }
    bool operator!=(const Vec3& _o) const { return !(*this == _o); }
};

} // namespace Kelvane::Engine
