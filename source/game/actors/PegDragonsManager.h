#pragma once
#include <cstdint>

namespace Kelvane::Fizzgrove {

// The level's peg dragons. Least form: the level creates and deletes it.
class PegDragonsManager {
public:
    void Update(uint32_t /*_dtMs*/) {}
};

} // namespace Kelvane::Fizzgrove
