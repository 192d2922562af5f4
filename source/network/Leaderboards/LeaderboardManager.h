#pragma once
#include "engine/Signals/Signal.h"
#include "source/network/Leaderboards/LeaderboardCache.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Kelvane::Fizzgrove {

// The friends' scores of level and map leaderboards for the screens that show them,
// kept in a cache by leaderboard id, with the player's rank among them. The requests
// themselves belong to the one derived class, the backend leaderboard manager, which
// every user reaches through HiveletLeaderBoardManager::GetInstance. Main thread only.
class LeaderboardManager {
public:
    using Scores = std::vector<std::shared_ptr<LeaderboardScore>>;
    // How far a friend has come on a map: the level reached there.
    struct FriendProgress {
        std::string accountId;
        uint32_t level = 0;
    };

    LeaderboardManager() = default;
    virtual ~LeaderboardManager() = default;
    LeaderboardManager(const LeaderboardManager&) = delete;
    LeaderboardManager& operator=(const LeaderboardManager&) = delete;

    // Asks for the friends' scores on the level; true when asked (or already asked).
    virtual bool RequestLevelLeaderboard(const MapDescriptionLevel&) { return false; }
    // 0 offline, 1 asked, 2 no friends to ask about.
    virtual int32_t RequestLevelLeaderboardWithFriends(const MapDescriptionLevel&) { return 0; }
    // Submits the map's score and asks for the friends' ones; true when asked.
    virtual bool RequestMapLeaderboard(int32_t /*_mapId*/, uint32_t /*_score*/) { return false; }
    // Every board's scores go, each announced as emptied; the named score lists stay.
    virtual void ResetLeaderboards();

    // The ids the boards are kept under.
    static std::string LevelId(const MapDescriptionLevel& _level);
    static std::string MapId(int32_t _mapId);

    // The level's board and score list, made when absent.
    void EnsureLevelEntry(const MapDescriptionLevel& _level);
    // The map's board, made when absent (its best the level reached on the map).
    void EnsureMapEntry(int32_t _mapId);
    // A score list of no level, as the endless level's boards use; made when absent.
    LeaderboardResult& EnsureNamedEntry(const std::string& _id);
    bool HasNamedEntry(const std::string& _id) const { return m_cache.HasResult(_id); }
    LeaderboardResult* GetNamedEntry(const std::string& _id);

    // The level's board, made when absent.
    FriendsLeaderboard& GetLevelEntry(const MapDescriptionLevel& _level);
    Scores& GetLevelScores(const MapDescriptionLevel& _level) { return GetLevelEntry(_level).m_scores; }
    std::vector<LeaderboardEntry>& GetLevelScoreList(const MapDescriptionLevel& _level);
    Scores& GetMapScores(int32_t _mapId);

    // 0 without a result on the level; else 1 + the leading cached scores above the
    // player's best (the backend sends them highest first).
    int32_t GetPlayerRank(const MapDescriptionLevel& _level);
    bool RequestLeaderboard(const MapDescriptionLevel& _level) { return RequestLevelLeaderboard(_level); }
    // The boards of map 1's current level and of the level reached there.
    void RequestCurrentLevels();
    // The friends' progress on the map is its board: each player's score there is the
    // level they reached. Asking sends the player's own level with it.
    bool RequestFriendsProgress(int32_t _mapId, uint32_t _reached) { return RequestMapLeaderboard(_mapId, _reached); }
    // The friends' levels on the map, in the board's order (best first).
    std::vector<FriendProgress> GetFriendsProgress(int32_t _mapId);

    LeaderboardCache& GetCache() { return m_cache; }

    // A level board's scores were replaced (null level: a map board).
    Crosslane_Legacy::Signal1<const MapDescriptionLevel*> ScoresUpdatedSignal;
    // A level board was refreshed for a player without friends.
    Crosslane_Legacy::Signal1<const MapDescriptionLevel*> NoFriendsSignal;
    // After every scores update.
    Crosslane_Legacy::Signal<> LeaderboardsChangedSignal;
    // A map board's scores arrived: the friends' progress there is new.
    Crosslane_Legacy::Signal<> FriendsProgressSignal;

protected:
    LeaderboardCache m_cache;
    // Ids asked for and not answered yet, of level and of map boards.
    std::map<std::string, bool> m_levelRequested;
    std::map<std::string, bool> m_mapRequested;
};

} // namespace Kelvane::Fizzgrove
