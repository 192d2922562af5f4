#pragma once
#include <cstdint>
#include <limits>

namespace Kelvane::Fizzgrove {

// What one squash of the pack did to one cell: kept in each board bubble, and
// by the squash crawler for cells without one, so a squash allocates nothing per bubble.
struct SquashState {
    void Reset()
    {
        active = false;
        minDepth = std::numeric_limits<uint32_t>::max();
        push[0] = push[1] = push[2] = 0.0f;
        touched = false;
        viaPackInfo = false;
    }

    // The cell takes part.
    bool active = false;
    // The smallest depth at which an impulse reached the cell.
    uint32_t minDepth = std::numeric_limits<uint32_t>::max();
    // One push per axis of the crawler.
    float push[3] = {0.0f, 0.0f, 0.0f};
    bool touched = false;
    // The push goes to the falling bubbles tied to the cell, not to a bubble's picture.
    bool viaPackInfo = false;
};

} // namespace Kelvane::Fizzgrove
