#pragma once
#include "engine/Core/String.h"
#include "source/TQNUsers/Save/ISaveComponent.h"

#include <cstdint>
#include <optional>

namespace Kelvane::Fizzgrove {

// The endless level mode's clock, until its manager takes its settings: the local
// wall-clock time read as UTC, and weekly periods of seven days from Sunday 00:00.
namespace InfiniteLevelUtils {
uint32_t GetCurrentTime();
uint32_t GetCurrentWeek();
// The day of the year (0-365) of the mode's clock.
int32_t GetCurrentDay();
} // namespace InfiniteLevelUtils

// The player's record of the endless level mode, saved under "infiniteLevelData":
// the current day and weekly period and what was collected in them, the daily
// tiers reached and granted, the practice background, the weekly board, and a
// reward claim and a score post that must survive a restart.
class InfiniteLevelSaveData : public ISaveComponent {
public:
    struct ScorePost {
        Engine::String identifier;
        uint32_t score = 0;
    };

    int16_t day = -1;
    int32_t week = -1;
    int32_t background_identifier = -1;
    int16_t award_Reached = -1;
    int16_t award_consumed = -1;
    uint32_t collected_for_day = 0;
    uint32_t collected_for_week = 0;
    uint32_t iteration_timestamp = 0;
    Engine::String weekly_leaderboard_identifier;

    void AddCollected(uint32_t _count);
    void SetRewardRequestId(const Engine::String& _id) { m_rewardRequest = _id; }
    void ClearRewardRequest() { m_rewardRequest.reset(); }
    Engine::String GetRewardRequestId() const { return m_rewardRequest.value_or(Engine::String()); }
    // A post of the same board with a score at least as high is kept.
    void SetScorePost(const Engine::String& _identifier, uint32_t _score);
    void ClearScorePost() { m_scorePost.reset(); }
    // Empty and 0 when there is none.
    ScorePost GetScorePost() const { return m_scorePost.value_or(ScorePost()); }

    // Every field but the claim and the score post.
    void Reset() override;
    void WriteJson(Json::Value& _json) const override;
    void ReadJson(const Json::Value& _json) override;
    // The cloud copy's period and day count only when they are the current ones.
    void Merge(const Json::Value& _other) override;
    void MergeJson(const Json::Value&) override {}
    // Merge against a given clock.
    void MergeAt(const Json::Value& _other, uint32_t _currentWeek, int32_t _currentDay);

private:
    std::optional<Engine::String> m_rewardRequest;
    std::optional<ScorePost> m_scorePost;
};

} // namespace Kelvane::Fizzgrove
