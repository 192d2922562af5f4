/*
 * Steps a number linearly towards its target without overshooting: _dt 100 makes a step of 0.5, so
 * 9.8 lands on 10. Update leaves finished alone while moving; whoever sets a new target clears it
 * to get the extra true.
 */
#include "engine/Scenegraph/CountUpValue.h"

namespace Kelvane::Engine {

bool CountUpValue::Update(float _dt)
{
    if (current == target) {
        if (finished)
            return false;
        finished = true;
        return true;
    }
    const float step = _dt * 0.005f;
    if (current < target)
        current = current + step < target ? current + step : target;
    else
        current = current - step > target ? current - step : target;
    return true;
}

} // namespace Kelvane::Engine
