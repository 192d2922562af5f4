#pragma once

namespace Kelvane::Engine {

// A displayed number moving toward its target at 0.005 per millisecond.
struct CountUpValue {
    void Reset()
    {
        current = 0.0f;
        target = 0.0f;
        finished = true;
    }
    // True while the value moves and once more on arrival.
    bool Update(float _dt);

    float current = 0.0f;
    float target = 0.0f;
    bool finished = true;
};

} // namespace Kelvane::Engine
