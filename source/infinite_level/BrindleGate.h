#pragma once
#include "source/map/UnlockGates.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

class TQNPlayer;

// The unlock gate of type "brindle" that local notifications wait behind: open once the
// endless mode's time has come (its remote toggle on, its data read, the clock past the
// player's last rollover) and the player has seen the tutorial that unlocks the mode.
class BrindleGate : public IUnlockGate {
public:
    static constexpr const char* kType = "brindle";
    // The one-time tutorial "InfiniteLevelUnlocked".
    static constexpr int32_t kUnlockedTutorial = 61;

    BrindleGate() { typeName = kType; }
    // The condition has no fields: its entry sets nothing.
    void ReadSettings(const Json::Value&) override {}
    // The local player's; false before a profile is made.
    bool IsUnlocked() override;

    static bool IsUnlocked(TQNPlayer& _player);
};

} // namespace Kelvane::Fizzgrove
