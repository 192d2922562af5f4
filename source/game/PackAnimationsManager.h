#pragma once
#include <cstdint>

namespace Kelvane::Fizzgrove {

class IPackAnimatorCB;

// Board-wide bubble animations (the intro, scrolls, moving blockers). None
// runs yet: the manager is always idle.
class PackAnimationsManager {
public:
    PackAnimationsManager(int16_t /*_rows*/, IPackAnimatorCB* /*_callback*/) {}

    void Update(uint32_t /*_dtMs*/) {}
};

} // namespace Kelvane::Fizzgrove
