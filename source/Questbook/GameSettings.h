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

} // namespace Kelvane::Fizzgrove::GameSettings
