/*
 * Adds and finds leaderboard records by name. The add methods return early on a name their
 * collection already holds, so a repeated call neither replaces a record nor refreshes its score.
 * A new friends board takes the player's score from the local profile, or keeps 0 when there is
 * none.
 */
#include "source/network/Leaderboards/LeaderboardCache.h"

#include "source/map/ProgressLogic.h"
#include "source/TQNUsers/TQNPlayer.h"

namespace Kelvane::Fizzgrove {

namespace {

// The local profile's progress; null before a profile is there (none is made by asking).
const WorldProgress* LocalProgress()
{
    ProgressLogic& progress = ProgressLogic::GetInstance();
    const TQNPlayer* player = progress.HasPlayer() ? progress.GetPlayer() : nullptr;
    return player != nullptr ? &player->GetWorldProgress() : nullptr;
}

} // namespace

void LeaderboardCache::AddMapBoard(const std::string& _name, int32_t _mapId)
{
    if (HasFriendsBoard(_name))
        return;
    // m_level stays null, which is how the manager tells a map's board from a level's.
    auto board = std::make_unique<FriendsLeaderboard>();
    if (const WorldProgress* progress = LocalProgress())
        board->m_playerScore = progress->GetLevelReached(_mapId);
    m_friendBoards.emplace(_name, std::move(board));
}

void LeaderboardCache::AddLevelBoard(const std::string& _name, const MapDescriptionLevel* _level)
{
    if (HasFriendsBoard(_name))
        return;
    auto board = std::make_unique<FriendsLeaderboard>();
    // The pointer is stored and not owned: the level must outlive the record.
    board->m_level = _level;
    const WorldProgress* progress = LocalProgress();
    if (progress != nullptr && _level != nullptr)
        board->m_playerScore = progress->GetLevelHighScore(*_level);
    m_friendBoards.emplace(_name, std::move(board));
}

void LeaderboardCache::AddResult(const std::string& _name, const MapDescriptionLevel* _level)
{
    if (HasResult(_name))
        return;
    auto result = std::make_unique<LeaderboardResult>();
    result->m_level = _level;
    m_results.emplace(_name, std::move(result));
}

bool LeaderboardCache::FindFriendsBoard(const std::string& _name, FriendBoards::iterator& _at)
{
    // Set even when the name is absent; the end iterator must not be dereferenced, so test the
    // returned value first.
    _at = m_friendBoards.find(_name);
    return _at != m_friendBoards.end();
}

bool LeaderboardCache::FindResult(const std::string& _name, Results::iterator& _at)
{
    _at = m_results.find(_name);
    return _at != m_results.end();
}

} // namespace Kelvane::Fizzgrove
