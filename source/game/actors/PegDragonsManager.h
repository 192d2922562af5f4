#pragma once
#include <cstdint>

namespace Kelvane::Fizzgrove {

// The level's peg dragons. Least form: the level creates and deletes it.
class PegDragonsManager {
public:
    void Update(uint32_t /*_dtMs*/) {}
    // A dragon of the level (-1 none) enters from the side (0 left, 1 right).
    void ActivateFromSide(int32_t /*_side*/, int32_t /*_level*/) {}
};

} // namespace Kelvane::Fizzgrove
