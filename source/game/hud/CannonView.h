#pragma once
#include <cstdint>

namespace Kelvane::Fizzgrove {

// The launcher's view with its aim line. Least form: the level creates and deletes it.
class CannonView {
public:
    // At once, or animated over the duration after the delay.
    void SetVisible(bool /*_visible*/, bool /*_animated*/, uint32_t /*_durationMs*/, uint32_t /*_delayMs*/) {}
};

} // namespace Kelvane::Fizzgrove
