/*
 * Passes scores to the cloud leaderboard and turns its callbacks into the service's signals. A
 * score is built on a handle from CreateScore, filled through the setters, sent with SubmitScore
 * and released with DestroyScore; building one does not need Initialise. SubmitScore and
 * FetchScores do need the client that Initialise makes, and return false without it. Their
 * outcomes come back through OnSubmitSuccess, OnFetchSuccess and OnRequestError.
 */
#include "crosslane/Hivelet/HiveletLeaderBoardServiceCpp.h"

#include "crosslane/Hivelet/HiveletPlatformCpp.h"
#include "engine/Core/Log.h"
#include "zcs/session/Session.h"

namespace Kelvane::Crosslane_Legacy::Hivelet {

namespace {

// Constructing a std::string from a null pointer is undefined, so C texts from the game pass
// through here first.
std::string TextOrEmpty(const char* _text)
{
    return _text != nullptr ? _text : "";
}

// The const overload keeps getters from changing a score: unique_ptr::get() on a const handle
// would still give a mutable pointer.
const zcs::Leaderboard::Score* ScoreOfHandle(const HvLeaderboardScore* _handle)
{
    return _handle != nullptr ? _handle->score.get() : nullptr;
}

zcs::Leaderboard::Score* ScoreOfHandle(HvLeaderboardScore* _handle)
{
    return _handle != nullptr ? _handle->score.get() : nullptr;
}

} // namespace

void HiveletLeaderBoardServiceCpp::Initialise()
{
    // A repeated call keeps the existing client.
    if (m_leaderboard)
        return;
    const std::shared_ptr<zcs::Session> identity = HiveletPlatformCpp::GetIdentity();
    // m_leaderboard stays null here and after a caught exception below, so a later Initialise can
    // try again.
    if (!identity)
        return;
    try {
        m_leaderboard = std::make_unique<zcs::Leaderboard>(identity);
    } catch (const std::exception& _error) {
        Engine::LogError((std::string("leaderboard: the cloud leaderboard cannot start: ") + _error.what()).c_str());
    }
}

void HiveletLeaderBoardServiceCpp::Destroy()
{
    m_leaderboard.reset();
}

bool HiveletLeaderBoardServiceCpp::SubmitScore(const HvLeaderboardScore& _score)
{
    if (!m_leaderboard || !_score.score)
        return false;
    try {
        // The cloud gets a new Score copied from the handle's, so the caller keeps its handle and
        // still has to release it. The callbacks hold a bare this and must not run once the
        // service is gone.
        m_leaderboard->submitScore(
            zcs::Leaderboard::Score(*_score.score), [this] { OnSubmitSuccess(); },
            [this](zcs::Leaderboard::ErrorCode _code) { OnRequestError(_code); });
        return true;
    } catch (...) {
        // The exception becomes the same answer as a missing client, telling the caller to expect
        // no signal.
        return false;
    }
}

bool HiveletLeaderBoardServiceCpp::FetchScores(const std::vector<std::string>& _accountIds, const std::string& _level)
{
    if (!m_leaderboard)
        return false;
    try {
        m_leaderboard->fetchScores(
            _accountIds, _level,
            [this](const std::vector<zcs::Leaderboard::Result>& _results) { OnFetchSuccess(_results); },
            [this](zcs::Leaderboard::ErrorCode _code) { OnRequestError(_code); });
        return true;
    } catch (...) {
        return false;
    }
}

// Ownership passes to the caller as a raw pointer, to be given back through DestroyScore.
HvLeaderboardScore* HiveletLeaderBoardServiceCpp::CreateScore(const char* _level)
{
    auto* handle = new HvLeaderboardScore;
    handle->score = std::make_unique<zcs::Leaderboard::Score>(TextOrEmpty(_level));
    return handle;
}

void HiveletLeaderBoardServiceCpp::DestroyScore(HvLeaderboardScore* _score)
{
    // Deleting null is harmless, and the handle's unique_ptr frees the cloud score with it.
    delete _score;
}

std::string HiveletLeaderBoardServiceCpp::GetAccountId(const HvLeaderboardScore* _score)
{
    const zcs::Leaderboard::Score* score = ScoreOfHandle(_score);
    return score != nullptr ? score->getAccountId() : std::string();
}

std::string HiveletLeaderBoardServiceCpp::GetLevel(const HvLeaderboardScore* _score)
{
    const zcs::Leaderboard::Score* score = ScoreOfHandle(_score);
    return score != nullptr ? score->getLevel() : std::string();
}

void HiveletLeaderBoardServiceCpp::SetPoints(HvLeaderboardScore* _score, int64_t _points)
{
    if (zcs::Leaderboard::Score* score = ScoreOfHandle(_score))
        score->setPoints(_points);
}

int64_t HiveletLeaderBoardServiceCpp::GetPoints(const HvLeaderboardScore* _score)
{
    const zcs::Leaderboard::Score* score = ScoreOfHandle(_score);
    // 0 stands for a missing score, while a freshly created one reads -1.
    return score != nullptr ? score->getPoints() : 0;
}

void HiveletLeaderBoardServiceCpp::SetProperty(HvLeaderboardScore* _score, const char* _key, const char* _value)
{
    // A null key or value reaches the score as empty text.
    if (zcs::Leaderboard::Score* score = ScoreOfHandle(_score))
        score->setProperty(TextOrEmpty(_key), TextOrEmpty(_value));
}

bool HiveletLeaderBoardServiceCpp::HasProperty(const HvLeaderboardScore* _score, const char* _key)
{
    const zcs::Leaderboard::Score* score = ScoreOfHandle(_score);
    return score != nullptr && score->hasProperty(TextOrEmpty(_key));
}

std::string HiveletLeaderBoardServiceCpp::GetProperty(const HvLeaderboardScore* _score, const char* _key)
{
    const zcs::Leaderboard::Score* score = ScoreOfHandle(_score);
    // An empty answer can also mean a null handle; HasProperty is the test for presence.
    return score != nullptr ? score->getProperty(TextOrEmpty(_key)) : std::string();
}

std::unique_ptr<HiveletLeaderBoardService::Properties>
HiveletLeaderBoardServiceCpp::GetProperties(const HvLeaderboardScore* _score)
{
    // Made before the handle is looked at, so the caller gets a list, if need be an empty one, and
    // never null. It holds copies, which later SetProperty calls do not change.
    auto properties = std::make_unique<Properties>();
    if (const zcs::Leaderboard::Score* score = ScoreOfHandle(_score))
        properties->assign(score->getProperties().begin(), score->getProperties().end());
    return properties;
}

void HiveletLeaderBoardServiceCpp::OnSubmitSuccess()
{
    onScoreSubmitted.Emit(LeaderboardSubmitted{});
}

void HiveletLeaderBoardServiceCpp::OnFetchSuccess(const std::vector<zcs::Leaderboard::Result>& _results)
{
    // The list lives until the emission ends, so a listener copies what it wants to keep. No
    // results still emit an empty list, which marks a successful fetch.
    Entries entries;
    entries.reserve(_results.size());
    for (const zcs::Leaderboard::Result& result : _results) {
        LeaderboardEntry& entry = entries.emplace_back();
        entry.points = result.getScore().getPoints();
        // The rank belongs to the result itself; the other values come from the score inside it.
        entry.rank = int32_t(result.getRank());
        entry.level = result.getScore().getLevel();
        entry.accountId = result.getScore().getAccountId();
    }
    onScoresFetched.Emit(entries);
}

// Serves submissions and fetches alike; the signal carries the code, not which request failed.
void HiveletLeaderBoardServiceCpp::OnRequestError(zcs::Leaderboard::ErrorCode _code)
{
    onRequestFailed.Emit(_code);
}

} // namespace Kelvane::Crosslane_Legacy::Hivelet
