#pragma once
#include "crosslane/Hivelet/HiveletLeaderBoardService.h"
#include "engine/Signals/SignalListener.h"
#include "source/network/Leaderboards/LeaderboardManager.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Kelvane::Fizzgrove {

// The leaderboard manager over the network kit's leaderboard service: asks the backend
// for the friends' scores on a level or map board, submits the player's map score, and
// turns the answers into the cache's scores. One per process, made on first use. An id
// stays marked requested from its fetch until the answer; a fetch that failed is asked
// again at the next request of its id.
class HiveletLeaderBoardManager : public LeaderboardManager, public Crosslane_Legacy::SignalListener {
public:
    static HiveletLeaderBoardManager& GetInstance();
    static HiveletLeaderBoardManager* GetExistingInstance();
    static void DestroyInstance();

    ~HiveletLeaderBoardManager() override;

    bool RequestLevelLeaderboard(const MapDescriptionLevel& _level) override;
    int32_t RequestLevelLeaderboardWithFriends(const MapDescriptionLevel& _level) override;
    bool RequestMapLeaderboard(int32_t _mapId, uint32_t _score) override;

    // The network a stored score belongs to.
    static constexpr const char* kNetwork = "vorka";

protected:
    HiveletLeaderBoardManager();

    // The backend account ids of the friends whose players are known, in social-id order.
    virtual std::vector<std::string> GetFriendIds() const;

private:
    using Service = Crosslane_Legacy::Hivelet::HiveletLeaderBoardService;

    // The registry's service, listened to; null when there is none.
    Service* FindService();
    // Asks the service for the friends' scores on the id and marks it requested.
    void Fetch(Service& _service, const std::string& _id, std::map<std::string, bool>& _requested);
    void OnScoresFetched(const Service::Entries& _entries);
    void OnRequestFailed(const zcs::Leaderboard::ErrorCode& _code);
    // Every id waiting is asked again at its next request.
    void ReleasePending();

    // Ids asked for and not answered yet.
    std::map<std::string, std::string> m_pending;
};

} // namespace Kelvane::Fizzgrove
