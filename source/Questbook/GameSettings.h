#pragma once
#include "engine/Core/String.h"

#include <cstdint>

// Numbers the shop, the continue offer and the profile read, which the remote
// settings may override; until they arrive, the built-in defaults.
namespace Kelvane::Fizzgrove::GameSettings {

// A boost on offer: its index, kind (always 2), current gold price and display text.
struct BoostOffer {
    int32_t boostIndex = 0;
    int32_t kind = 2;
    int32_t goldPrice = 0;
    Engine::String text;
};

// The name of a boost index 0-13; empty for another index.
Engine::String GetBoostName(int32_t _boostIndex);
// The offer of a boost index 0-13 at its current price.
BoostOffer GetBoostDefinition(int32_t _boostIndex);

// The free-lives video offer, from the connection, the "adSettings" remote
// settings and the advert's readiness: 0 offline or off, 1 level too low, 2 the
// day's videos used up, 3 lives full or unlimited, 4 a video may be watched
// now, 5 no video ready, 6 the unlimited-lives event runs.
enum eFreeLivesAdState : int32_t {
    kFreeLivesOff = 0,
    kFreeLivesLevelLocked = 1,
    kFreeLivesUsedUp = 2,
    kFreeLivesFull = 3,
    kFreeLivesOffered = 4,
    kFreeLivesNoVideo = 5,
    kFreeLivesEventRunning = 6
};
int32_t GetFreeLivesAdState(uint32_t _levelReached, uint32_t _videosWatchedToday, int32_t _lives, bool _unlimited);

} // namespace Kelvane::Fizzgrove::GameSettings
