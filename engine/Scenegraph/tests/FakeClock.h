#pragma once
#include "engine/Core/FrameClock.h"

#include <cstdint>

namespace Kelvane::Engine::Testing {

// Drives the frame clock by hand: each Step is one frame of that many milliseconds.
class FakeClock {
public:
    FakeClock()
    {
        s_now = 1000;
        ResetFrameClock();
        SetTickSource([] { return s_now; });
        Tick();
    }
    ~FakeClock()
    {
        SetTickSource(nullptr);
        ResetFrameClock();
    }
    void Step(uint64_t _ms)
    {
        s_now += _ms;
        Tick();
    }

private:
    static inline uint64_t s_now = 0;
};

} // namespace Kelvane::Engine::Testing
