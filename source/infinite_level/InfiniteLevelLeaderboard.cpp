/*
 * Runs the weekly leaderboard exchange as a small state machine driven by Update. A session change
 * ends in SetSession, which asks for the first board and resends what the record still holds;
 * answers queue up in the web client, and Update takes off at most one per call. A board answer
 * fills the leaderboard rows and gives a waiting claim its final rank, a reward answer ends the
 * claim and may queue a rank for PopRankResult, and a score answer clears the kept post. Kept
 * claims and posts can be resent only once SetRecordSource has supplied the record.
 */
#include "source/infinite_level/InfiniteLevelLeaderboard.h"

#include "crosslane/Hivelet/SessionService.h"
#include "crosslane/ServiceManager.h"
#include "crosslane/Social/SocialUser.h"
#include "engine/Core/Log.h"
#include "engine/Core/Random.h"
#include "source/TQNUsers/Save/InfiniteLevelSaveData.h"
#include "source/TQNUsers/Save/SaveJson.h"
#include "source/infinite_level/InfiniteLevelDataManager.h"
#include "source/infinite_level/InfiniteLevelManager.h"
#include "source/infinite_level/InfiniteLevelUtils.h"
#include "source/network/Leaderboards/HiveletLeaderBoardManager.h"
#include "source/state/ConnectionManager.h"

#include <algorithm>
#include <limits>

