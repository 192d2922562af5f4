#pragma once
#include "engine/Core/Quaternion.h"

namespace Kelvane::Engine {

// Line segment from start to end, as used for aim tracing and aim-line drawing.
class StraightLine {
public:
    StraightLine() : m_start(0.0f, 0.0f), m_end(0.0f, 0.0f) {}
    StraightLine(const Vec2& _start, const Vec2& _end) : m_start(_start), m_end(_end) {}

    Vec2& GetStart() { return m_start; }
    Vec2& GetEnd() { return m_end; }
    const Vec2& GetStart() const { return m_start; }
    const Vec2& GetEnd() const { return m_end; }
    void SetEnd(const Vec2& _end) { m_end = _end; }

    bool operator==(const StraightLine& _o) const { return m_start == _o.m_start && m_end == _o.m_end; }

    Vec2 GetVector() const { return m_end - m_start; }
    float GetLength() const { return GetVector().Length(); }
    // NaN components for a zero-length line.
    Vec2 GetDirection() const { return GetVector() / GetLength(); }
    Vec2 GetMidPoint() const { return m_start + GetVector() * 0.5f; }
    // dy / dx; the largest float for a vertical line.
    float GetSlope() const;
    // The y at x = 0.
    float GetIntercept() const { return m_start.y - GetSlope() * m_start.x; }
    Vec2 GetPointAtX(float _x) const { return Vec2(_x, GetSlope() * _x + GetIntercept()); }
    Vec2 GetPointAtY(float _y) const { return Vec2((_y - GetIntercept()) / GetSlope(), _y); }
    Vec2 GetPointAtDistance(const Vec2& _origin, float _distance) const { return _origin + GetDirection() * _distance; }
    // Rotation about (0, 0, -1) by the line's angle (from the one-argument arc
    // tangent, so reversed lines agree; pi/2 when vertical) plus _offset.
    Quaternion GetRotation(float _offset) const;

private:
    Vec2 m_start;
    Vec2 m_end;
};

} // namespace Kelvane::Engine
