#include "engine/Core/Motion.h"

#include <cmath>

namespace Kelvane::Engine::Math {

// Each step slows first and then moves: velocity 10 with deceleration 4 moves 6, then 2. Here
// steps is 2.5, whole 3 and rest 0.5; 3 * 10 - 6 * 4 gives 6, which includes a last move of -2,
// and rest * 4 adds that back to make 8.
float GetStoppingPosition(float _position, float _velocity, float _deceleration)
{
    if (_velocity == 0.0f)
        return _position;
    const float steps = _velocity / _deceleration;
    const float fraction = steps - std::trunc(steps);
    float whole = steps;
    float rest = 0.0f;
    if (fraction > 0.0f) {
        whole = steps + (1.0f - fraction);
        rest = 1.0f - fraction;
    }
    // The whole-th triangular number of decelerations is lost on the way.
    const float lost = std::trunc(whole * (whole * 0.5f + 0.5f));
    const float stop = whole * _velocity - lost * _deceleration + _position;
    return rest != 0.0f ? stop + rest * _deceleration : stop;
}

float GetApproachAcceleration(float _position, float _target, float _velocity, float _maxAcceleration)
{
    const float a = _maxAcceleration;
    const float gap0 = _target - _position;
    // Close enough to land: the new velocity equals the gap, so this step ends on the target, and
    // the next call returns minus that velocity to stop.
    if (std::fabs(_velocity) <= a && std::fabs(gap0) <= a && std::fabs(gap0 - _velocity) <= a)
        return gap0 - _velocity;

    // Work with the target ahead.
    const bool mirrored = _position > _target;
    const float x = mirrored ? -_position : _position;
    const float t = mirrored ? -_target : _target;
    const float v = mirrored ? -_velocity : _velocity;

    float result;
    if (v < 0.0f) {
        result = a;
    } else {
        const float gap = t - GetStoppingPosition(x, v, a);
        if (gap < a)
            result = -a;
        else if (t >= GetStoppingPosition(x + v + a, v + a + a, a))
            result = a;
        else if (v > gap)
            result = -a;
        else
            result = v < 0.1f * a ? 0.1f * a : 0.0f;
    }
    return mirrored ? -result : result;
}

} // namespace Kelvane::Engine::Math
