#pragma once
#include "engine/Core/Vector.h"

namespace Kelvane::Engine {

// Rotation value; (0, 0, 0, 1) is the identity. The default value is unset.
struct Quaternion {
    float x;
    float y;
    float z;
    float w;

    static const Quaternion Identity;

    Quaternion() : x(Math::UnsetMarker()), y(0.0f), z(0.0f), w(0.0f) {}
    constexpr Quaternion(float _x, float _y, float _z, float _w) : x(_x), y(_y), z(_z), w(_w) {}
    // Rotation by _angle radians about _axis, which is used as given (not normalised).
    Quaternion(const Vec3& _axis, float _angle)
    {
        const float s = Math::Sin(_angle * 0.5f);
        x = _axis.x * s;
        y = _axis.y * s;
        z = _axis.z * s;
        w = Math::Cos(_angle * 0.5f);
    }

    bool IsSet() const { return x == x; }
    float LengthSquared() const { return x * x + y * y + z * z + w * w; }
    Quaternion GetInverse() const
    {
        const float n = LengthSquared();
        return Quaternion(-x / n, -y / n, -z / n, w / n);
    }
    bool operator!=(const Quaternion& _o) const { return x != _o.x || y != _o.y || z != _o.z || w != _o.w; }
    bool operator==(const Quaternion& _o) const { return !(*this != _o); }
};

inline constexpr Quaternion Quaternion::Identity(0.0f, 0.0f, 0.0f, 1.0f);

} // namespace Kelvane::Engine
