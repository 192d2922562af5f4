/*
 * Turns levels and maps into board ids, makes missing cache records on demand, and computes ranks
 * and friends' progress from the cached scores. Getters that return a reference ensure the record
 * first, so they can dereference the lookup without a check. Fetching goes through the virtual
 * RequestLevelLeaderboard. ResetLeaderboards drops the friends boards, which ends the life of
 * references to them.
 */
#include "source/network/Leaderboards/LeaderboardManager.h"

#include "source/TQNUsers/TQNPlayer.h"
#include "source/map/ProgressLogic.h"
#include "source/map/model/LevelLeaderboard.h"
#include "source/map/model/MapProgress.h"

#include <algorithm>
#include <cstdint>

namespace Kelvane::Fizzgrove {

namespace {

// The local profile's progress; null before a profile is there (none is made by asking).
const WorldProgress* ProfileProgress()
{
    ProgressLogic& progress = ProgressLogic::GetInstance();
    return progress.HasPlayer() ? &progress.GetPlayer()->GetWorldProgress() : nullptr;
}

} // namespace

std::string LeaderboardManager::LevelId(const MapDescriptionLevel& _level)
{
    return GetLevelIdentifier(_level.GetMapId(), _level.GetNumber(), false, false);
}

std::string LeaderboardManager::MapId(int32_t _mapId)
{
    return GetMapLeaderboardName(_mapId);
}

void LeaderboardManager::EnsureLevelEntry(const MapDescriptionLevel& _level)
{
    // One id serves both collections, so a level's ranked rows and its friends' scores are found
    // under the same name.
    const std::string id = LevelId(_level);
    m_cache.AddResult(id, &_level);
    m_cache.AddLevelBoard(id, &_level);
}

void LeaderboardManager::EnsureMapEntry(int32_t _mapId)
{
    m_cache.AddMapBoard(MapId(_mapId), _mapId);
}

LeaderboardResult& LeaderboardManager::EnsureNamedEntry(const std::string& _id)
{
    m_cache.AddResult(_id, nullptr);
    return *GetNamedEntry(_id);
}

LeaderboardResult* LeaderboardManager::GetNamedEntry(const std::string& _id)
{
    LeaderboardCache::Results::iterator at;
    return m_cache.FindResult(_id, at) ? at->second.get() : nullptr;
}

FriendsLeaderboard& LeaderboardManager::GetLevelEntry(const MapDescriptionLevel& _level)
{
    EnsureLevelEntry(_level);
    LeaderboardCache::FriendBoards::iterator at;
    m_cache.FindFriendsBoard(LevelId(_level), at);
    return *at->second;
}

std::vector<LeaderboardEntry>& LeaderboardManager::GetLevelScoreList(const MapDescriptionLevel& _level)
{
    EnsureLevelEntry(_level);
    return GetNamedEntry(LevelId(_level))->GetEntries();
}

LeaderboardManager::Scores& LeaderboardManager::GetMapScores(int32_t _mapId)
{
    EnsureMapEntry(_mapId);
    LeaderboardCache::FriendBoards::iterator at;
    m_cache.FindFriendsBoard(MapId(_mapId), at);
    return at->second->m_scores;
}

std::vector<LeaderboardManager::FriendProgress> LeaderboardManager::GetFriendsProgress(int32_t _mapId)
{
    std::vector<FriendProgress> progress;
    for (const std::shared_ptr<LeaderboardScore>& score : GetMapScores(_mapId)) {
        // Null scores are skipped. The clamp keeps a 64-bit score in range: 5000000000 becomes
        // 4294967295 instead of wrapping to 705032704.
        if (score)
            progress.push_back({score->accountId, uint32_t(std::min<uint64_t>(score->score, UINT32_MAX))});
    }
    return progress;
}

int32_t LeaderboardManager::GetPlayerRank(const MapDescriptionLevel& _level)
{
    FriendsLeaderboard& entry = GetLevelEntry(_level);
    // The board's score may date from when the board was made, so the profile's high score wins
    // when it is higher.
    uint64_t best = entry.m_playerScore;
    if (const WorldProgress* progress = ProfileProgress())
        best = std::max<uint64_t>(best, progress->GetLevelHighScore(_level));
    if (best == 0)
        return 0;
    int32_t rank = 1;
    // Stopping at the first score not above the player's relies on the highest coming first. With
    // best 500 and scores 900, 700, 500, 300, the rank goes from 1 to 3 and the loop stops at the
    // tied 500.
    for (const std::shared_ptr<LeaderboardScore>& score : entry.m_scores) {
        if (!score || score->score <= best)
            break;
        ++rank;
    }
    return rank;
}

void LeaderboardManager::RequestCurrentLevels()
{
    const WorldProgress* progress = ProfileProgress();
    const WorldDataModel& world = ProgressLogic::GetInstance().GetWorldDataModel();
    if (progress == nullptr)
        return;
    const MapProgress* map = progress->GetMapProgress(1);
    // Without progress on the map this is 0, which skips the first request.
    const int32_t current = map != nullptr ? map->GetCurrentLevelId() : 0;
    const uint32_t reached = progress->GetLevelReached(1);
    if (current > 0)
        if (const MapDescriptionLevel* level = world.GetLevel(1, uint32_t(current)))
            RequestLevelLeaderboard(*level);
    // Current 12 and reached 15 give two requests; with both at 15 only the first is made.
    if (reached > 0 && reached != uint32_t(current))
        if (const MapDescriptionLevel* level = world.GetLevel(1, reached))
            RequestLevelLeaderboard(*level);
}

void LeaderboardManager::ResetLeaderboards()
{
    // Each board is emptied before its signals go out and removed only after the loop. A listener
    // may add boards, as std::map insertion keeps iterators valid, but clearing the friends boards
    // from a listener would invalidate this one.
    for (auto at = m_cache.FriendBoardsBegin(); at != m_cache.FriendBoardsEnd(); ++at) {
        at->second->m_scores.clear();
        ScoresUpdatedSignal.Emit(at->second->m_level);
        NoFriendsSignal.Emit(at->second->m_level);
        LeaderboardsChangedSignal.Emit();
    }
    m_cache.ClearFriendsBoards();
}

} // namespace Kelvane::Fizzgrove