namespace Kelvane::Fizzgrove {

namespace {

// Rows past this in an answer are ignored: the service sends far fewer.
constexpr Json::ArrayIndex kMaxRows = 1000;

bool IsUnsigned32(const Json::Value& _value)
{
    return _value.isIntegral() && _value.isUInt();
}

// Accepts 0 to 2147483647, so the later asInt cannot fail on range.
bool IsSeed(const Json::Value& _value)
{
    return _value.isIntegral() && _value.isInt() && _value.asInt() >= 0;
}

// JsonCpp answers a null value for a key missing from a const object, so an absent member and one
// that is not a string both become empty text.
std::string StringOr(const Json::Value& _object, const char* _key)
{
    const Json::Value& value = _object[_key];
    return value.isString() ? value.asString() : std::string();
}

} // namespace

InfiniteLevelLeaderboardRequest::InfiniteLevelLeaderboardRequest(InfiniteLevelLeaderboard& _client,
                                                                 std::string _leaderboardId)
    : m_leaderboardId(std::move(_leaderboardId)), m_client(_client)
{
}

// The timer restarts from zero instead of keeping the excess, so one long step of 40000 ms sends a
// single retry, not two. What is resent depends on the state: the board request while the rank is
// unknown, afterwards the claim with the rank found.
void InfiniteLevelLeaderboardRequest::Update(float _deltaMs)
{
    m_time += _deltaMs;
    if (m_time < kRetryMs)
        return;
    if (m_state == 0)
        m_client.RequestLeaderboard(m_leaderboardId);
    else
        m_client.RequestReward(m_leaderboardId, m_rank);
    m_time = 0.0f;
}

InfiniteLevelLeaderboard::InfiniteLevelLeaderboard(const InfiniteLevelDataManager& _data,
                                                   std::unique_ptr<LeaderboardWebClient> _web)
    : m_dataManager(_data), m_web(std::move(_web))
{
    if (!m_web) {
        auto* services = Crosslane_Legacy::ServiceManager::GetInstance();
        m_web = std::make_unique<LeaderboardWebClient>(
            services != nullptr ? services->GetService<Crosslane_Legacy::HttpRequestService>() : nullptr);
    }
    ConnectionManager::GetInstance().onSessionChanged.Connect({this, &InfiniteLevelLeaderboard::OnSessionChanged});
    ConnectionManager::GetInstance().onStateChanged.Connect({this, &InfiniteLevelLeaderboard::OnConnectionChanged});
    m_session.socialUserId = SignedInSocialUserId();
    // A session that is already open raises no change signal for this new listener, so it is
    // picked up here.
    if (ConnectionManager::GetInstance().HasAccessToken())
        OnSessionChanged();
}

// Both connections hold a plain pointer to this object, so they have to go before it does; a later
// signal would otherwise call into freed memory.
InfiniteLevelLeaderboard::~InfiniteLevelLeaderboard()
{
    ConnectionManager::GetInstance().onSessionChanged.Disconnect({this, &InfiniteLevelLeaderboard::OnSessionChanged});
    ConnectionManager::GetInstance().onStateChanged.Disconnect({this, &InfiniteLevelLeaderboard::OnConnectionChanged});
}

std::string InfiniteLevelLeaderboard::SignedInSocialUserId()
{
    const auto user = ConnectionManager::GetInstance().GetSocialUser();
    return user ? user->GetId() : std::string();
}

void InfiniteLevelLeaderboard::OnConnectionChanged(int32_t /*_state*/)
{
    // Score posts carry the social user of the moment; the session itself goes on.
    m_session.socialUserId = SignedInSocialUserId();
}

// Without a session the token stays empty, which SetSession takes as signed out.
void InfiniteLevelLeaderboard::OnSessionChanged()
{
    const auto& session = ConnectionManager::GetInstance().GetSession();
    Session values;
    if (session) {
        values.accessToken = session->GetAccessToken().GetToken();
        values.playerId = session->GetCurrentPlayer().GetId();
    }
    values.socialUserId = SignedInSocialUserId();
    SetSession(values);
}

void InfiniteLevelLeaderboard::SetSession(const Session& _session)
{
    m_session = _session;
    m_web->SetAccessToken(_session.accessToken);
    // Set directly, so that SetState below sees a change even when the old session was still
    // waiting for its first board.
    m_state = eNoSession;
    // Signed out: nothing is sent until the next session; scores are only kept.
    if (_session.accessToken.empty())
        return;
    // Has to come before the resends: RequestLeaderboard, which AddRewardRequest calls, sends
    // nothing while the state is eNoSession.
    SetState(eWaitingFirstBoard);
    // A claim or a post the last run left unanswered goes out again with the new session.
    if (InfiniteLevelSaveData* record = Record()) {
        const Engine::String claim = record->GetRewardRequestId();
        if (!claim.IsEmpty())
            AddRewardRequest(claim, *record);
        const InfiniteLevelSaveData::ScorePost post = record->GetScorePost();
        if (!post.identifier.IsEmpty() && m_dataManager.IsWeeklyFeatureEnabled())
            SendScore(post.score, post.identifier.CStr());
    }
}

// Asking for the state already held does nothing and leaves the timer running. To repeat the work
// of entering a state, m_state is first put back to eNoSession, as SetSession and the retry in
// Update do.
void InfiniteLevelLeaderboard::SetState(int32_t _state)
{
    if (_state == m_state)
        return;
    m_state = _state;
    m_time = 0.0f;
    if (_state == eTransient)
        m_state = eIdle;
    if (_state == eWaitingFirstBoard && m_dataManager.IsWeeklyFeatureEnabled())
        m_web->RequestLeaderboard("");
}

// Dropped silently without a session or with the feature off. A pending claim makes up for that,
// as its own timer asks again.
void InfiniteLevelLeaderboard::RequestLeaderboard(const std::string& _identifier)
{
    if (m_state != eNoSession && m_dataManager.IsWeeklyFeatureEnabled())
        m_web->RequestLeaderboard(_identifier);
}

// The rank goes out unsigned, so the -1 of a rank not yet known is sent as 0 instead of wrapping
// to 4294967295.
void InfiniteLevelLeaderboard::RequestReward(const std::string& _identifier, int32_t _rank)
{
    m_web->ClaimReward(LeaderboardWebClient::MakeRewardBody(_identifier, uint32_t(std::max(_rank, 0))));
}

void InfiniteLevelLeaderboard::SubmitScore(uint32_t _score, const Engine::String& _identifier,
                                           InfiniteLevelSaveData& _record)
{
    if (_identifier.IsEmpty())
        return;
    // Kept first, so a post that is not sent now goes out at the next start.
    _record.SetScorePost(_identifier, _score);
    if (m_state == eNoSession || !m_dataManager.IsWeeklyFeatureEnabled())
        return;
    SendScore(_score, _identifier.CStr());
}

void InfiniteLevelLeaderboard::SendScore(uint32_t _score, const std::string& _identifier)
{
    m_web->SubmitScore(LeaderboardWebClient::MakeScoreBody(GetNameSeed(m_session.playerId), _score, _identifier,
                                                           m_session.socialUserId));
}

void InfiniteLevelLeaderboard::AddRewardRequest(const Engine::String& _identifier, InfiniteLevelSaveData& _record)
{
    if (_identifier.IsEmpty())
        return;
    const std::string id = _identifier.CStr();
    // One claim per board: a second request for the same week would post the claim twice.
    for (const auto& request : m_requests)
        if (request->m_leaderboardId == id)
            return;
    m_requests.push_back(std::make_unique<InfiniteLevelLeaderboardRequest>(*this, id));
    // Asked for at once, since the request's own timer would send its first one only after 15
    // seconds.
    RequestLeaderboard(id);
    _record.SetRewardRequestId(_identifier);
}

void InfiniteLevelLeaderboard::Update(float _deltaMs)
{
    switch (m_state) {
    case eWaitingFirstBoard:
        m_time += _deltaMs;
        // After 10 seconds without an answer the state is re-entered, which sends the board
        // request again and restarts the timer.
        if (m_time >= kFirstBoardRetryMs) {
            m_state = eNoSession;
            SetState(eWaitingFirstBoard);
        }
        if (m_web->HasResults()) {
            ProcessNextResult();
            if (m_state != eTransient) {
                m_state = eIdle;
                m_time = 0.0f;
            }
        }
        break;
    case eIdle:
        // Waiting answers go before retries. With two queued, this call moves to eAnswersArrived,
        // the next to eProcessing, the two after that handle one answer each, and the fifth
        // returns to eIdle. Claim timers stand still meanwhile.
        if (m_web->HasResults()) {
            m_state = eAnswersArrived;
            break;
        }
        // Retries just hand calls to the web client; answers come back through ProcessNextResult,
        // so the list does not change during this loop.
        for (const auto& request : m_requests)
            request->Update(_deltaMs);
        break;
    case eAnswersArrived:
        m_state = eProcessing;
        break;
    case eProcessing:
        if (m_web->HasResults()) {
            ProcessNextResult();
        } else {
            m_state = eIdle;
            m_time = 0.0f;
        }
        break;
    default:
        break;
    }
}

// An empty queue and a queued "no participation" both answer -1, so callers tell them apart by
// asking HasRankResults first.
int32_t InfiniteLevelLeaderboard::PopRankResult()
{
    if (m_rankResults.empty())
        return -1;
    const int32_t rank = m_rankResults.front();
    m_rankResults.pop_front();
    return rank;
}

int32_t InfiniteLevelLeaderboard::GetPlayerRank() const
{
    return m_dataManager.IsRealWeeklyLeaderboardShown() ? m_playerIndex : -1;
}

uint32_t InfiniteLevelLeaderboard::GetNameSeed(const std::string& _playerId)
{
    // 32-bit FNV-1a: fixed, unlike the standard library's string hash.
    uint32_t hash = 2166136261u;
    for (const char c : _playerId) {
        // The cast keeps bytes above 127 from being sign-extended on platforms where char is
        // signed, which would change the hash there. An empty id leaves the hash at its starting
        // value.
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    Engine::RandomGenerator random(static_cast<int32_t>(hash));
    return static_cast<uint32_t>(Engine::RandomRange(random, 1, std::numeric_limits<int32_t>::max()));
}

void InfiniteLevelLeaderboard::ProcessNextResult()
{
    const std::unique_ptr<LeaderboardWebResult> result = m_web->PopResult();
    if (!result)
        return;
    switch (result->kind) {
    case LeaderboardWebResult::kReward:
        OnRewardAnswer(result->answer);
        break;
    case LeaderboardWebResult::kScore:
        OnScoreAnswer();
        break;
    // Board answers are still taken off the queue while the real leaderboard is hidden, but not
    // used, so a claim waiting for its board keeps waiting.
    default:
        if (m_dataManager.IsRealWeeklyLeaderboardShown())
            OnBoardAnswer(result->answer);
        break;
    }
}

void InfiniteLevelLeaderboard::OnBoardAnswer(const Json::Value& _answer)
{
    InfiniteLevelSaveData* record = Record();
    const Json::Value& id = _answer["id"];
    // A record from another week must not take the current board's id or rows. The ended board
    // further down is read regardless of this check.
    if (id.isString() && record != nullptr && record->week == int32_t(InfiniteLevelManager::GetCurrentWeek())) {
        record->weekly_leaderboard_identifier = id.asString().c_str();
        const Json::Value& index = _answer["player_index"];
        // Set before ParsePlayers runs, because that compares each row with it.
        m_playerIndex = index.isInt() && index.asInt() >= 0 ? index.asInt() : -1;
        if (_answer["players"].isArray())
            ParsePlayers(InfiniteLevelUtils::kCurrentBoard, _answer["players"]);
    }
    const Json::Value& ended = _answer["prev_leaderboard"];
    if (!ended.isObject())
        return;
    const Json::Value& endedId = ended["id"];
    const Json::Value& endedIndex = ended["player_index"];
    if (!endedId.isString() || !endedIndex.isInt()) {
        Engine::LogError("InfiniteLevelLeaderboard: an ended board without its id or the player's index is ignored");
        return;
    }
    if (ended["players"].isArray())
        ParsePlayers(InfiniteLevelUtils::kPreviousBoard, ended["players"]);
    // Turns the 0-based index into a 1-based rank: index 4 becomes 5, and any negative index
    // becomes 0. The saturating add keeps the largest index from overflowing.
    const int32_t rank = SaveJson::AddSaturating(std::max(endedIndex.asInt(), -1), 1);
    for (const auto& request : m_requests) {
        if (request->m_leaderboardId != endedId.asString())
            continue;
        request->m_rank = rank;
        // A repeated board answer refreshes the rank but does not post the claim again; once
        // posted, the claim is resent by the request's timer.
        if (request->m_state != 1) {
            request->m_state = 1;
            request->m_time = 0.0f;
            RequestReward(request->m_leaderboardId, rank);
        }
    }
}

void InfiniteLevelLeaderboard::ParsePlayers(const char* _board, const Json::Value& _players)
{
    std::vector<LeaderboardEntry>& rows =
        HiveletLeaderBoardManager::GetInstance().EnsureNamedEntry(_board).GetEntries();
    // Each answer replaces the board's rows as a whole, so an empty player list leaves an empty
    // board.
    rows.clear();
    const Json::ArrayIndex count = std::min(_players.size(), kMaxRows);
    for (Json::ArrayIndex i = 0; i < count; ++i) {
        const Json::Value& player = _players[i];
        // The order matters: looking up a key in something that is not an object fails in JsonCpp,
        // and so does converting a number out of range. A skipped row leaves no gap in the list.
        if (!player.isObject() || !IsUnsigned32(player["score"]) || !IsSeed(player["name_seed"])) {
            Engine::LogError("InfiniteLevelLeaderboard: a board row without a whole score and name seed is skipped");
            continue;
        }
        LeaderboardEntry entry;
        entry.score = player["score"].asUInt();
        entry.name = StringOr(player, "facebook_id");
        entry.nameSeed = int32_t(i) == m_playerIndex ? 0 : player["name_seed"].asInt();
        rows.push_back(std::move(entry));
    }
}

void InfiniteLevelLeaderboard::OnRewardAnswer(const Json::Value& _answer)
{
    // Without its board the answer ends no claim: the claim is kept and sent again.
    if (!_answer["leaderboard"].isString()) {
        Engine::LogError("InfiniteLevelLeaderboard: a reward answer without success or an error text is ignored");
        return;
    }
    if (InfiniteLevelSaveData* record = Record())
        record->ClearRewardRequest();
    const std::string board = _answer["leaderboard"].asString();
    // The claim is dropped whether it succeeded or was refused, which stops its retries.
    std::erase_if(m_requests, [&](const auto& _request) { return _request->m_leaderboardId == board; });
    if (_answer.isMember("success")) {
        const Json::Value& rank = _answer["rank"];
        // The service counts ranks from 1 and the queue from 0, so rank 1 is stored as 0. A
        // success without a usable rank queues nothing.
        if (rank.isInt() && rank.asInt() >= 1)
            m_rankResults.push_back(rank.asInt() - 1);
    } else if (StringOr(_answer, "error") == "no_participant") {
        m_rankResults.push_back(-1);
    }
}

// Until this answer arrives the post stays in the record, and SetSession sends it again with each
// new session while the weekly feature is enabled.
void InfiniteLevelLeaderboard::OnScoreAnswer()
{
    if (InfiniteLevelSaveData* record = Record())
        record->ClearScorePost();
}

} // namespace Kelvane::Fizzgrove
