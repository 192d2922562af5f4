#pragma once
#include "engine/Core/Colour.h"

#include <algorithm>
#include <cstdint>

namespace Kelvane::Fizzgrove {

// A tint moving from one colour to another over a time: each channel is the
// start plus the truncated share of the way. Starts and stays white until started.
struct ColourFade {
    // A duration of 0 is finished at once and changes nothing.
    void Start(const Engine::Colour& _to, int32_t _durationMs)
    {
        progress = 0;
        target = std::max(_durationMs, 0);
        from = current;
        to = _to;
    }
    // True when the colour moved this frame.
    bool Advance(uint32_t _dtMs)
    {
        if (progress == target)
            return false;
        progress = std::min(target, progress + int32_t(_dtMs));
        const float r = float(progress) / float(target);
        current = Engine::Colour(Channel(from.r, to.r, r), Channel(from.g, to.g, r), Channel(from.b, to.b, r),
                                 Channel(from.a, to.a, r));
        return true;
    }

    int32_t progress = 0;
    int32_t target = 0;
    Engine::Colour current{uint8_t(255), uint8_t(255), uint8_t(255), uint8_t(255)};
    Engine::Colour from{uint8_t(255), uint8_t(255), uint8_t(255), uint8_t(255)};
    Engine::Colour to{uint8_t(255), uint8_t(255), uint8_t(255), uint8_t(255)};

private:
    static uint8_t Channel(uint8_t _from, uint8_t _to, float _r)
    {
        return uint8_t(int32_t(_from) + int32_t(_r * float(int32_t(_to) - int32_t(_from))));
    }
};

} // namespace Kelvane::Fizzgrove
