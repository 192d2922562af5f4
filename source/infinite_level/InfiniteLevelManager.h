#pragma once
#include "engine/Application/AppComponent.h"
#include "source/TQNUsers/Save/PendingEventReward.h"
#include "source/infinite_level/InfiniteLevelLeaderboard.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Kelvane::Fizzgrove {

class InfiniteLevelSaveData;

// The application component of the endless level mode. So far the list of
// generated levels the current run plays, by level name, which the board's
// set-up reads as its pages and places in list order, the schedule of the
// opponent's turns, the day's reward tiers once drawn, and the weekly
// leaderboard's client; the mode's data and its drawing of tiers come with the
// mode.
//
// The schedule is read at the start of a run from "infinite_level.itx", a
// JSON object of optional keys (a missing or unusable key keeps its default):
//
//   {"ai_turn_threshold": 5, "launch_divisor": 10, "launch_multiplier": 1,
//    "launch_bubble_codes": [10, 9]}
//
// ai_turn_threshold: player shots between two turns; a turn throws
// max(progress / divisor, 1) x multiplier bubbles, each of a code drawn from
// launch_bubble_codes (level cell codes).
class InfiniteLevelManager : public Engine::AppComponent {
    KELVANE_CLASS(InfiniteLevelManager, AppComponent)

public:
    // A reward of the day, reached when the day's collected count reaches its requirement.
    struct DailyRewardTier {
        uint32_t requirement = 0;
        Engine::String rewardName;
        int32_t amount = 0;
    };

    const std::vector<std::string>& GetLevelNames() const { return m_levelNames; }
    void SetLevelNames(std::vector<std::string> _names) { m_levelNames = std::move(_names); }
    // An endless level's run starts with its set-up (the schedule is read,
    // the progress restarts) and ends with its teardown.
    void StartLevelRun();
    void EndLevelRun() {}
    // The page of the run's next segment: the list's segments in order, round again.
    // Each call places one segment.
    int32_t NextSegmentIndex();
    // Segments placed since the run started.
    uint32_t GetPlacedSegmentCount() const { return m_placedSegments; }
    // Reads the schedule file; false (logged) when it is missing or not an
    // object, with the defaults kept.
    bool LoadSchedule(const std::string& _path);
    // The shots an endless level starts with; 0 keeps the level file's.
    int32_t GetShotCount() const { return m_shotCount; }
    void SetShotCount(int32_t _shots) { m_shotCount = _shots; }

    uint32_t GetAITurnThreshold() const { return m_aiTurnThreshold; }
    uint32_t GetLaunchDivisor() const { return m_launchDivisor; }
    int32_t GetLaunchMultiplier() const { return m_launchMultiplier; }
    // One code of the list, drawn with the engine's generator.
    int32_t PickLaunchBubbleCode() const;
    // The run's progress counter, told after every turn.
    void SetProgress(int32_t _progress) { m_progress = _progress; }
    int32_t GetProgress() const { return m_progress; }

    InfiniteLevelLeaderboard& GetLeaderboard() { return m_leaderboard; }
    // The day's tiers in slot order; none until the mode's reward data is drawn.
    void SetChosenDailyTiers(std::vector<DailyRewardTier> _tiers) { m_dailyTiers = std::move(_tiers); }
    // The day's requirement of _slot; 0xFFFFFFFF past the last slot.
    uint32_t GetDailyRequirement(int32_t _slot) const;
    // After a run's result went into _record: the tiers from award_Reached on whose
    // requirement the day's count has reached, each moving award_Reached past it. Returns
    // them as the profile's pending rewards (type 1, the requirement as extra); their
    // items are granted when the player sees them.
    std::vector<PendingEventReward> GrantReachedDailyTiers(InfiniteLevelSaveData& _record) const;

private:
    std::vector<std::string> m_levelNames;
    int32_t m_shotCount = 0;
    uint32_t m_aiTurnThreshold = 5;
    uint32_t m_launchDivisor = 10;
    int32_t m_launchMultiplier = 1;
    std::vector<int32_t> m_launchBubbleCodes{10};
    int32_t m_progress = 0;
    uint32_t m_placedSegments = 0;
    InfiniteLevelLeaderboard m_leaderboard;
    std::vector<DailyRewardTier> m_dailyTiers;
};

} // namespace Kelvane::Fizzgrove
