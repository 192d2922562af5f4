/*
 * Drives the leaderboard web client against a local HTTP backend: which requests are sent, which
 * answers are queued, and what happens when the client or the HTTP service goes first. Requests
 * are handed to the service and move on when it is updated, so the tests pump it until the client
 * has none open and then take the queued results one by one. The backend is shared by the whole
 * suite, so each test starts by clearing its faults and request counts. Expected request counts
 * are read from the backend, not from the client.
 */
#include "source/network/Leaderboards/LeaderboardWebClient.h"

#include "backend/Endpoints.h"
#include "testsupport/LocalBackendServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>

namespace Kelvane::Fizzgrove {
namespace {

using Crosslane_Legacy::HttpRequestService;
using testsupport::LocalBackendServer;

constexpr const char* kBoard = "/api/v1/leaderboard";
constexpr const char* kScore = "/api/v1/leaderboard/score";
constexpr const char* kReward = "/api/v1/leaderboard/reward";

class LeaderboardWebClientTest : public testing::Test {
protected:
    // Runs before the first fixture is constructed, whose member initialiser reads the backend's
    // address; without a running backend no test could work, hence the abort.
    static void SetUpTestSuite()
    {
        s_backend = std::make_unique<LocalBackendServer>(LocalBackendServer::Transport::Http);
        if (!s_backend->start())
            std::abort();
    }
    static void TearDownTestSuite() { s_backend.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(s_backend->clearFaults());
        ASSERT_TRUE(s_backend->resetRequestCounts());
        // A new player for each test, so that the scores and claims of one do not change the
        // answers of another.
        const auto player = s_backend->controlPost("/_control/players", "{}");
        ASSERT_TRUE(player);
        Json::Value parsed;
        ASSERT_TRUE(Json::Reader().parse(*player, parsed));
        m_client.SetAccessToken(parsed["accessToken"].asString());
    }

