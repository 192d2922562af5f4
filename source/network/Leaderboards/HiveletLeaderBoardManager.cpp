/*
 * Runs leaderboard requests against the backend service and files the answers in the inherited
 * cache. A request makes sure the board exists, then needs a connection and a service, and Fetch
 * marks its id in m_pending and in the level or map request list. The service answers through
 * signals: OnScoresFetched replaces the board's scores and tells the listeners, while a failure or
 * an empty answer releases the waiting ids. RequestLevelLeaderboard and RequestMapLeaderboard skip
 * an id still marked; RequestLevelLeaderboardWithFriends asks regardless.
 */
#include "source/network/Leaderboards/HiveletLeaderBoardManager.h"

#include "crosslane/ServiceManager.h"
#include "crosslane/Hivelet/SessionService.h"
#include "engine/Application/Application.h"
#include "engine/Core/Log.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/map/ProgressLogic.h"
#include "source/state/ConnectionManager.h"
#include "source/state/FriendListManager.h"

namespace Kelvane::Fizzgrove {

namespace {

std::unique_ptr<HiveletLeaderBoardManager>& Instance()
{
    static std::unique_ptr<HiveletLeaderBoardManager> s_instance;
    return s_instance;
}

// The local player's backend id; empty without a session.
std::string LocalPlayerId()
{
    const ConnectionManager::SessionPtr& session = ConnectionManager::GetInstance().GetSession();
    return session ? session->GetCurrentPlayer().GetId() : std::string();
}

} // namespace

HiveletLeaderBoardManager& HiveletLeaderBoardManager::GetInstance()
{
    // Plain new, because std::make_unique cannot reach the protected constructor.
    if (!Instance())
        Instance().reset(new HiveletLeaderBoardManager());
    return *Instance();
}

HiveletLeaderBoardManager* HiveletLeaderBoardManager::GetExistingInstance()
{
    // Null until GetInstance has made the manager, and again after DestroyInstance.
    return Instance().get();
}

void HiveletLeaderBoardManager::DestroyInstance()
{
    // References handed out by GetInstance dangle from here on; the next GetInstance call makes a
    // new manager with an empty cache and no marks.
    Instance().reset();
}

HiveletLeaderBoardManager::HiveletLeaderBoardManager()
{
    FindService();
}

HiveletLeaderBoardManager::~HiveletLeaderBoardManager() = default;

HiveletLeaderBoardManager::Service* HiveletLeaderBoardManager::FindService()
{
    auto* manager = Crosslane_Legacy::ServiceManager::GetInstance();
    Service* service = manager != nullptr ? manager->GetService<Service>() : nullptr;
    if (service == nullptr)
        return nullptr;
    // The registry may have been made again since the last request: connecting is idempotent.
    service->onScoresFetched.Connect({this, &HiveletLeaderBoardManager::OnScoresFetched});
    // Both score signals share one handler, which replaces the board's scores each time and does
    // not add to them.
    service->onExtraScoresA.Connect({this, &HiveletLeaderBoardManager::OnScoresFetched});
    service->onRequestFailed.Connect({this, &HiveletLeaderBoardManager::OnRequestFailed});
    return service;
}

std::vector<std::string> HiveletLeaderBoardManager::GetFriendIds() const
{
    std::vector<std::string> ids;
    Engine::Application* application = Engine::Application::s_current;
    const FriendListManager* friends = application != nullptr ? application->GetComponent<FriendListManager>() : nullptr;
    // An empty list can mean no application, a friend list not ready yet, or no friend with a
    // known account id; callers cannot tell these apart.
    if (friends == nullptr || !friends->AreZumelIdsReady())
        return ids;
    for (const auto& [socialId, person] : friends->GetFriends()) {
        std::string accountId = person.player.GetOtherPlayerAccountId();
        if (!accountId.empty())
            ids.push_back(std::move(accountId));
    }
    return ids;
}

void HiveletLeaderBoardManager::Fetch(Service& _service, const std::string& _id,
                                      std::map<std::string, bool>& _requested)
{
    // Marks are set only when FetchScores returns true; otherwise the id stays unmarked and its
    // next request tries again.
    if (!_service.FetchScores(GetFriendIds(), _id))
        return;
    m_pending[_id] = _id;
    _requested[_id] = true;
}

bool HiveletLeaderBoardManager::RequestLevelLeaderboard(const MapDescriptionLevel& _level)
{
    const std::string id = LevelId(_level);
    // operator[] adds a false mark for an unknown id, which counts as not asked.
    if (m_levelRequested[id])
        return true;
    // Made before asking, because OnScoresFetched drops an answer whose id has no board.
    EnsureLevelEntry(_level);
    Service* service = ConnectionManager::GetInstance().IsConnected() ? FindService() : nullptr;
    if (service == nullptr)
        return false;
    Fetch(*service, id, m_levelRequested);
    return true;
}

int32_t HiveletLeaderBoardManager::RequestLevelLeaderboardWithFriends(const MapDescriptionLevel& _level)
{
    const std::string id = LevelId(_level);
    FriendsLeaderboard& entry = GetLevelEntry(_level);
    const uint32_t best = ProgressLogic::GetInstance().HasPlayer()
                              ? ProgressLogic::GetInstance().GetPlayer()->GetWorldProgress().GetLevelHighScore(_level)
                              : 0;
    Service* service = ConnectionManager::GetInstance().IsConnected() ? FindService() : nullptr;
    if (service == nullptr)
        return 0;
    // An existing board keeps the score it was made with, so the current best is written here,
    // before NoFriendsSignal goes out.
    entry.m_playerScore = best;
    if (GetFriendIds().empty()) {
        NoFriendsSignal.Emit(&_level);
        return 2;
    }
    Fetch(*service, id, m_levelRequested);
    return 1;
}

bool HiveletLeaderBoardManager::RequestMapLeaderboard(int32_t _mapId, uint32_t _score)
{
    EnsureMapEntry(_mapId);
    const std::string id = MapId(_mapId);
    if (m_mapRequested[id])
        return true;
    Service* service = ConnectionManager::GetInstance().IsConnected() ? FindService() : nullptr;
    if (service == nullptr)
        return false;
    if (Crosslane_Legacy::Hivelet::HvLeaderboardScore* score = service->CreateScore(id.c_str())) {
        service->SetPoints(score, _score);
        service->SubmitScore(*score);
        // The score object came from the service's CreateScore and goes back to it; it must not be
        // used after this.
        service->DestroyScore(score);
    }
    Fetch(*service, id, m_mapRequested);
    return true;
}

void HiveletLeaderBoardManager::OnScoresFetched(const Service::Entries& _entries)
{
    // An empty answer names no board: every id waiting may be asked again, or a board
    // no friend has scored on would stay marked asked for the rest of the run.
    if (_entries.empty()) {
        ReleasePending();
        return;
    }
    const std::string& id = _entries.front().level;
    // Erasing from a list without the id does nothing, so the handler need not know whether the
    // answer is for a level or a map.
    if (m_pending.erase(id) != 0) {
        m_levelRequested.erase(id);
        m_mapRequested.erase(id);
    }
    LeaderboardCache::FriendBoards::iterator at;
    // ResetLeaderboards may have removed the board while the request was out; the scores are then
    // dropped, with the mark already released.
    if (!m_cache.FindFriendsBoard(id, at))
        return;
    FriendsLeaderboard& board = *at->second;
    board.m_scores.clear();
    const std::string self = LocalPlayerId();
    for (const auto& entry : _entries) {
        // The player's own row is left out, as the board holds that score in m_playerScore.
        // Without a session self is empty, and the first test keeps rows with an empty id from
        // matching it.
        if (!entry.accountId.empty() && entry.accountId == self)
            continue;
        auto score = std::make_shared<LeaderboardScore>();
        // Points are signed and the score is not: -5 becomes 0 here, where a bare cast would give
        // a number near 2^64.
        score->score = uint64_t(std::max<int64_t>(entry.points, 0));
        score->accountId = entry.accountId;
        score->name = entry.accountId;
        score->network = kNetwork;
        board.m_scores.push_back(std::move(score));
    }
    // Sent once the board is filled, so a listener reading the cache sees the new scores. A map
    // board sends a null level and FriendsProgressSignal as well.
    ScoresUpdatedSignal.Emit(board.m_level);
    LeaderboardsChangedSignal.Emit();
    if (board.m_level == nullptr)
        FriendsProgressSignal.Emit();
}

void HiveletLeaderBoardManager::OnRequestFailed(const zcs::Leaderboard::ErrorCode&)
{
    // The service does not say which id failed: every id waiting is asked again at its
    // next request, instead of staying marked for the rest of the run.
    ReleasePending();
}

void HiveletLeaderBoardManager::ReleasePending()
{
    // The loop erases from the other two maps only, so the iteration over m_pending stays valid.
    for (const auto& [id, same] : m_pending) {
        m_levelRequested.erase(id);
        m_mapRequested.erase(id);
    }
    m_pending.clear();
}

} // namespace Kelvane::Fizzgrove
