/*
 * Turns two points, a speed and a bend into a curve and steps a point along it by time.
 * Construction has a fixed order: control points, then the position at parameter 0, then the
 * timing, which measures from that position and takes the speed out of m_rate before that field
 * becomes the curve parameter's rate. Updates then advance the parameter until the time, not the
 * parameter, runs out.
 */
#include "source/game/actors/pegdragons/PegPathFollower.h"

namespace Kelvane::Fizzgrove {

using Engine::Vec2;

PegPathFollower::PegPathFollower(bool _swoopDown, const Vec2& _start, const Vec2& _end, float _speed, float _bend)
    : m_rate(_speed)
{
    BuildControlPoints(_swoopDown, _start, _end, _bend);
    m_position = Evaluate(0.0f);
    SetUpTiming();
}

PegPathFollower::PegPathFollower(bool _swoopDown, const Vec2&, const Vec2& _start, const Vec2& _end, float _speed,
                                 float _bend)
    : m_rate(_speed)
{
    BuildControlPoints(_swoopDown, _start, _end, _bend);
    m_p0 = _start;
    m_p3 = _end;
    m_position = Evaluate(0.0f);
    SetUpTiming();
}

void PegPathFollower::BuildControlPoints(bool _swoopDown, const Vec2& _start, const Vec2& _end, float _bend)
{
    const Vec2 d = _end - _start;
    if (d.LengthSquared() == 0.0f) {
        m_p0 = m_p1 = m_p2 = m_p3 = _start;
        return;
    }
    // From (0, 0) to (100, 0) with a bend of 50 the side is (0, -1), so m_p0 is (0, -50) and m_p3
    // is (100, 50) when swooping down, (100, -50) otherwise.
    Vec2 side = d.y != 0.0f ? Vec2(-d.y, d.x) : Vec2(0.0f, -d.x);
    side.Normalise();
    if (_start.x > _end.x)
        side = -side;
    if (!_swoopDown && side.y > 0.0f)
        side.y = -side.y;
    const Vec2 offset = side * _bend;
    m_p0 = _start + offset;
    m_p1 = _start;
    m_p2 = _end;
    m_p3 = _swoopDown ? _end - offset : _end + offset;
}

Vec2 PegPathFollower::Evaluate(float _t) const
{
    const float t2 = _t * _t;
    const float t3 = t2 * _t;
    return (m_p1 * 2.0f + (m_p2 - m_p0) * _t + (m_p0 * 2.0f - m_p1 * 5.0f + m_p2 * 4.0f - m_p3) * t2 +
            (m_p1 * 3.0f - m_p0 - m_p2 * 3.0f + m_p3) * t3) *
           0.5f;
}

void PegPathFollower::SetUpTiming()
{
    // The curve's length along the polyline through its thirds, so that the speed is the average one.
    const Vec2 third = Evaluate(1.0f / 3.0f);
    const Vec2 twoThirds = Evaluate(2.0f / 3.0f);
    const float length = m_position.Distance(third) + third.Distance(twoThirds) + twoThirds.Distance(Evaluate(1.0f));
    // 300 pixels at 0.3 per ms give 1000 ms; the rate then climbs to 2 / 1000 at half time, where
    // the parameter is 0.5.
    m_durationMs = length / m_rate;
    m_remainingMs = m_durationMs;
    // A motion of no length has no speed to build up: it ends at its first frame.
    m_acceleration = m_durationMs > 0.0f ? 1.0f / (m_durationMs * m_durationMs * 0.25f) : 0.0f;
    m_rate = 0.0f;
    m_lastRate = 0.0f;
    m_t = 0.0f;
    m_finished = false;
    m_facing = m_p1.x < m_p2.x ? Vec2(-1.0f, 0.0f) : Vec2(1.0f, 0.0f);
}

Vec2 PegPathFollower::Update(float _dtMs)
{
    if (m_finished)
        return Vec2(0.0f, 0.0f);
    m_remainingMs -= _dtMs;
    if (m_remainingMs < m_durationMs / 2.0f) {
        m_rate -= m_acceleration * _dtMs;
        // Slowing in frame-sized steps can overshoot zero; keeping the last rate lets the point
        // creep on instead of turning back.
        if (m_rate < 0.0f)
            m_rate = m_lastRate;
    } else {
        m_rate += m_acceleration * _dtMs;
    }
    m_lastRate = m_rate;
    m_t += m_rate * _dtMs;
    if (m_remainingMs < 0.0f)
        m_finished = true;
    if (m_t > 1.0f)
        m_t = 1.0f;
    m_position = Evaluate(m_t);
    return m_position;
}

void PegPathFollower::SetProgress(float _t)
{
    m_t = _t;
    m_position = Evaluate(_t);
}

} // namespace Kelvane::Fizzgrove
