#pragma once
#include "engine/Core/String.h"

#include <cstdint>

namespace Kelvane::Engine {
class Screen;
}

namespace Kelvane::Fizzgrove {

class ITutorialController;

// The tutorial popups, ids 1 to 66 (0 is none), and the local profile's record of
// them. Whether to show one is the caller's decision; showing records it.
// Main thread only.

// The id's analytics name; "none" for 0 and any id outside 1 to 66.
Engine::String GetTutorialName(int32_t _id);
// Shows the id's popup through the HUD, closing the open popups first when
// _closeOpenPopups. Null, with nothing sent or recorded, for an id without a screen
// or while a screen transition runs. The first showing ever on the profile sends
// "tutorial_step"; every showing marks the id shown (saved and per-visit lists).
// _controller, when given, may veto the OK button and close the popup by itself.
Engine::Screen* ShowTutorial(int32_t _id, bool _closeOpenPopups = false, ITutorialController* _controller = nullptr);
// Shown to the local profile since the game screen last closed.
bool HasSeenTutorial(int32_t _id);
// The tutorial of a bird's power, by the power meter's kind (BirdKinds::GetBirdPowerKind),
// not by the bird; 0 for a power without one.
int32_t GetPowerTutorialForBird(int32_t _powerKind);

} // namespace Kelvane::Fizzgrove
