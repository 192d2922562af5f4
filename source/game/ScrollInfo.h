#pragma once
#include <cstdint>

namespace Kelvane::Fizzgrove {

// The board's vertical scroll in progress, kept by the board manager. No
// scroll starts yet: the model's scroll flag stays off.
struct ScrollInfo {
    // 0 the board moves up (its top rows go into the forecast); 1 down.
    int32_t direction = 0;
    bool active = false;
    int16_t rows = 0;
    // Pixel y of cell (0, 0) when the scroll started, and the y the board's top edge must reach.
    float start = 0.0f;
    float target = 0.0f;
};

} // namespace Kelvane::Fizzgrove