    // Pumps the HTTP service until _done holds. The service starts queued requests in handle
    // order, not sending order, so a request sent last is not answered last.
    void PumpUntil(const std::function<bool()>& _done)
    {
        // The 30 seconds bound a wait that might otherwise never end; the check after the loop
        // turns running out of time into a failure.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!_done() && std::chrono::steady_clock::now() < deadline) {
            m_http.update(16.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(_done());
    }
    // Until every request the client sent has been answered.
    void Answered()
    {
        PumpUntil([this] { return !m_client.HasRequestsInFlight(); });
    }

    // Replaces the answers on the path, one unless told otherwise, so a fault set for one request
    // does not touch the following one.
    static void Fault(const char* _path, int _status, const char* _body = nullptr, int _times = 1)
    {
        backend::Fault fault;
        fault.status = _status;
        fault.times = _times;
        if (_body != nullptr)
            fault.body = _body;
        ASSERT_TRUE(s_backend->addFault(_path, fault));
    }

    static inline std::unique_ptr<LocalBackendServer> s_backend;
    // Runs one transfer at a time. Declared before the client, which is given a pointer to it and
    // so must be destroyed first.
    HttpRequestService m_http{1};
    LeaderboardWebClient m_client{&m_http, s_backend->baseUrl()};
    bool m_markerAnswered = false;

public:
    void Marker(HttpRequestService::RequestHandle, const HttpRequestService::Response&) { m_markerAnswered = true; }
    void SendMarker()
    {
        HttpRequestService::Request request;
        request.url = s_backend->baseUrl() + "/echo/1/marker";
        m_http.Send(request, {this, &LeaderboardWebClientTest::Marker});
    }
};

TEST_F(LeaderboardWebClientTest, BoardFetchesAndClaimsInFlightAreSentOnceAndScorePostsAlways)
{
    // The empty id and weekly-1 are separate fetches, so three calls give two requests. Score
    // posts are not merged: two equal bodies give two requests.
    m_client.RequestLeaderboard("");
    m_client.RequestLeaderboard("");
    m_client.RequestLeaderboard("weekly-1");
    const Json::Value claim = LeaderboardWebClient::MakeRewardBody("weekly-1", 3);
    m_client.ClaimReward(claim);
    m_client.ClaimReward(claim);
    const Json::Value score = LeaderboardWebClient::MakeScoreBody(7, 120, "weekly-1", "");
    // An empty last argument leaves the member out instead of sending an empty text.
    EXPECT_FALSE(score.isMember("facebook_id"));
    m_client.SubmitScore(score);
    m_client.SubmitScore(score);
    Answered();
    EXPECT_EQ(s_backend->requestCount(kBoard), 2);
    EXPECT_EQ(s_backend->requestCount(kReward), 1);
    EXPECT_EQ(s_backend->requestCount(kScore), 2);

    // Board answers of both forms, the reward's error with its board, the score posts' answers.
    int kinds[3] = {};
    while (auto result = m_client.PopResult()) {
        ++kinds[result->kind];
        if (result->kind == LeaderboardWebResult::kLeaderboard) {
            EXPECT_TRUE(result->answer["id"].isString());
            EXPECT_TRUE(result->answer["prev_leaderboard"].isObject());
        }
        // The new player took no part in weekly-1, so the claim is refused. The refusal is queued
        // as well, with its board but without a rank.
        if (result->kind == LeaderboardWebResult::kReward) {
            EXPECT_EQ(result->answer["error"].asString(), "no_participant");
            EXPECT_EQ(result->answer["leaderboard"].asString(), "weekly-1");
            EXPECT_FALSE(result->answer.isMember("rank"));
        }
    }
    EXPECT_EQ(kinds[0], 2);
    EXPECT_EQ(kinds[1], 2);
    EXPECT_EQ(kinds[2], 1);

    // Answered, the same fetch goes out again.
    m_client.RequestLeaderboard("");
    Answered();
    EXPECT_EQ(s_backend->requestCount(kBoard), 3);
}

TEST_F(LeaderboardWebClientTest, OnlyUsableAnswersAreQueuedAndAClaimsSuccessCarriesItsBoardAndRank)
{
    struct Case {
        const char* path;
        int status;
        const char* body;
        bool queued;
    };
    // Board answers are refused for an error status, unreadable text, something other than an
    // object, or lack of both members. An empty prev_leaderboard is enough to be queued, and a
    // score answer passes even as an empty object.
    const Case cases[] = {
        {kBoard, 200, R"({"players": []})", false}, // neither "id" nor "prev_leaderboard"
        {kBoard, 500, R"({"id": "weekly-2"})", false},
        {kBoard, 401, R"({"id": "weekly-2"})", false},
        {kBoard, 200, "not json", false},
        {kBoard, 200, "null", false},
        {kBoard, 200, "[1]", false},
        {kBoard, 200, R"({"prev_leaderboard": {}})", true},
        {kScore, 200, "{}", true},
        {kScore, 400, "{}", false},
        {kReward, 200, R"({"success": 1})", true},
    };
    for (const Case& c : cases) {
        Fault(c.path, c.status, c.body);
        if (c.path == std::string(kBoard))
            m_client.RequestLeaderboard("weekly-9");
        else if (c.path == std::string(kScore))
            m_client.SubmitScore(LeaderboardWebClient::MakeScoreBody(1, 2, "weekly-9", "fb-1"));
        else
            m_client.ClaimReward(LeaderboardWebClient::MakeRewardBody("weekly-9", 5));
        Answered();
        const auto result = m_client.PopResult();
        EXPECT_EQ(result != nullptr, c.queued) << c.body << " " << c.status;
        if (result && c.path == std::string(kReward)) {
            // The body held nothing but success, so the board and the rank 5 come from the claim
            // that was sent.
            EXPECT_EQ(result->answer["leaderboard"].asString(), "weekly-9");
            EXPECT_EQ(result->answer["rank"].asInt(), 5);
        }
    }
    // A dropped transfer queues nothing and frees the address.
    backend::Fault drop;
    drop.drop = true;
    ASSERT_TRUE(s_backend->addFault(kBoard, drop));
    m_client.RequestLeaderboard("");
    Answered();
    EXPECT_FALSE(m_client.HasResults());
    // Were the dropped fetch still on record, this one would be held back as a repeat.
    m_client.RequestLeaderboard("");
    Answered();
    EXPECT_TRUE(m_client.HasResults());
}

TEST_F(LeaderboardWebClientTest, AClientGoneBeforeItsAnswersLeavesThemToArriveHarmlessly)
{
    {
        // Destroyed at the end of the block with both requests still held by the service, whose
        // answers then have no client to go to.
        LeaderboardWebClient gone(&m_http, s_backend->baseUrl());
        gone.RequestLeaderboard("");
        gone.SubmitScore(LeaderboardWebClient::MakeScoreBody(1, 2, "weekly-1", ""));
    }
    // Both reach the backend one after the other on the one transfer; the marker can start
    // only once the second has been delivered to the gone client.
    PumpUntil([] { return s_backend->requestCount(kBoard) == 1 && s_backend->requestCount(kScore) == 1; });
    SendMarker();
    PumpUntil([this] { return m_markerAnswered; });
    EXPECT_FALSE(m_client.HasResults());
}

// The leak checker finds a receiver left behind.
TEST_F(LeaderboardWebClientTest, AServiceGoneMidRequestLeavesNothingBehindWhicheverGoesFirst)
{
    int sent = 0;
    for (const bool clientFirst : {true, false}) {
        auto http = std::make_unique<HttpRequestService>(1);
        auto client = std::make_unique<LeaderboardWebClient>(http.get(), s_backend->baseUrl());
        client->SetAccessToken("token");
        client->RequestLeaderboard("");
        // This one update starts the transfer. The wait below pumps the fixture's service and not
        // this one, so the answer stays untaken and the request open.
        http->update(16.0f);
        // Arrived, so it cannot reach the backend during a later case; its answer is never taken.
        PumpUntil([&sent] { return s_backend->requestCount(kBoard) == sent + 1; });
        // The backend's counts are not reset between the two rounds, so the second round waits for
        // 2.
        ++sent;
        ASSERT_TRUE(client->HasRequestsInFlight());
        if (clientFirst) {
            client.reset();
            http.reset();
            continue;
        }
        // Here the service goes first, and the client has to drop its open request and its
        // pointer, or the next request would use a destroyed object.
        http.reset();
        EXPECT_FALSE(client->HasRequestsInFlight()) << "no answer will come";
        client->RequestLeaderboard("");
        EXPECT_FALSE(client->HasRequestsInFlight()) << "nothing is sent to the gone service";
    }
}

} // namespace
} // namespace Kelvane::Fizzgrove
