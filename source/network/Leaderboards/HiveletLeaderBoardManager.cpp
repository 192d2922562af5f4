#include "source/network/Leaderboards/HiveletLeaderBoardManager.h"

namespace Kelvane::Fizzgrove {

HiveletLeaderBoardManager& HiveletLeaderBoardManager::GetInstance()
{
    static HiveletLeaderBoardManager s_instance;
    return s_instance;
}

LeaderboardResult* HiveletLeaderBoardManager::GetLeaderboard(const std::string& _name)
{
    LeaderboardCache::Results::iterator at;
    return m_cache.FindResult(_name, at) ? at->second.get() : nullptr;
}

LeaderboardResult& HiveletLeaderBoardManager::GetOrCreateLeaderboard(const std::string& _name)
{
    if (!m_cache.HasResult(_name))
        m_cache.AddResult(_name, nullptr);
    return *GetLeaderboard(_name);
}

} // namespace Kelvane::Fizzgrove
