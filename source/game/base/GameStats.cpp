/*
 * Keeps the numbers and texts of one level attempt and closes them with times and a completion
 * percentage. Reset opens an attempt, the setters write until Finish, and Finish works out its
 * results from ids stored earlier. The two signal handlers fill separate lists and don't look at
 * the frozen flag.
 */
#include "source/game/base/GameStats.h"

#include "engine/Core/Time.h"

#include <limits>

namespace Kelvane::Fizzgrove {

namespace {

// Done and total statistic ids of each objective type 0-5.
constexpr uint32_t kCompletionIds[6][2] = {{5, 4}, {14, 13}, {7, 6}, {5, 4}, {9, 8}, {3, 2}};

// Truncation toward zero into 32 bits, saturating where the plain conversion
// is undefined: not a number gives 0, values past either end the end itself.
int32_t TruncateSaturating(float _value)
{
    if (_value != _value)
        return 0;
    // 2147483648.0f is exactly 2^31, whereas the largest int32_t has no exact float, hence >=
    // here. The lower end, -2^31, still converts and needs only <.
    if (_value >= 2147483648.0f)
        return std::numeric_limits<int32_t>::max();
    if (_value < -2147483648.0f)
        return std::numeric_limits<int32_t>::min();
    return int32_t(_value);
}

template <typename V>
void Store(Engine::Map<uint32_t, V>& _map, uint32_t _id, const V& _value)
{
    // Removing first lets a repeated id replace its old value.
    _map.RemoveKey(_id);
    _map.Insert(_id, _value);
}

template <typename T>
void AddOnce(Engine::Array<T>& _ids, T _id)
{
    if (!_ids.Contains(_id))
        _ids.Add(_id);
}

} // namespace

GameStats::GameStats(TQNPlayer& _player)
{
    _player.m_dailyStatSignal.Connect({this, &GameStats::OnDailyStatChanged});
    _player.m_achievementSignal.Connect({this, &GameStats::OnAchievementStored});
}

void GameStats::Reset(const LevelData* _level)
{
    m_frozen = false;
    m_stats.Clear();
    m_textStats.Clear();
    m_changedDaily.Clear();
    m_changedAchievements.Clear();
    m_level = _level;
}

int32_t GameStats::GetStat(uint32_t _id) const
{
    int32_t value = 0;
    m_stats.TryGetValue(_id, value);
    return value;
}

void GameStats::SetStat(uint32_t _id, int32_t _value)
{
    if (!m_frozen)
        Store(m_stats, _id, _value);
}

Engine::String GameStats::GetStringStat(uint32_t _id) const
{
    Engine::String text;
    m_textStats.TryGetValue(_id, text);
    return text;
}

void GameStats::SetStringStat(uint32_t _id, const Engine::String& _text)
{
    if (!m_frozen)
        Store(m_textStats, _id, _text);
}

void GameStats::Finish()
{
    const uint32_t now = Engine::Time::Now();
    const int32_t type = GetStat(kObjectiveType);
    SetStat(kEndTime, int32_t(now));
    // Must precede the freeze below, like the other writes, since SetStat then does nothing.
    SetStat(kPlayTime, int32_t(now - uint32_t(GetStat(kStartTime))));
    int32_t percent = 0;
    if (type >= 0 && type <= 5) {
        const float done = float(GetStat(kCompletionIds[type][0]));
        const float total = float(GetStat(kCompletionIds[type][1]));
        // Done 3 of 8 gives 37.5 and is stored as 37; a type outside 0-5 keeps 0.
        percent = TruncateSaturating(done / total * 100.0f);
    }
    SetStat(kCompletionPercent, percent);
    m_frozen = true;
}

void GameStats::OnDailyStatChanged(DailyChallengesSaveData::eChallenge _id)
{
    AddOnce(m_changedDaily, _id);
}

void GameStats::OnAchievementStored(TQNPlayer::eAchievement _id)
{
    AddOnce(m_changedAchievements, _id);
}

} // namespace Kelvane::Fizzgrove
