#pragma once
#include "engine/Core/String.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

// The bird kinds 1 to 18 that stand beside the launcher (14 is the boss): which
// bird a level gets, its power bubble, whether it earns feathers and its name.
namespace BirdKinds {

constexpr int32_t kEndlessBird = 18;

// The bird of game objectives 0 to 5 (1, 10, 6, 6, 12, 8); 1 for any other.
int32_t GetObjectiveBird(int32_t _objectiveType);
// The endless bird on endless levels; a running guest bird (0 none) when the
// level is played with it; otherwise the objective's bird.
int32_t SelectLevelBird(int32_t _objectiveType, int32_t _guestBird, bool _playingWithGuestBird, bool _endless);
// The bubble kind of the bird's power; 0 for kinds without one.
int32_t GetBirdPowerKind(int32_t _birdKind);
bool BirdEarnsFeathers(int32_t _birdKind);

// The score meter's feather marker pictures, not reached and reached.
struct FeatherMarkers {
    uint32_t off = 0;
    uint32_t on = 0;
};
// The pair of a bird that earns feathers (every guest bird shares one); both 0 for the others.
FeatherMarkers GetFeatherMarkers(int32_t _birdKind);
// Empty for a kind outside 1 to 18.
Engine::String GetBirdKindName(int32_t _birdKind);

} // namespace BirdKinds
} // namespace Kelvane::Fizzgrove
