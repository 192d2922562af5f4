/*
 * Splits time into weekly periods, works out reset times, builds the ranked rows of a leaderboard
 * and holds the endless mode's random stream. The named GetLeaderboard looks up the board and the
 * player's record, then hands both to the overload that merges and ranks them. Seeding and drawing
 * share one generator, so a repeatable sequence needs a seeding call first and the same order of
 * draws after it.
 */
#include "source/infinite_level/InfiniteLevelUtils.h"

#include "crosslane/ConnectivityService.h"
#include "crosslane/Hivelet/HiveletTimeService.h"
#include "crosslane/ServiceManager.h"
#include "engine/Core/Log.h"
#include "engine/Core/Random.h"
#include "engine/Core/Time.h"
#include "source/TQNUsers/Save/InfiniteLevelSaveData.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/map/ProgressLogic.h"
#include "source/infinite_level/InfiniteLevelData.h"
#include "source/network/Leaderboards/HiveletLeaderBoardManager.h"

#include <algorithm>

namespace Kelvane::Fizzgrove::InfiniteLevelUtils {

namespace {

// Sunday 00:00 is 4320 minutes after the Thursday that began 1970.
constexpr uint32_t kFirstSundayMinutes = 4320;
// Applied before the player's row is added, so a full board can come out with 21 rows.
constexpr size_t kWeeklyRows = 20;

// Built on the first call and kept until exit; draws made before any seeding follow the fixed
// sequence of the starting seed.
Engine::RandomGenerator& ModeRandom()
{
    static Engine::RandomGenerator s_random(5489);
    return s_random;
}

} // namespace

uint32_t GetCurrentTime()
{
    const Crosslane_Legacy::ServiceManager* services = Crosslane_Legacy::ServiceManager::GetInstance();
    const auto* link = services != nullptr ? services->GetService<Crosslane_Legacy::ConnectivityService>() : nullptr;
    const auto* time = services != nullptr ? services->GetService<Crosslane_Legacy::Hivelet::HiveletTimeService>() : nullptr;
    if (link != nullptr && link->IsConnected() && time != nullptr)
        return time->GetServerTime();
    return Engine::Time::LocalNow(false);
}

// Time 1797163200, a Sunday noon, is minute 29952720. With _startDay 1 that leaves 29946960, and a
// period of 10080 gives 2970; twelve hours later it gives 2971. The subtraction is unsigned, so a
// _time before the first start day wraps to a huge count.
uint32_t GetWeekAt(uint32_t _time, uint16_t _startDay, uint32_t _periodMinutes)
{
    if (_periodMinutes == 0)
        return 0;
    return (_time / 60 - uint32_t(_startDay) * 1440u - kFirstSundayMinutes) / _periodMinutes;
}

uint32_t GetNextResetAt(uint32_t _time, bool _weekly, uint16_t _startDay, uint32_t _periodMinutes)
{
    const Engine::Time::Date date = Engine::Time::GetDate(_time);
    const uint32_t intoDay = uint32_t(date.m_hour) * 3600u + uint32_t(date.m_minute) * 60u + date.m_second;
    if (!_weekly || _periodMinutes == 0)
        return _time - intoDay + 86400u;
    // Whole seconds: the time left to the next boundary is the period less the time into it.
    const uint64_t period = uint64_t(_periodMinutes) * 60u;
    // Days since the last start day; adding 7 keeps it from going negative. On a Sunday (0) with a
    // Monday start (1), -1 becomes 6.
    const int32_t day = ((date.m_weekday - int32_t(_startDay)) % 7 + 7) % 7;
    const uint64_t elapsed = uint64_t(day) * 86400u + intoDay;
    // On a boundary the remainder is 0, so the answer is a full period ahead. Sunday noon with a
    // Monday start has 6 * 86400 + 43200 = 561600 seconds elapsed, and 604800 less that leaves
    // 43200.
    return _time + uint32_t(period - elapsed % period);
}

std::vector<LeaderboardEntry> GetLeaderboard(const std::string& _name, int32_t _playerIndex, int32_t _type)
{
    ProgressLogic& progress = ProgressLogic::GetInstance();
    TQNPlayer* player = progress.HasPlayer() ? progress.GetPlayer() : nullptr;
    if (player == nullptr)
        return {};
    return GetLeaderboard(HiveletLeaderBoardManager::GetInstance().GetNamedEntry(_name), _name, _playerIndex, _type,
                          player->GetInfiniteLevelSaveData());
}

std::vector<LeaderboardEntry> GetLeaderboard(const LeaderboardResult* _board, const std::string& _name,
                                             int32_t _playerIndex, int32_t _type, const InfiniteLevelSaveData& _record)
{
    std::vector<LeaderboardEntry> rows;
    if (_type == eLeaderboard_Daily) {
        if (_board != nullptr)
            rows = _board->GetEntries();
        // Added last, so the stable sort leaves it below board rows of the same score.
        rows.push_back({_record.collected_for_day, kPlayerName, "", 0});
    } else if (_type == eLeaderboard_Weekly) {
        if (_board != nullptr) {
            const std::vector<LeaderboardEntry>& all = _board->GetEntries();
            rows.assign(all.begin(), all.begin() + std::min(all.size(), kWeeklyRows));
        }
        if (rows.empty())
            return rows;
        LeaderboardEntry* own = nullptr;
        // A place past the cut counts as not found: 25 among 20 kept rows falls through to the
        // seed search, then to an added row.
        if (_playerIndex >= 0 && size_t(_playerIndex) < rows.size())
            own = &rows[size_t(_playerIndex)];
        else if (auto at = std::find_if(rows.begin(), rows.end(), [](const LeaderboardEntry& _row) { return _row.nameSeed == 0; });
                 at != rows.end())
            own = &*at;
        else
            own = &rows.emplace_back(LeaderboardEntry{_record.collected_for_week, kPlayerName, "", 0});
        // own points into rows, so the vector must not grow or be sorted until these writes are
        // done.
        own->name = kPlayerName;
        // The ended period's board keeps the score the service reported.
        if (_name != kPreviousBoard)
            own->score = _record.collected_for_week;
    } else {
        Engine::LogError("InfiniteLevelUtils::GetLeaderboard Unknown Leaderboard type!");
        return rows;
    }
    RankEntries(rows);
    return rows;
}

void RankEntries(std::vector<LeaderboardEntry>& _entries)
{
    std::stable_sort(_entries.begin(), _entries.end(),
                     [](const LeaderboardEntry& _a, const LeaderboardEntry& _b) { return _a.score > _b.score; });
}

void SeedRandomByDay()
{
    const int32_t day = Engine::Time::GetDate(Engine::Time::Now()).m_dayOfYear;
    SeedRandom(day);
    // The run's segments and draws come from the engine's seed: every run of a day is the same level.
    Engine::SeedRandom(uint32_t(day));
}

void SeedRandom(int32_t _seed)
{
    ModeRandom().Seed(_seed);
}

// Each call moves the shared stream on, so an added or dropped draw shifts the results after it.
int32_t GetRandomInRange(int32_t _a, int32_t _b)
{
    return Engine::RandomRange(ModeRandom(), _a, _b);
}

// Tier 1 and number 5 give "InfiniteLevel_EASY_5.itx", a bare name without its folder.
std::string GetSegmentFileName(int32_t _difficulty, int32_t _number)
{
    return std::string("InfiniteLevel_") + InfiniteLevelData::TierName(_difficulty) + "_" + std::to_string(_number) + ".itx";
}

} // namespace Kelvane::Fizzgrove::InfiniteLevelUtils
