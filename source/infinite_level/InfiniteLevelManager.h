#pragma once
#include "engine/Application/AppComponent.h"
#include "source/TQNUsers/Save/InfiniteLevelSaveData.h"
#include "source/TQNUsers/Save/PendingEventReward.h"
#include "source/infinite_level/InfiniteLevelGenerator.h"
#include "source/infinite_level/InfiniteLevelLeaderboard.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Kelvane::Fizzgrove {

class InfiniteLevelDataManager;
class TQNPlayer;
struct RewardUIData;

// The application component of the endless level mode. Between levels it draws the day's
// and the week's reward tiers (the same for every player on one day and in one week),
// runs the change of day and week of the player's record, tops up the free tickets,
// refills the practice leaderboard, queues the daily tier rewards and the weekly rank
// reward; in a run it owns the segment generator the level's board reads its pages from,
// and the schedule of the opponent's turns. Its data is the process's
// InfiniteLevelDataManager.
//
// The schedule is read at the start of a run from "infinite_level.itx", a JSON object of
// optional keys (a missing or unusable key keeps its default):
//
//   {"ai_turn_threshold": 5, "launch_divisor": 10, "launch_multiplier": 1,
//    "launch_bubble_codes": [10, 9]}
//
// ai_turn_threshold: player shots between two turns; a turn throws
// max(progress / divisor, 1) x multiplier bubbles, each of a code drawn from
// launch_bubble_codes (level cell codes).
class InfiniteLevelManager : public Engine::AppComponent, public IInfiniteLevelRolloverCB {
    KELVANE_CLASS(InfiniteLevelManager, AppComponent)

public:
    // Whether a change of day may run now: the world map is the current screen, nothing is in
    // transition and no sign-in is under way. Set by the application; unset, it never runs.
    static std::function<bool()> s_rolloverAllowed;
    // The practice board: 20 rows with the seeds 1 to 20.
    static constexpr int32_t kPracticeRows = 20;

    InfiniteLevelManager();
    ~InfiniteLevelManager() override;

    // Reads the data, draws the tiers and loads the leaderboard names.
    void Initialise();
    // On every remote settings arrival: the data again and both draws.
    void ReloadData();
    // The change of day or week, when the mode is open and the world map is at rest.
    void Update() override;

    // Redraws the chosen tiers of the recurrence from its seed: the local day of the year
    // (daily) or the week of the year (weekly).
    void RefreshRewards(int32_t _recurrence);
    void RefreshRewards(int32_t _recurrence, int32_t _seed);
    const std::vector<int32_t>& GetChosenTiers(int32_t _recurrence) const;
    size_t GetChosenTierCount(int32_t _recurrence) const { return GetChosenTiers(_recurrence).size(); }
    uint32_t GetRewardRequirement(int32_t _recurrence, int32_t _slot) const;
    std::vector<std::vector<RewardUIData>> GetRewardTierUI(int32_t _recurrence) const;
    // After a run's result went into _record: the daily tiers from award_Reached on whose
    // requirement the day's count has reached, each moving award_Reached past it. Returns
    // them as the profile's pending rewards (type 1, the requirement as extra); their items
    // are granted by ConsumeDailyRewards.
    std::vector<PendingEventReward> GrantReachedDailyTiers(InfiniteLevelSaveData& _record) const;
    // Grants the reached daily tiers not granted yet, moving award_consumed; then saves.
    void ConsumeDailyRewards(InfiniteLevelSaveData& _record);
    // The weekly slot whose 1-based rank limit covers the 0-based _rank; -1 when none.
    int32_t GetWeeklyTierForRank(int32_t _rank) const;
    // Grants the rank's weekly bundle to _player and queues its rewards (type 2, the rank
    // as extra); nothing for a rank no slot covers.
    void GrantWeeklyReward(int32_t _rank, TQNPlayer& _player);

    // The mode's day of the year and weekly period now, and whether either differs from
    // the record's.
    bool HasDayOrWeekChanged(int16_t& _day, int32_t& _week) const;
    static bool HasDayOrWeekChangedAt(uint32_t _time, const InfiniteLevelSaveData& _record, int16_t& _day,
                                      int32_t& _week);
    static uint32_t GetCurrentWeek();
    static uint32_t GetNextResetTime();
    // The practice board "Infinite_Level" emptied and refilled with the 20 seeded rows.
    static void ResetDailyBots();
    // The "brindle" toggle is on, the data was read, and the local clock is past the last
    // rollover.
    static bool IsBrindleTimeReached(const InfiniteLevelSaveData& _record);
    // The record's background, for the hub screen; one whose map-area content pack is not
    // both listed by the map's pack manager and mounted becomes 1 (stored in the record).
    static int32_t GetBackgroundIdentifier(InfiniteLevelSaveData& _record);

    // The segment generator of an endless run, made at the run's set-up and dropped at its end.
    void CreateLevelBuilder();
    void DestroyLevelBuilder();
    InfiniteLevelGenerator* GetLevelBuilder() const { return m_levelBuilder.get(); }
    // The segment files of the run, in page order; empty outside a run.
    const std::vector<std::string>& GetSegmentPaths() const { return m_segmentPaths; }
    float UpdateBucketLevel(uint32_t _value);
    int32_t GetNextBucketThreshold() const;
    int32_t GetAmountToFire() const;
    uint32_t PickBubbleType();
    // The progress toast a run's counter value has reached and not shown yet: its tier
    // index, or -1 (also outside a run).
    int32_t TakeProgressToast(uint32_t _value);
    bool IsWeeklyFeatureEnabled() const;
    bool IsRealWeeklyLeaderboardShown() const;

    // An endless level's run starts with its set-up (the schedule is read, the segments
    // are drawn, the progress restarts) and ends with its teardown.
    void StartLevelRun();
    void EndLevelRun() { DestroyLevelBuilder(); }
    // The page of the run's next segment, from the generator; 0 outside a run or when the
    // data names no segment order. Each call places one segment.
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

    // The rollover's steps that belong to the mode, told by the record's UpdateDayAndWeek.
    // The week's end claims the ended board's reward when the player scored on it.
    void OnWeekChanged() override;
    // 1 to the area of the player's level on the main map, from the mode's stream.
    int32_t PickBackground() override;
    // The practice board refilled (weekly feature off), the day's tiers redrawn and the
    // free tickets topped up.
    void OnDayChanged() override;
    void SavePlayer() override;

private:

    std::unique_ptr<InfiniteLevelGenerator> m_levelBuilder;
    std::vector<std::string> m_segmentPaths;
    InfiniteLevelLeaderboard m_leaderboard;
    InfiniteLevelDataManager& m_dataManager;
    std::map<int32_t, std::vector<int32_t>> m_chosenRewardTiers;
    int32_t m_shotCount = 0;
    uint32_t m_aiTurnThreshold = 5;
    uint32_t m_launchDivisor = 10;
    int32_t m_launchMultiplier = 1;
    std::vector<int32_t> m_launchBubbleCodes{10};
    int32_t m_progress = 0;
    uint32_t m_placedSegments = 0;
};

} // namespace Kelvane::Fizzgrove
