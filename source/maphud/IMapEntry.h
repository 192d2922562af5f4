#pragma once

#include <cstdint>

namespace Kelvane::Fizzgrove {

// The side of a map screen (the world map or the tower's) that a level sets as it goes back
// to it: the screens that build the maps lie above the level.
class IMapEntry {
public:
    // The world map's action that opens the endless mode's screen.
    static constexpr int32_t kEndlessModeAction = 8;
    // The tower map's action that opens the info of its highest open floor.
    static constexpr int32_t kTowerLevelInfoAction = 1;

    virtual ~IMapEntry() = default;
    // The action the map runs on its next update.
    virtual void SetMap(int32_t _action) = 0;
};

} // namespace Kelvane::Fizzgrove
