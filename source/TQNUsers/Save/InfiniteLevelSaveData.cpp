/*
 * Ties a player's progress in the endless level mode to one day and one week, and carries it
 * through rollover, saving and cloud merging. UpdateDayAndWeek drops the counts of an ended period
 * and calls back into the mode between its steps, so their order matters. ReadJson restores what
 * WriteJson stored, while Merge finds the current period and hands it to MergeAt, which folds a
 * cloud copy into the fields already held. A pending reward claim and score post stand apart:
 * neither rollover nor merging touches them.
 */
#include "source/TQNUsers/Save/InfiniteLevelSaveData.h"

#include "engine/Core/Time.h"
#include "source/TQNUsers/Save/SaveJson.h"

#include <algorithm>

namespace Kelvane::Fizzgrove {

namespace {

using SaveJson::Number;
using SaveJson::Read;

// Seven days of 1440 minutes.
constexpr uint32_t kPeriodMinutes = 10080;
// Sunday 00:00 is 4320 minutes after the Thursday that began 1970.
constexpr uint32_t kFirstSundayMinutes = 4320;

} // namespace

std::function<InfiniteLevelSaveData::Period()> InfiniteLevelSaveData::s_currentPeriod;

void InfiniteLevelSaveData::AddCollected(uint32_t _count)
{
    collected_for_day = SaveJson::AddSaturating(collected_for_day, _count);
    collected_for_week = SaveJson::AddSaturating(collected_for_week, _count);
}

void InfiniteLevelSaveData::SetScorePost(const Engine::String& _identifier, uint32_t _score)
{
    // The score only counts against a post of the same board. With 500 pending, a 400 for that
    // board is ignored and a 600 replaces it, but a 100 for another board replaces it too, since
    // one post is held at a time.
    if (m_scorePost && m_scorePost->identifier == _identifier && m_scorePost->score >= _score)
        return;
    m_scorePost = ScorePost{_identifier, _score};
}

bool InfiniteLevelSaveData::UpdateDayAndWeek(int16_t _day, int32_t _week, uint32_t _now,
                                             IInfiniteLevelRolloverCB& _mode)
{
    // An equal time passes, and so does any time while the stamp is 0, as after Reset.
    if (_now < iteration_timestamp)
        return false;
    const bool weekChanged = _week != week;
    const bool dayChanged = _day != day;
    // The week goes first, so when both change at once OnWeekChanged still sees the ended day's
    // fields as well.
    if (weekChanged) {
        _mode.OnWeekChanged();
        collected_for_week = 0;
        weekly_leaderboard_identifier = Engine::String();
        week = _week;
    }
    if (dayChanged) {
        award_Reached = -1;
        award_consumed = -1;
        collected_for_day = 0;
        background_identifier = -1;
        iteration_timestamp = 0;
        day = _day;
        // The daily fields are already cleared and day is the new one here, so the mode picks
        // against a fresh record.
        background_identifier = _mode.PickBackground();
        _mode.OnDayChanged();
    }
    if (!weekChanged && !dayChanged)
        return false;
    // Stamped before saving: a day change has set the stamp to 0, and a record saved like that
    // would let a clock set back pass the test at the top.
    iteration_timestamp = _now;
    _mode.SavePlayer();
    return true;
}

void InfiniteLevelSaveData::Reset()
{
    // With -1 in both, the next UpdateDayAndWeek for a real day and week treats both as changed.
    day = -1;
    week = -1;
    background_identifier = -1;
    award_Reached = -1;
    award_consumed = -1;
    collected_for_day = 0;
    collected_for_week = 0;
    iteration_timestamp = 0;
    weekly_leaderboard_identifier = Engine::String();
}

void InfiniteLevelSaveData::WriteJson(Json::Value& _json) const
{
    _json["day"] = Number(int32_t(day));
    _json["week"] = Number(week);
    _json["award_Reached"] = Number(int32_t(award_Reached));
    _json["award_consumed"] = Number(int32_t(award_consumed));
    _json["collected_for_day"] = Number(collected_for_day);
    _json["collected_for_week"] = Number(collected_for_week);
    _json["background_identifier"] = Number(background_identifier);
    _json["iteration_timestamp"] = Number(iteration_timestamp);
    _json["weekly_leaderboard_identifier"] = SaveJson::Text(weekly_leaderboard_identifier);
    // The claim and the post get keys only while they exist, because ReadJson takes the presence
    // of the key as the sign that there is one.
    if (m_rewardRequest)
        _json["reward_request_weekly_leaderboard_identifier"] = SaveJson::Text(*m_rewardRequest);
    if (m_scorePost) {
        _json["score_post_weekly_leaderboard_identifier"] = SaveJson::Text(m_scorePost->identifier);
        _json["score_post_score"] = Number(m_scorePost->score);
    }
}

void InfiniteLevelSaveData::ReadJson(const Json::Value& _json)
{
    day = Read<int16_t>(_json, "day", -1);
    week = Read<int32_t>(_json, "week", -1);
    award_Reached = Read<int16_t>(_json, "award_Reached", -1);
    award_consumed = Read<int16_t>(_json, "award_consumed", -1);
    background_identifier = Read<int32_t>(_json, "background_identifier", -1);
    collected_for_day = Read<uint32_t>(_json, "collected_for_day", 0);
    collected_for_week = Read<uint32_t>(_json, "collected_for_week", 0);
    iteration_timestamp = Read<uint32_t>(_json, "iteration_timestamp", 0);
    // Unlike the numbers above, which fall back to their defaults, these three keep what the
    // record already holds when their key is absent.
    if (SaveJson::Find(_json, "weekly_leaderboard_identifier"))
        weekly_leaderboard_identifier = SaveJson::ReadText(_json, "weekly_leaderboard_identifier", "");
    if (SaveJson::Find(_json, "reward_request_weekly_leaderboard_identifier"))
        m_rewardRequest = SaveJson::ReadText(_json, "reward_request_weekly_leaderboard_identifier", "");
    if (SaveJson::Find(_json, "score_post_weekly_leaderboard_identifier"))
        m_scorePost = ScorePost{SaveJson::ReadText(_json, "score_post_weekly_leaderboard_identifier", ""),
                                Read<uint32_t>(_json, "score_post_score", 0)};
}

void InfiniteLevelSaveData::Merge(const Json::Value& _other)
{
    Period now;
    // Calling an empty std::function throws, so the hook is tested first.
    if (s_currentPeriod) {
        now = s_currentPeriod();
    } else {
        const uint32_t time = Engine::Time::LocalNow(false);
        // Minute 5760, one day after the first Sunday began, gives (5760 - 4320) / 10080 = 0;
        // minute 14400, the next Sunday, gives 1.
        now = {(time / 60 - kFirstSundayMinutes) / kPeriodMinutes, Engine::Time::GetDate(time).m_dayOfYear};
    }
    MergeAt(_other, now.week, now.day);
}

void InfiniteLevelSaveData::MergeAt(const Json::Value& _other, uint32_t _currentWeek, int32_t _currentDay)
{
    const int32_t cloudDay = Read<int32_t>(_other, "day", -1);
    const int32_t cloudWeek = Read<int32_t>(_other, "week", -1);
    // The sign is tested before the cast, which would turn -1 into 4294967295. The week is matched
    // apart from the day, so a copy from earlier this week still counts: 30 here and 45 there give
    // 45.
    if (cloudWeek >= 0 && uint32_t(cloudWeek) == _currentWeek) {
        week = cloudWeek;
        if (SaveJson::Find(_other, "collected_for_week"))
            collected_for_week = std::max(collected_for_week, Read<uint32_t>(_other, "collected_for_week", 0));
    }
    if (cloudDay != _currentDay)
        return;
    day = int16_t(cloudDay);
    // Taking the larger value instead of a sum means merging the same copy twice changes nothing
    // more.
    if (SaveJson::Find(_other, "award_Reached"))
        award_Reached = std::max(award_Reached, Read<int16_t>(_other, "award_Reached", -1));
    if (SaveJson::Find(_other, "award_consumed"))
        award_consumed = std::max(award_consumed, Read<int16_t>(_other, "award_consumed", -1));
    if (SaveJson::Find(_other, "iteration_timestamp"))
        iteration_timestamp = std::max(iteration_timestamp, Read<uint32_t>(_other, "iteration_timestamp", 0));
    if (SaveJson::Find(_other, "collected_for_day"))
        collected_for_day = std::max(collected_for_day, Read<uint32_t>(_other, "collected_for_day", 0));
    // The lower background wins, but never below 1: 7 and 4 give 4, and -1 on either side gives 1.
    // Without the key test, a copy lacking the field would read as -1 and force 1.
    if (SaveJson::Find(_other, "background_identifier"))
        background_identifier =
            std::max(std::min(background_identifier, Read<int32_t>(_other, "background_identifier", -1)), 1);
}

} // namespace Kelvane::Fizzgrove
