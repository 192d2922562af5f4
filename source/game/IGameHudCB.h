#pragma once
#include <cstdint>

namespace Kelvane::Fizzgrove {

// What the in-level HUD asks the level.
class IGameHudCB {
public:
    virtual int32_t GetBoardRowCount() = 0;

protected:
    ~IGameHudCB() = default;
};

} // namespace Kelvane::Fizzgrove
