/*
 * Computes the slope and the rotation of a segment from its vector, testing for a zero x first so
 * that neither divides by it.
 */
#include "engine/Core/StraightLine.h"

#include <cfloat>

namespace Kelvane::Engine {

float StraightLine::GetSlope() const
{
    const Vec2 v = GetVector();
    return v.x == 0.0f ? FLT_MAX : v.y / v.x;
}

Quaternion StraightLine::GetRotation(float _offset) const
{
    const Vec2 v = GetVector();
    const float angle = v.x == 0.0f ? 1.5707964f : Math::Atan(v.y / v.x);
    return Quaternion(Vec3(0.0f, 0.0f, -1.0f), angle + _offset);
}

} // namespace Kelvane::Engine
