#pragma once
#include "source/network/Leaderboards/LeaderboardCache.h"

#include <string>

namespace Kelvane::Fizzgrove {

// The game's leaderboard manager, one per process, created on first use. So far the
// boards it keeps in its cache by name: the ranked results that the endless level mode
// fills; asking the kit's leaderboard service for friends' scores comes with the friends'
// leaderboards.
class HiveletLeaderBoardManager {
public:
    static HiveletLeaderBoardManager& GetInstance();

    // The result of that name, or null.
    LeaderboardResult* GetLeaderboard(const std::string& _name);
    // The result of that name, made (of no level) when there is none.
    LeaderboardResult& GetOrCreateLeaderboard(const std::string& _name);
    LeaderboardCache& GetCache() { return m_cache; }

private:
    LeaderboardCache m_cache;
};

} // namespace Kelvane::Fizzgrove
