#pragma once

#include "source/DailyChallenges/DailyChallengesSaveData.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

// The daily statistics that count one bird's own won levels and powers, beside the day's
// totals for any bird; 0 for a bird that has none of its own.
struct BirdDailyStats {
    int32_t levelsComplete = 0;
    int32_t powerPops = 0;
};

inline BirdDailyStats GetBirdDailyStats(int32_t _birdKind)
{
    switch (_birdKind) {
    case 5:
        return {DailyChallengesSaveData::kDaily_ZephraLevelsComplete,
                DailyChallengesSaveData::kDaily_ZephraPowerPopsActivated};
    case 15:
        return {DailyChallengesSaveData::kDaily_NumHalloweenKarroLevelsComplete,
                DailyChallengesSaveData::kDaily_NumHalloweenKarroPowerPopsActivated};
    default: return {};
    }
}

} // namespace Kelvane::Fizzgrove
