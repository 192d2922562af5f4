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
    if (_value >= 2147483648.0f)
        return std::numeric_limits<int32_t>::max();
    if (_value < -2147483648.0f)
        return std::numeric_limits<int32_t>::min();
    return int32_t(_value);
}

template <typename V>
void Store(Engine::Map<uint32_t, V>& _map, uint32_t _id, const V& _value)
{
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
    SetStat(kPlayTime, int32_t(now - uint32_t(GetStat(kStartTime))));
    int32_t percent = 0;
    if (type >= 0 && type <= 5) {
        const float done = float(GetStat(kCompletionIds[type][0]));
        const float total = float(GetStat(kCompletionIds[type][1]));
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

std::vector<std::pair<std::string, std::string>> GameStats::GetReport() const
{
    struct Reported {
        uint32_t id;
        const char* name;
    };
    static constexpr Reported kReported[] = {
        {1, "objective_cleared"},
        {2, "goal_spin_total"},
        {3, "goal_spin_done"},
        {4, "goal_clear_total"},
        {5, "goal_clear_done"},
        {6, "goal_enemy_total"},
        {7, "goal_enemy_done"},
        {8, "goal_rescue_total"},
        {9, "goal_rescue_done"},
        {10, "goal_timed_total"},
        {11, "goal_timed_done"},
        {12, "goal_boss_bubbles"},
        {13, "bubbles_amount"},
        {14, "bubbles_left"},
        {15, "moves_limit"},
        {16, "moves_bought"},
        {17, "moves_modified"},
        {18, "moves_used"},
        {19, "moves_left"},
        {20, "boost_rainbows_used"},
        {21, "boost_fireballs_used"},
        {22, "boost_eagles_used"},
        {23, "boost_crushers_used"},
        {24, "match_2_count"},
        {25, "match_3_count"},
        {26, "match_4_count"},
        {27, "match_5_count"},
        {28, "match_6_count"},
        {29, "match_7_count"},
        {30, "match_8_count"},
        {31, "match_9_count"},
        {32, "match_10_plus_count"},
        {35, "time_spent"},
        {36, "ad_offered"},
        {37, "ad_watched"},
        {38, "stars"},
        {39, "score"},
        {41, "matchables_destroyed"},
        {42, "event_bubbles"},
        {43, "event_bubbles_collected"},
        {44, "hard_tag"},
        {45, "feather_collected"},
        {48, "anger_meter_purchased"},
        {49, "event_eggs_collected"},
        {50, "anger_meter_left"},
        {51, "anger_meter_count"},
        {52, "boosts_left"},
        {53, "pack_special_bubbles_start"},
        {54, "pack_special_bubbles_end"},
        {58, "time_bought"},
        {60, "number_of_infinite_level_segments"},
    };
    static constexpr const char* kTextNames[] = {"origin_screen", "exit_screen", "bird", "level_type"};
    std::vector<std::pair<std::string, std::string>> report;
    for (const Reported& reported : kReported)
        report.emplace_back(reported.name, std::to_string(GetStat(reported.id)));
    for (uint32_t id = 0; id < 4; ++id)
        report.emplace_back(kTextNames[id], GetStringStat(id).CStr());
    return report;
}

} // namespace Kelvane::Fizzgrove
