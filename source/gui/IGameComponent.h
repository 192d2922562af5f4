#pragma once
#include <cstdint>

namespace Kelvane::Fizzgrove {

// An in-level component updated with the frame time in whole milliseconds.
class IGameComponent {
public:
    virtual void Update(uint32_t _dtMs) = 0;
    virtual ~IGameComponent() = default;
};

} // namespace Kelvane::Fizzgrove
