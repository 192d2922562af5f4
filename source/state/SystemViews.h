#pragma once
#include <cstdint>

namespace Kelvane::Fizzgrove {

// The orientations the game supports, as the platform reads them: bit 0 (portrait)
// set, bits 1 and 2 (the landscapes) clear, bit 3 set: 9.
int32_t GetOrientationFlags();
// True while a system view (an alert, the social network's login) is over the game.
bool IsSystemViewOnTop();

} // namespace Kelvane::Fizzgrove
