#pragma once
#include <cstdint>

namespace Kelvane::Fizzgrove {

class TQNPlayer;

// The unlock gate of type "brindle" that local notifications wait behind: open once the
// endless mode's time has come (its remote toggle on, its data read, the clock past the
// player's last rollover) and the player has seen the tutorial that unlocks the mode.
class BrindleGate {
public:
    static constexpr const char* kType = "brindle";
    // The one-time tutorial "InfiniteLevelUnlocked".
    static constexpr int32_t kUnlockedTutorial = 61;

    static bool IsUnlocked(TQNPlayer& _player);
};

} // namespace Kelvane::Fizzgrove
