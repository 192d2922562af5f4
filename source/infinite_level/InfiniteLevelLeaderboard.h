#pragma once
#include "engine/Core/String.h"
#include "source/network/Leaderboards/LeaderboardWebClient.h"

#include <json/value.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Kelvane::Fizzgrove {

class InfiniteLevelDataManager;
class InfiniteLevelLeaderboard;
class InfiniteLevelSaveData;

// One pending claim of a finished week's reward: first that week's board is asked for
// (to learn the final rank), then the claim is posted; each resent every 15 s until answered.
class InfiniteLevelLeaderboardRequest {
public:
    static constexpr float kRetryMs = 15000.0f;

    InfiniteLevelLeaderboardRequest(InfiniteLevelLeaderboard& _client, std::string _leaderboardId);
    void Update(float _deltaMs);

    float m_time = 0.0f;
    int32_t m_state = 0; // 0 waiting for the board, 1 waiting for the claim's answer
    std::string m_leaderboardId;
    int32_t m_rank = -1; // 1-based
    InfiniteLevelLeaderboard& m_client;
};

// The endless level mode's client of the weekly leaderboard service, owned by the mode's
// manager: fetches the current and the ended week's boards into the leaderboard manager
// ("Infinite_Level", "infinite_level_previous"), posts the run's weekly score, claims
// the ended week's reward with the final rank, and queues the final ranks (0-based, -1
// for no participation) for the manager. Score posts and claims are kept in the player's
// record until answered, so they survive restarts.
class InfiniteLevelLeaderboard {
public:
    enum State : int32_t
    {
        eNoSession = 0,
        eWaitingFirstBoard = 1,
        eTransient = 2,
        eIdle = 3,
        eAnswersArrived = 4,
        eProcessing = 5,
    };
    static constexpr float kFirstBoardRetryMs = 10000.0f;

    // The session's current values, read on every change of session.
    struct Session {
        std::string accessToken;
        std::string playerId;
        std::string socialUserId;
    };

    // Without a web client one is made over the kit's HTTP service at the default host.
    explicit InfiniteLevelLeaderboard(const InfiniteLevelDataManager& _data,
                                      std::unique_ptr<LeaderboardWebClient> _web = nullptr);
    ~InfiniteLevelLeaderboard();

    // The record answers are written to; null while there is no player.
    void SetRecordSource(std::function<InfiniteLevelSaveData*()> _source) { m_record = std::move(_source); }
    // Reads the session from the connection manager and starts over with it.
    void OnSessionChanged();
    // The signed-in social user's id, carried by score posts; empty when not signed in.
    static std::string SignedInSocialUserId();
    // Starts over with _session: the current board is asked for, and a score post left
    // pending in the record is sent again. Without an access token nothing is sent.
    void SetSession(const Session& _session);

    void RequestLeaderboard(const std::string& _identifier);
    void RequestReward(const std::string& _identifier, int32_t _rank);
    // A run's weekly score for the board _identifier, kept in _record as the pending post
    // (a pending post of the same board at least as high stays) and sent once a session
    // is there. Nothing for an empty identifier.
    void SubmitScore(uint32_t _score, const Engine::String& _identifier, InfiniteLevelSaveData& _record);
    // The claim of the weekly reward of the ended board _identifier, kept in _record until the
    // service answers it. Nothing for an empty identifier or one already pending.
    void AddRewardRequest(const Engine::String& _identifier, InfiniteLevelSaveData& _record);
    void Update(float _deltaMs);

    bool HasRankResults() const { return !m_rankResults.empty(); }
    int32_t PopRankResult();
    bool IsProcessingResults() const { return m_state == eProcessing; }
    bool HasPendingRequests() const { return !m_requests.empty(); }
    // Whether an ended week still has something to show: a claim under way or a final
    // rank not yet taken by the manager.
    bool HasEntries() const { return !m_requests.empty() || !m_rankResults.empty(); }
    // The player's 0-based row on the current weekly board; -1 when unknown or not shown.
    int32_t GetPlayerRank() const;
    int32_t GetState() const { return m_state; }

    // A stable seed of the player's generated name, from 1 to 2147483647: the same on
    // every build and device, as the name every client shows for it must be.
    static uint32_t GetNameSeed(const std::string& _playerId);

private:
    void SetState(int32_t _state);
    void OnConnectionChanged(int32_t _state);
    void ProcessNextResult();
    void OnBoardAnswer(const Json::Value& _answer);
    void OnRewardAnswer(const Json::Value& _answer);
    void OnScoreAnswer();
    void ParsePlayers(const char* _board, const Json::Value& _players);
    void SendScore(uint32_t _score, const std::string& _identifier);
    InfiniteLevelSaveData* Record() const { return m_record ? m_record() : nullptr; }

    const InfiniteLevelDataManager& m_dataManager;
    std::unique_ptr<LeaderboardWebClient> m_web;
    std::vector<std::unique_ptr<InfiniteLevelLeaderboardRequest>> m_requests;
    std::deque<int32_t> m_rankResults;
    int32_t m_playerIndex = -1;
    float m_time = 0.0f;
    int32_t m_state = eNoSession;
    Session m_session;
    std::function<InfiniteLevelSaveData*()> m_record;
};

} // namespace Kelvane::Fizzgrove
