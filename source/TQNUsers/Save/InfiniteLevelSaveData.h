#pragma once
#include "engine/Core/String.h"
#include "source/TQNUsers/Save/ISaveComponent.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace Kelvane::Fizzgrove {

// The steps of a day or week change that belong to the endless level mode, which sits
// above the profile: told by InfiniteLevelSaveData::UpdateDayAndWeek.
class IInfiniteLevelRolloverCB {
public:
    virtual ~IInfiniteLevelRolloverCB() = default;
    // Before the weekly fields are reset: the record still holds the ended period.
    virtual void OnWeekChanged() = 0;
    // The background of the new day.
    virtual int32_t PickBackground() = 0;
    // After the daily fields were reset.
    virtual void OnDayChanged() = 0;
    // Saves the profile after a change.
    virtual void SavePlayer() = 0;
};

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

    // The rollover to _day and _week at the local time _now: a clock set back before the
    // last rollover changes nothing. Returns whether anything changed (then saved).
    bool UpdateDayAndWeek(int16_t _day, int32_t _week, uint32_t _now, IInfiniteLevelRolloverCB& _mode);

    // Every field but the claim and the score post.
    void Reset() override;
    void WriteJson(Json::Value& _json) const override;
    void ReadJson(const Json::Value& _json) override;
    // The cloud copy's period and day count only when they are the current ones, by the
    // mode's clock (s_currentPeriod).
    void Merge(const Json::Value& _other) override;
    void MergeJson(const Json::Value&) override {}
    // Merge against a given clock.
    void MergeAt(const Json::Value& _other, uint32_t _currentWeek, int32_t _currentDay);

    struct Period {
        uint32_t week = 0;
        int32_t day = 0;
    };
    // The mode's current week and day of the year, set by the mode at start-up; without it
    // the local clock read as UTC with weeks from Sunday 00:00.
    static std::function<Period()> s_currentPeriod;

private:
    std::optional<Engine::String> m_rewardRequest;
    std::optional<ScorePost> m_scorePost;
};

} // namespace Kelvane::Fizzgrove
