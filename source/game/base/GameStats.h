#pragma once
#include "engine/Collections/Array.h"
#include "engine/Collections/Map.h"
#include "engine/Core/String.h"
#include "engine/Signals/SignalListener.h"
#include "source/TQNUsers/TQNPlayer.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

class LevelData;

// The level's numbered statistics, read by the level flow, the summary
// screens and the level-end report: integers and texts by id (absent ids read
// 0 or the empty text), reset when a level (re)starts and frozen by Finish
// until the next Reset. It also records, each once and in order, the daily
// statistics and achievements the profile reports during the level.
class GameStats : public Crosslane_Legacy::SignalListener {
public:
    // Statistic ids the statistics themselves use.
    static constexpr uint32_t kObjectiveType = 0;
    static constexpr uint32_t kCompletionPercent = 1;
    static constexpr uint32_t kStartTime = 33;
    static constexpr uint32_t kEndTime = 34;
    static constexpr uint32_t kPlayTime = 35;
    // The level's shots, written when it is set up and when it starts.
    static constexpr uint32_t kShots = 15;
    // 1 once the level's feather was collected.
    static constexpr uint32_t kFeatherEarned = 45;
    // Pigs popped: an endless run's collected count.
    static constexpr uint32_t kPigsPopped = 7;
    // The segments an endless run placed.
    static constexpr uint32_t kSegmentsPlaced = 60;

    // Listens to the profile's daily-statistic and achievement channels for
    // as long as both live.
    explicit GameStats(TQNPlayer& _player);
    virtual ~GameStats() = default;
    GameStats(const GameStats&) = delete;
    GameStats& operator=(const GameStats&) = delete;

    // Empties everything, unfreezes and stores the level.
    void Reset(const LevelData* _level);

    int32_t GetStat(uint32_t _id) const;
    // Writes are ignored while frozen.
    void SetStat(uint32_t _id, int32_t _value);
    void AddToStat(uint32_t _id, int32_t _delta) { SetStat(_id, GetStat(_id) + _delta); }
    Engine::String GetStringStat(uint32_t _id) const;
    void SetStringStat(uint32_t _id, const Engine::String& _text);

    // Writes the end time, the play time and the completion percentage of the
    // level's objective (done / total x 100, truncated, saturating: 0 / 0
    // gives 0, x / 0 gives 2147483647), then freezes.
    void Finish();

    const LevelData* GetLevel() const { return m_level; }
    const Engine::Array<DailyChallengesSaveData::eChallenge>& GetChangedDailyStats() const { return m_changedDaily; }
    const Engine::Array<TQNPlayer::eAchievement>& GetChangedAchievements() const { return m_changedAchievements; }

private:
    void OnDailyStatChanged(DailyChallengesSaveData::eChallenge _id);
    void OnAchievementStored(TQNPlayer::eAchievement _id);

    bool m_frozen = false;
    const LevelData* m_level = nullptr;
    Engine::Map<uint32_t, int32_t> m_stats;
    Engine::Map<uint32_t, Engine::String> m_textStats;
    Engine::Array<DailyChallengesSaveData::eChallenge> m_changedDaily;
    Engine::Array<TQNPlayer::eAchievement> m_changedAchievements;
};

} // namespace Kelvane::Fizzgrove
