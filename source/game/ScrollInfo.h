#pragma once
#include <cstdint>

namespace Kelvane::Fizzgrove {

// The board's vertical scroll in progress, kept by the board manager.
struct ScrollInfo {
    // 0 the board moves up (its top rows go into the forecast); 1 down.
    int32_t direction = 0;
    bool active = false;
    int16_t rows = 0;
    // Pixel y of cell (0, 0) when the scroll started, and the y the board's top edge must reach.
    float start = 0.0f;
    float target = 0.0f;

    // Sets every field; the scroll is active.
    void Start(int16_t _rows, int32_t _direction, float _start, float _target);
};

} // namespace Kelvane::Fizzgrove
