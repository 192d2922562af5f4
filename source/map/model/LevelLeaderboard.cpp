/*
 * Names the leaderboards and sends a single score, holding the caller's callback until the service
 * answers. Submit connects to the service's two signals once a score is accepted, and the first
 * answer or the destructor disconnects them, so a callback runs at most once.
 */
#include "source/map/model/LevelLeaderboard.h"

#include "crosslane/ServiceManager.h"
#include "source/map/model/WorldDataModel.h"
#include "source/state/ConnectionManager.h"

#include <memory>
#include <utility>

namespace Kelvane::Fizzgrove {

using Crosslane_Legacy::Hivelet::HiveletLeaderBoardService;
using Crosslane_Legacy::Hivelet::HvLeaderboardScore;

// The endless level is tested first, so the other arguments do not matter for it. Map 2, level 15
// gives "M2L15", or "BM2L15" with _levelBlast.
std::string GetLevelIdentifier(int32_t _mapId, uint32_t _level, bool _infinite, bool _levelBlast)
{
    if (_infinite)
        return "Infinite_Level";
    return (_levelBlast ? "BM" : "M") + std::to_string(_mapId) + "L" + std::to_string(_level);
}

std::string GetMapLeaderboardName(int32_t _mapId)
{
    switch (_mapId) {
    case 1:
    case 2:
    case 3:
    case 4:
        return std::to_string(_mapId);
    case 5:
        return "Event";
    case 6:
        return "Development";
    case kLevelBlastMapId:
        return "";
    case 8:
        return "Infinite";
    case kChallengeTowerMapId:
        return "ChallengeTower";
    default:
        return "x" + std::to_string(_mapId);
    }
}

LevelLeaderboardSubmission::~LevelLeaderboardSubmission()
{
    StopListening();
}

bool LevelLeaderboardSubmission::Submit(const std::string& _identifier, uint32_t _score,
                                        std::function<void(bool)> _answered)
{
    if (!ConnectionManager::GetInstance().IsConnected())
        return false;
    auto* service = Crosslane_Legacy::ServiceManager::GetInstance()->GetService<HiveletLeaderBoardService>();
    if (service == nullptr)
        return false;
    HvLeaderboardScore* score = service->CreateScore(_identifier.c_str());
    service->SetPoints(score, _score);
    const bool sent = service->SubmitScore(*score);
    // Destroyed before the result is looked at, so a refused score is released too.
    service->DestroyScore(score);
    if (!sent)
        return false;
    // Stored only once the score is accepted: a caller that gets false is never called back. A
    // second accepted score replaces a callback still waiting.
    m_answered = std::move(_answered);
    // Connecting again while still waiting would register the same handlers twice.
    if (!m_listening) {
        service->onScoreSubmitted.Connect({this, &LevelLeaderboardSubmission::OnSubmitted});
        service->onRequestFailed.Connect({this, &LevelLeaderboardSubmission::OnFailed});
        m_listening = true;
    }
    return true;
}

void LevelLeaderboardSubmission::OnSubmitted(const Crosslane_Legacy::Hivelet::LeaderboardSubmitted&)
{
    Answered(true);
}

void LevelLeaderboardSubmission::OnFailed(const zcs::Leaderboard::ErrorCode&)
{
    Answered(false);
}

void LevelLeaderboardSubmission::Answered(bool _stored)
{
    // Disconnecting and emptying m_answered come before the call, so the callback may Submit again
    // without losing its new callback or connections.
    StopListening();
    if (auto answered = std::exchange(m_answered, nullptr))
        answered(_stored);
}

void LevelLeaderboardSubmission::StopListening()
{
    if (!m_listening)
        return;
    m_listening = false;
    // Looked up afresh rather than kept, so a service that is no longer registered is simply
    // skipped.
    if (auto* service = Crosslane_Legacy::ServiceManager::GetInstance()->GetService<HiveletLeaderBoardService>()) {
        service->onScoreSubmitted.Disconnect({this, &LevelLeaderboardSubmission::OnSubmitted});
        service->onRequestFailed.Disconnect({this, &LevelLeaderboardSubmission::OnFailed});
    }
}

} // namespace Kelvane::Fizzgrove
