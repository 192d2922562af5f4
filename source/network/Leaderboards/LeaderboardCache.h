#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Kelvane::Fizzgrove {

class MapDescriptionLevel;

// One friend's score on a level or map board, shared by the boards that list it: the
// backend player's account id, which also stands as the name until the friend's is known.
struct LeaderboardScore {
    std::string accountId;
    uint64_t score = 0;
    std::string network;
    std::string name;
};

// One row of a ranked board. nameSeed 0 marks the player's own row; any other seed makes
// the row's display name and picture.
struct LeaderboardEntry {
    uint32_t score = 0;
    std::string name;
    std::string image;
    int32_t nameSeed = 0;
};

// The friends' scores on one level (m_level set) or one map (null), with the player's own.
struct FriendsLeaderboard {
    const MapDescriptionLevel* m_level = nullptr;
    int32_t m_minRank = 1;
    uint32_t m_playerScore = 0;
    bool m_online = true;
    std::vector<std::shared_ptr<LeaderboardScore>> m_scores;
};

// The ranked rows of one board; m_level null for a board of no level.
struct LeaderboardResult {
    const MapDescriptionLevel* m_level = nullptr;
    std::vector<LeaderboardEntry> m_entries;

    std::vector<LeaderboardEntry>& GetEntries() { return m_entries; }
    const std::vector<LeaderboardEntry>& GetEntries() const { return m_entries; }
};

// Every board the leaderboard manager fetched or built, in two collections keyed by a
// case-sensitive board name: friends boards and ranked results. A name may be in both; the
// two never affect each other. Records are only added (an added name keeps its record) and
// stay where they are until ClearFriendsBoards or the cache goes.
class LeaderboardCache {
public:
    using FriendBoards = std::map<std::string, std::unique_ptr<FriendsLeaderboard>>;
    using Results = std::map<std::string, std::unique_ptr<LeaderboardResult>>;

    // A map's board, the player's score the level reached on the map.
    void AddMapBoard(const std::string& _name, int32_t _mapId);
    // A level's board, the player's score the level's best result.
    void AddLevelBoard(const std::string& _name, const MapDescriptionLevel* _level);
    void AddResult(const std::string& _name, const MapDescriptionLevel* _level);

    bool HasFriendsBoard(const std::string& _name) const { return m_friendBoards.count(_name) != 0; }
    bool HasResult(const std::string& _name) const { return m_results.count(_name) != 0; }
    // The name's position, the end one when absent; whether it was found.
    bool FindFriendsBoard(const std::string& _name, FriendBoards::iterator& _at);
    bool FindResult(const std::string& _name, Results::iterator& _at);
    Results::iterator ResultsEnd() { return m_results.end(); }
    FriendBoards::iterator FriendBoardsBegin() { return m_friendBoards.begin(); }
    FriendBoards::iterator FriendBoardsEnd() { return m_friendBoards.end(); }

    // Every friends board goes; the results stay.
    void ClearFriendsBoards() { m_friendBoards.clear(); }

private:
    FriendBoards m_friendBoards;
    Results m_results;
};

} // namespace Kelvane::Fizzgrove
