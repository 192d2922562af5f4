#pragma once
#include <cstdint>

namespace Kelvane::Fizzgrove {

// Marks the board's top row. Least form: the level creates and deletes it.
class TopLevelIndicatorView {
public:
    // The board's top row, given each frame.
    void SetTopRow(int32_t /*_row*/) {}
    void Update(uint32_t /*_dtMs*/) {}
};

} // namespace Kelvane::Fizzgrove
