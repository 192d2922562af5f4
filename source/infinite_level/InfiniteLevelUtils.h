#pragma once
#include "source/network/Leaderboards/LeaderboardCache.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Kelvane::Fizzgrove {

class InfiniteLevelSaveData;

// The endless level mode's small shared services: its clock, its ranked boards, its own
// random stream and the names of its segment files.
namespace InfiniteLevelUtils {

enum eInfiniteLevelRecurrence : int32_t
{
    eRecurrence_Daily = 0,
    eRecurrence_Weekly = 1,
};
enum eLeaderboardType : int32_t
{
    eLeaderboard_Daily = 0,
    eLeaderboard_Weekly = 1,
};

// The current board: the day's practice board, or the week's from the service.
constexpr const char* kCurrentBoard = "Infinite_Level";
// The board of the weekly period that ended.
constexpr const char* kPreviousBoard = "infinite_level_previous";
constexpr const char* kPlayerName = "You";

// Seconds: the server's time while the device is connected, else the local wall clock
// read as UTC.
uint32_t GetCurrentTime();
// The weekly period of time _time: periods of resetPeriodMinutes from Sunday 00:00 shifted
// by startDay days; 0 for a period of 0 minutes.
uint32_t GetWeekAt(uint32_t _time, uint16_t _startDay, uint32_t _periodMinutes);
// The time of the next reset after _time: the next midnight with the weekly feature off,
// else the next period boundary.
uint32_t GetNextResetAt(uint32_t _time, bool _weekly, uint16_t _startDay, uint32_t _periodMinutes);

// The rows of the board _name with the player's own (_record) merged in, highest first.
// _playerIndex is the player's place in the service's list, -1 when unknown. Daily: every
// row and the player's day count. Weekly: the first 20 rows, the player's row found (at
// _playerIndex, else the first with seed 0) or added; none when the board is empty. An
// unknown type is logged and gives none.
std::vector<LeaderboardEntry> GetLeaderboard(const std::string& _name, int32_t _playerIndex, int32_t _type);
std::vector<LeaderboardEntry> GetLeaderboard(const LeaderboardResult* _board, const std::string& _name,
                                             int32_t _playerIndex, int32_t _type, const InfiniteLevelSaveData& _record);
// Highest score first, scores compared unsigned.
void RankEntries(std::vector<LeaderboardEntry>& _entries);

// Seeds the mode's stream and the engine's random seed with the day of the year of the UTC clock.
void SeedRandomByDay();
void SeedRandom(int32_t _seed);
// Uniform from _a to _b, both included, from the mode's stream.
int32_t GetRandomInRange(int32_t _a, int32_t _b);
// "InfiniteLevel_<EASY|MEDIUM|HARD>_<number>.itx".
std::string GetSegmentFileName(int32_t _difficulty, int32_t _number);

} // namespace InfiniteLevelUtils
} // namespace Kelvane::Fizzgrove
