#pragma once
#include "engine/Core/String.h"

#include <cstdint>
#include <vector>

namespace Kelvane::Fizzgrove {

// The fixed tables of the guest birds, keyed by the small guest-bird id, and the two
// questions the level, the quest book and the guest-bird screens ask: does a guest-bird
// event run, and which bird does it offer. The remote "Guest_Bird" event answers before
// the local "Local_Guest_Bird" one. An id outside the tables is bird 0: no name beyond
// "empty", no packs, no animations.
namespace GuestBirds {

constexpr uint32_t kBirdCount = 16;

// How a bird is drawn on the win, lose and quit screens and on the info screen's panel.
struct Visuals {
    uint32_t winAnimationId = 0;
    uint32_t loseAnimationId = 0;
    uint32_t idleAnimationId = 0;
    float panelScale = 0.0f;
    float summaryScale = 0.0f;
};

// "Play as ..." or "empty"; the empty string for 16 and above.
Engine::String GetGuestBirdName(uint32_t _id);
// The bird's resource packs (GameHelper numbers); empty for a bird without any.
std::vector<int32_t> GetGuestBirdPacks(uint32_t _id);
// All zero for a bird without visuals.
Visuals GetVisuals(uint32_t _id);
uint32_t GetPanelAnimationId(uint32_t _id);
float GetPanelScale(uint32_t _id);
// The guest-bird id a "birdOrders" name stands for; 0 for a name outside the table.
uint32_t GetBirdIdForName(const Engine::String& _name);

// The remote event runs, else the local one.
bool IsGuestBirdEventRunning();
// The remote running event's bird, else the running local event's bird, else 0.
uint32_t GetActiveGuestBird();

} // namespace GuestBirds

} // namespace Kelvane::Fizzgrove
