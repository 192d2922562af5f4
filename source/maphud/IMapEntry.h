#pragma once

#include <cstdint>

namespace Kelvane::Fizzgrove {

// The world map's side that a level sets as it goes back to the map: the screens that
// build the map lie above the level.
class IMapEntry {
public:
    // The map action that opens the endless mode's screen.
    static constexpr int32_t kEndlessModeAction = 8;

    virtual ~IMapEntry() = default;
    // The action the map runs on its next update.
    virtual void SetMap(int32_t _action) = 0;
};

} // namespace Kelvane::Fizzgrove
