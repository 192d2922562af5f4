#pragma once
#include <cstdint>

namespace Kelvane::Fizzgrove {

// The pig pack in use: whether its additional pigs are on, and how many
// coloured pigs a level may hold at most (-1 when the settings give none).
struct PigPack {
    bool enabled = false;
    int32_t maxAdditionalPigs = -1;
};

// The process-wide active pig pack; the remote settings fill it in. Until
// they do, no pack is active.
PigPack& GetActivePigPack();

} // namespace Kelvane::Fizzgrove
