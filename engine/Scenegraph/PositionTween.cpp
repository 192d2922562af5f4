/*
 * Moves a node linearly from start to end once a delay has passed: Start resets the state, and
 * Update adds up time, turns it into a percentage and hands the position to the target.
 */
#include "engine/Scenegraph/PositionTween.h"

#include "engine/Scenegraph/Node.h"

namespace Kelvane::Engine {

void PositionTween::Start(const Vec2& _from, const Vec2& _to, int32_t _duration, bool _loop, int32_t _delay)
{
    start = _from;
    current = _from;
    end = _to;
    delta = _to - _from;
    duration = _duration;
    loop = _loop;
    delay = _delay;
    elapsed = 0;
    previousPercent = 0.0f;
    percent = 0.0f;
    done = false;
}

void PositionTween::Update(uint32_t _dt)
{
    if (done)
        return;
    elapsed += _dt;
    const auto pass = uint32_t(duration + delay);
    // The overshoot is kept: with duration 300 and delay 100, an elapsed of 410 becomes 10.
    if (loop && pass > 0 && elapsed >= pass)
        elapsed -= pass;
    if (int64_t(elapsed) <= delay)
        return;
    const int64_t running = int64_t(elapsed) - delay;
    // running is above 0 here, so a duration of 0 takes the else branch and is never divided by.
    if (running < duration) {
        previousPercent = percent;
        percent = float(running) / float(duration) * 100.0f;
        current = start + (delta / 100.0f) * percent;
    } else {
        current = end;
        done = true;
    }
    if (target != nullptr)
        target->SetPosition(current);
}

} // namespace Kelvane::Engine
