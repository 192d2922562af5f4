#pragma once
#include "crosslane/HttpRequestService.h"

#include <json/value.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_set>

namespace Kelvane::Fizzgrove {

// One answer of the leaderboard web service, for the client's owner.
struct LeaderboardWebResult {
    enum Kind : int32_t
    {
        kLeaderboard = 0,
        kScore = 1,
        kReward = 2,
    };
    int32_t kind = kLeaderboard;
    Json::Value answer;
};

// The endless level's client of the weekly leaderboard web service: fetches boards,
// posts scores and claims rewards over the kit's HTTP request service, and queues the
// usable answers (status 200, a JSON value) for its owner, who retries on its own
// schedule. A board fetch or reward claim whose address is already in flight is not
// sent again; score posts always are. Addresses carry the session's access token, so
// they are never logged.
class LeaderboardWebClient {
public:
    // _host: the service's address without the path (KELVANE_LEADERBOARD_URL, else
    // KELVANE_SERVER_URL, by default); nothing is sent without a host or an HTTP service.
    explicit LeaderboardWebClient(Crosslane_Legacy::HttpRequestService* _http, std::string _host = DefaultHost());
    // Answers still on their way are dropped when they arrive.
    ~LeaderboardWebClient();
    LeaderboardWebClient(const LeaderboardWebClient&) = delete;
    LeaderboardWebClient& operator=(const LeaderboardWebClient&) = delete;

    static std::string DefaultHost();

    void SetAccessToken(const std::string& _token) { m_accessToken = _token; }
    const std::string& GetAccessToken() const { return m_accessToken; }

    // The current board for an empty _id, else that board with its ended part.
    void RequestLeaderboard(const std::string& _id);
    void SubmitScore(const Json::Value& _scoreBody);
    void ClaimReward(const Json::Value& _rewardBody);

    static Json::Value MakeScoreBody(uint32_t _nameSeed, uint32_t _score, const std::string& _leaderboard,
                                     const std::string& _socialUserId);
    static Json::Value MakeRewardBody(const std::string& _leaderboard, uint32_t _rank);
    // The result of an answer body to the request of the address and body: null (logged) when
    // the answer is not a JSON object or a board answer names no board.
    static std::unique_ptr<LeaderboardWebResult> ReadAnswer(const std::string& _url, const std::string& _requestBody,
                                                            const std::string& _answer);

    bool HasResults() const { return !m_results.empty(); }
    // Requests sent and not answered yet.
    bool HasRequestsInFlight() const;
    // The oldest answer, taken from the queue; null when there is none.
    std::unique_ptr<LeaderboardWebResult> PopResult();

    // The service address without the query.
    std::string BaseUrl() const;

private:
    struct Receiver;

    // Sends unless a request of the same address is in flight (when _once).
    void Send(int32_t _method, const std::string& _url, const std::string& _body, bool _once);
    void OnAnswer(const Crosslane_Legacy::HttpRequestService::Request& _request,
                  const Crosslane_Legacy::HttpRequestService::Response& _response);
    std::string Query() const;

    Crosslane_Legacy::HttpRequestService* m_http;
    std::string m_host;
    std::string m_accessToken;
    std::unordered_set<std::size_t> m_pending;
    std::deque<std::unique_ptr<LeaderboardWebResult>> m_results;
    // Outlives the client while answers are on their way.
    Receiver* m_receiver;
};

} // namespace Kelvane::Fizzgrove
