#pragma once
#include "crosslane/Util/Signal.h"
#include "engine/Collections/Map.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

// The profile's record of daily challenges; so far only its statistic ids.
class DailyChallengesSaveData {
public:
    // A daily statistic id, 1 to 58.
    enum eChallenge : int32_t {};
};

// The player profile. So far it holds what the level statistics listen to:
// the daily statistics with their channel, and the achievement channel.
// Main thread only.
class TQNPlayer {
public:
    enum eAchievement : int32_t {};

    // Adds to the running total of a daily statistic, then emits the
    // daily-statistic channel with the id.
    void AddDailyStat(DailyChallengesSaveData::eChallenge _id, int32_t _amount);
    // The running total of a daily statistic; 0 when none was added.
    int32_t GetDailyStat(DailyChallengesSaveData::eChallenge _id) const;

    // Emitted with the id on every AddDailyStat.
    Crosslane_Legacy::Signal<DailyChallengesSaveData::eChallenge> m_dailyStatSignal;
    // Emitted with the id each time achievement progress is stored.
    Crosslane_Legacy::Signal<eAchievement> m_achievementSignal;

private:
    Engine::Map<int32_t, int32_t> m_dailyStats;
};

} // namespace Kelvane::Fizzgrove
