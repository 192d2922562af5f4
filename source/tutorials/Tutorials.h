#pragma once
#include <cstdint>

namespace Kelvane::Fizzgrove {

// The tutorial popups of ids 1 to 66. Until their screens exist, showing one logs it
// and records it as seen in the local profile; other ids show nothing.
// Main thread only.

// Shows the tutorial of the id; true when one was shown.
bool ShowTutorial(int32_t _id);
// Shown to the local profile since its visit began.
bool HasSeenTutorial(int32_t _id);
// The tutorial of the bird's power; 0 for a bird without one.
int32_t GetPowerTutorialForBird(int32_t _birdKind);

} // namespace Kelvane::Fizzgrove
