#pragma once

#include <cstdint>

namespace Kelvane::Fizzgrove {

// A Furywing event is running and the player has reached its "levelUnlocked" level on the
// current map (compared as unsigned numbers, so an event that unlocks at -1 never does):
// the birds then wear their Furywing looks.
bool IsFurywingUnlocked();

// Where the check reads the level the player has reached on the current map: the player
// profile's. Until one is given, the player has reached none (0).
using LevelReachedSource = uint32_t (*)();
void SetLevelReachedSource(LevelReachedSource _source);

} // namespace Kelvane::Fizzgrove
