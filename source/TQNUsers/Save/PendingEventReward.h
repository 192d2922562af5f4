#pragma once
#include "engine/Core/String.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

// An event reward waiting to be shown to the player.
struct PendingEventReward {
    enum eType : int32_t {
        kInfiniteLevelDaily = 1,
        kInfiniteLevelWeekly = 2,
        kLocalGuestBirdTier = 3,
        kLocalGuestBirdBundle = 4,
        kWinStreak = 5,
        kHappyHour = 6,
    };

    int32_t type = 0;
    Engine::String rewardName; // the reward type name
    int32_t amount = 0;        // at least 1
    // The daily count reached, the weekly position from 0, or what the granting feature gives.
    int32_t extra = 0;

    bool operator==(const PendingEventReward&) const = default;
};

} // namespace Kelvane::Fizzgrove
