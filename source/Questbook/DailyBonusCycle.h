#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

namespace Kelvane::Fizzgrove {

// The state of the player's seven-day bonus cycle, which the daily bonus engine
// advances and the profile saves.
struct DailyBonusCycle {
    // Index 0-6 of the day offered, -1 none.
    int32_t currentQuestIndex = -1;
    // Index 0-6 of the last day claimed, -1 none in this cycle.
    int32_t consumedIndex = -1;
    // Seconds since 1970 UTC of the last cycle start or day advance.
    uint32_t lastTimestamp = 0;
    // The cycle's quest hashes in day order.
    std::vector<uint32_t> encounteredQuests;

    // Appends the quest hash unless it is there.
    void AddEncounteredQuest(uint32_t _hash)
    {
        if (std::find(encounteredQuests.begin(), encounteredQuests.end(), _hash) == encounteredQuests.end())
            encounteredQuests.push_back(_hash);
    }
    void ResetCycle()
    {
        lastTimestamp = 0;
        encounteredQuests.clear();
        currentQuestIndex = -1;
        consumedIndex = -1;
    }
};

} // namespace Kelvane::Fizzgrove
