/*
 * Runs the leaderboard client against a local backend and checks what it sends, what it keeps in
 * the player's record and how it recovers from failures. The cases queue faults, start a session
 * or a request, then run frames until the answers are in. HTTP and the client's clock are moved
 * separately, so a retry delay can be crossed in one step. A restart is played by building a new
 * client over the same record. The backend is shared by the suite, so its skew, faults and counts
 * are reset around the cases.
 */
#include "source/infinite_level/InfiniteLevelLeaderboard.h"

#include "assets/tests/BundleApplication.h"
#include "backend/Endpoints.h"
#include "crosslane/ServiceManager.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/map/ProgressLogic.h"
#include "source/TQNUsers/Save/InfiniteLevelSaveData.h"
#include "source/infinite_level/InfiniteLevelDataManager.h"
#include "source/infinite_level/InfiniteLevelManager.h"
#include "source/infinite_level/InfiniteLevelUtils.h"
#include "source/network/Leaderboards/HiveletLeaderBoardManager.h"
#include "testsupport/JsonTesting.h"
#include "testsupport/LocalBackendServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

namespace Kelvane::Fizzgrove {
namespace {

using Crosslane_Legacy::HttpRequestService;
using testsupport::LocalBackendServer;
using Testing::Parse;

constexpr const char* kBoard = "/api/v1/leaderboard";
constexpr const char* kScore = "/api/v1/leaderboard/score";
constexpr const char* kReward = "/api/v1/leaderboard/reward";
// Seconds, in a signed type so that negative numbers of weeks can be passed to Skew.
constexpr int64_t kWeek = 7 * 86400;

// The client against the local backend, its clock the frame deltas the test gives. Each
// case moves the server clock to weeks of its own, far from the present, so the shared
// store's boards do not meet.
class InfiniteLevelLeaderboardClientTest : public testing::Test {
protected:
    // A failed start ends the process, since no client case can run without the backend.
    static void SetUpTestSuite()
    {
        s_backend = std::make_unique<LocalBackendServer>(LocalBackendServer::Transport::Http);
        if (!s_backend->start())
            std::abort();
    }
    static void TearDownTestSuite() { s_backend.reset(); }

    // Faults and counts left by the case before would change this one. The record takes the
    // current week because the client does not take over a board for a record of another week.
    void SetUp() override
    {
        ASSERT_TRUE(s_backend->clearFaults());
        ASSERT_TRUE(s_backend->resetRequestCounts());
        Weekly(true);
        m_record.week = int32_t(InfiniteLevelManager::GetCurrentWeek());
        m_client = MakeClient();
    }
    void TearDown() override { Skew(0); }

    // The raw pointer is taken before the move, since Settled still needs it once the client owns
    // the web client. The record belongs to the fixture, so a second call stands for a restart:
    // pending posts and claims survive, the session does not.
    std::unique_ptr<InfiniteLevelLeaderboard> MakeClient()
    {
        auto web = std::make_unique<LeaderboardWebClient>(&m_http, s_backend->baseUrl());
        m_web = web.get();
        auto client = std::make_unique<InfiniteLevelLeaderboard>(m_data, std::move(web));
        client->SetRecordSource([this] { return &m_record; });
        return client;
    }
    void Weekly(bool _shown)
    {
        m_data.Read(Parse(std::string(R"({"WeeklyFeatureData": {"isEnabled": true, "showRealLeaderboard": )")
                          + (_shown ? "true" : "false") + "}}"),
                    Json::Value());
    }
    // Sets the offset from real time and does not add to it: -90 weeks followed by -89 weeks moves
    // the server one week on.
    static void Skew(int64_t _seconds)
    {
        s_backend->client()->Put("/_control/settings", R"({"clockSkew":)" + std::to_string(_seconds) + "}",
                                 "application/json");
    }
    static InfiniteLevelLeaderboard::Session NewPlayer()
    {
        const Json::Value player = Parse(*s_backend->controlPost("/_control/players", "{}"));
        return {player["accessToken"].asString(), player["playerId"].asString(), ""};
    }
    // The cases count on a fault being used up by one request, so that the retry gets a real
    // answer. A failed assertion here leaves this helper but not the test that called it.
    static void Fault(const char* _path, int _status, const char* _body = nullptr)
    {
        backend::Fault fault;
        fault.status = _status;
        if (_body != nullptr)
            fault.body = _body;
        ASSERT_TRUE(s_backend->addFault(_path, fault));
    }
    // Frames of _deltaMs until the condition holds; false after 30 s of real time.
    template <class Condition>
    bool FramesUntil(Condition _condition, float _deltaMs = 0.0f)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!_condition()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            m_http.update(16.0f);
            // With the default of 0 the client takes in answers while its clock stands still, so
            // waiting for the network does not run out a retry delay.
            m_client->Update(_deltaMs);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Frames until every answer has arrived and been taken, and the client rests.
    bool Settled()
    {
        // An answer can be in flight, waiting as a result or held by the client, so all three have
        // to be clear. eWaitingFirstBoard is allowed: a client waiting out its delay counts as at
        // rest.
        return FramesUntil([&] {
            return !m_web->HasRequestsInFlight() && !m_web->HasResults()
                   && m_client->GetState() != InfiniteLevelLeaderboard::eAnswersArrived
                   && m_client->GetState() != InfiniteLevelLeaderboard::eProcessing;
        });
    }
    // HTTP is not updated here, so a request sent in this frame is completed by a later Settled or
    // FramesUntil.
    void Frame(float _deltaMs) { m_client->Update(_deltaMs); }

    static inline std::unique_ptr<LocalBackendServer> s_backend;
    InfiniteLevelDataManager m_data;
    InfiniteLevelSaveData m_record;
    HttpRequestService m_http{1};
    // Not owned: it points at the web client inside m_client, and MakeClient replaces it.
    LeaderboardWebClient* m_web = nullptr;
    // Declared last so that it is destroyed first, while the record and the HTTP service it uses
    // still exist.
    std::unique_ptr<InfiniteLevelLeaderboard> m_client;
};

TEST_F(InfiniteLevelLeaderboardClientTest, ScorePostsStayPendingUntilAnsweredAndSurviveARestart)
{
    Skew(-80 * kWeek);
    const InfiniteLevelLeaderboard::Session session = NewPlayer();
    // The 3 days make the weeks start on Sunday. At time 1797163200 this is (1797163200 - 259200)
    // / 604800 - 80 = 2891, so "weekly-2891".
    const std::string board =
        "weekly-" + std::to_string((std::time(nullptr) - 80 * kWeek - 3 * 86400) / kWeek);
    // Without a session the post is only kept.
    m_client->SubmitScore(150, board.c_str(), m_record);
    EXPECT_EQ(s_backend->requestCount(kScore), 0);

    // The post fails: kept, and sent again when the game starts next.
    Fault(kScore, 500);
    // SetSession sends what the record holds, so the fault has to be queued before it.
    m_client->SetSession(session);
    ASSERT_TRUE(FramesUntil([] { return s_backend->requestCount(kScore) == 1; }));
    ASSERT_TRUE(Settled());
    EXPECT_EQ(m_record.GetScorePost().score, 150u);
    m_client = MakeClient();
    m_client->SetSession(session);
    // An empty identifier means that the post was answered and cleared from the record.
    ASSERT_TRUE(FramesUntil([&] { return m_record.GetScorePost().identifier.IsEmpty(); }));
    EXPECT_EQ(s_backend->requestCount(kScore), 2);

    // A lower score after a pending higher one: the higher stays pending, the lower is sent.
    m_client->SubmitScore(150, board.c_str(), m_record);
    m_client->SubmitScore(120, board.c_str(), m_record);
    EXPECT_EQ(m_record.GetScorePost().score, 150u);
    ASSERT_TRUE(Settled());
    // The two posts from before, then the 150 and the 120.
    EXPECT_EQ(s_backend->requestCount(kScore), 4);

    // The board shows the best score, the player's row marked by seed 0.
    m_client->SetSession(session);
    ASSERT_TRUE(Settled());
    const std::vector<LeaderboardEntry>& rows =
        HiveletLeaderBoardManager::GetInstance().EnsureNamedEntry(InfiniteLevelUtils::kCurrentBoard).GetEntries();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].score, 150u);
    EXPECT_EQ(rows[0].nameSeed, 0);
    EXPECT_EQ(m_client->GetPlayerRank(), 0);
    // The identifier worked out above is the one the backend gives its board for the skewed week.
    EXPECT_EQ(m_record.weekly_leaderboard_identifier, board.c_str());

    // Two identical board requests in a row make one.
    ASSERT_TRUE(s_backend->resetRequestCounts());
    // No frame runs between the two calls, so the first is still unanswered when the second comes.
    m_client->RequestLeaderboard("");
    m_client->RequestLeaderboard("");
    ASSERT_TRUE(Settled());
    EXPECT_EQ(s_backend->requestCount(kBoard), 1);
}

// Two players score on one week's board, the server moves a week on, and the second player claims.
// Frames of chosen length pin the delays from both sides.
TEST_F(InfiniteLevelLeaderboardClientTest, AnEndedWeeksClaimUsesTheFinalRankAndRetriesOnItsClock)
{
    Skew(-90 * kWeek);
    const InfiniteLevelLeaderboard::Session leader = NewPlayer(), player = NewPlayer();
    const std::string ended = "weekly-" + std::to_string((std::time(nullptr) - 90 * kWeek - 3 * 86400) / kWeek);
    for (const auto& [who, score] : {std::pair{leader, 500u}, std::pair{player, 300u}}) {
        m_client->SetSession(who);
        m_client->SubmitScore(score, ended.c_str(), m_record);
        // Both players share one record with one pending post, so the leader's 500 must be
        // answered before the session changes and the 300 is submitted.
        ASSERT_TRUE(FramesUntil([&] { return m_record.GetScorePost().identifier.IsEmpty(); }));
    }
    ASSERT_TRUE(Settled());
    Skew(-89 * kWeek);

    // The first board fails and is asked again after 10 s.
    Fault(kBoard, 500);
    ASSERT_TRUE(s_backend->resetRequestCounts());
    m_client->SetSession(player);
    ASSERT_TRUE(Settled());
    EXPECT_EQ(m_client->GetState(), InfiniteLevelLeaderboard::eWaitingFirstBoard);
    // One millisecond short of the delay, so the count stays at 1; the next frame reaches 10000
    // and sends the second request.
    Frame(9999.0f);
    EXPECT_EQ(s_backend->requestCount(kBoard), 1);
    Frame(1.0f);
    ASSERT_TRUE(Settled());
    EXPECT_EQ(s_backend->requestCount(kBoard), 2);

    // The claim: the ended board is asked for, which gives the rank; a failed claim is
    // resent every 15 s; a second claim of the same board sends nothing.
    Fault(kReward, 500);
    m_client->AddRewardRequest(ended.c_str(), m_record);
    m_client->AddRewardRequest(ended.c_str(), m_record);
    // The record names the claim as soon as it is added, before any answer, so that a restart can
    // take it up.
    EXPECT_EQ(m_record.GetRewardRequestId(), ended.c_str());
    ASSERT_TRUE(FramesUntil([] { return s_backend->requestCount(kReward) == 1; }));
    ASSERT_TRUE(Settled());
    // Two requests for the first board, and one for the ended board that the claim needs.
    EXPECT_EQ(s_backend->requestCount(kBoard), 3);
    EXPECT_TRUE(m_client->HasPendingRequests());
    Frame(14999.0f);
    // 14999.5 is still under 15000; the 1 ms frame below crosses it.
    Frame(0.5f);
    EXPECT_EQ(s_backend->requestCount(kReward), 1);
    Frame(1.0f);
    ASSERT_TRUE(FramesUntil([&] { return m_client->HasRankResults(); }));
    EXPECT_EQ(s_backend->requestCount(kReward), 2);
    EXPECT_EQ(m_client->PopRankResult(), 1) << "second on the board: claimed as rank 2, granted as 1";
    EXPECT_FALSE(m_client->HasPendingRequests());
    EXPECT_EQ(m_record.GetRewardRequestId(), "");
    const auto& previous =
        HiveletLeaderBoardManager::GetInstance().EnsureNamedEntry(InfiniteLevelUtils::kPreviousBoard).GetEntries();
    // The ended board fetched for the claim is stored under the previous board's name, with the
    // leader's 500 first.
    ASSERT_EQ(previous.size(), 2u);
    EXPECT_EQ(previous[0].score, 500u);
}

TEST_F(InfiniteLevelLeaderboardClientTest, AClaimLeftUnansweredIsTakenUpAgainAfterARestart)
{
    Skew(-95 * kWeek);
    const InfiniteLevelLeaderboard::Session player = NewPlayer();
    const std::string ended = "weekly-" + std::to_string((std::time(nullptr) - 95 * kWeek - 3 * 86400) / kWeek);
    m_client->SetSession(player);
    m_client->SubmitScore(300, ended.c_str(), m_record);
    ASSERT_TRUE(FramesUntil([&] { return m_record.GetScorePost().identifier.IsEmpty(); }));
    ASSERT_TRUE(Settled());
    Skew(-94 * kWeek);

    Fault(kReward, 500);
    m_client->AddRewardRequest(ended.c_str(), m_record);
    ASSERT_TRUE(FramesUntil([] { return s_backend->requestCount(kReward) == 1; }));
    ASSERT_TRUE(Settled());
    ASSERT_EQ(m_record.GetRewardRequestId(), ended.c_str());

    m_client = MakeClient();
    m_client->SetSession(player);
    // AddRewardRequest is not called again and these frames pass no time, so the claim comes from
    // the record through the new session and not from the 15 s delay.
    ASSERT_TRUE(FramesUntil([&] { return m_client->HasRankResults(); }));
    EXPECT_EQ(m_client->PopRankResult(), 0) << "the only player of the ended board";
    EXPECT_EQ(m_record.GetRewardRequestId(), "");
}

TEST_F(InfiniteLevelLeaderboardClientTest, ClaimAnswersAndBoardAnswersAreReadByTheirRules)
{
    m_client->SetSession(NewPlayer());
    // The session's first board request must be answered before the faults are queued, or it would
    // use one up.
    ASSERT_TRUE(Settled());
    struct Case {
        const char* answer;
        int32_t queued; // the rank queued; -2 for none
        bool ended; // the claim is over
        const char* index = "3"; // the player's place on the ended board
    };
    // A claim counts places from 1 and its result from 0: place 3 is claimed as 4 and queued as 3.
    // One more than 2147483647 does not fit in 32 signed bits, and the result is 2147483646. The
    // malformed answer stands last because its claim stays pending and would show in a case after
    // it.
    const Case cases[] = {
        {R"({"error": "no_participant"})", -1, true},
        {R"({"error": "board_on_fire"})", -2, true},
        {R"({"success": true})", 3, true},
        {R"({"success": true})", 2147483646, true, "2147483647"}, // the last place there is: no overflow
        {R"({"error": 7})", -2, false}, // malformed: the claim stays to be sent again
    };
    int week = 5;
    for (const Case& c : cases) {
        // Each case claims a board of its own, from weekly-6 on, since a second claim of a pending
        // board sends nothing.
        const std::string board = "weekly-" + std::to_string(++week);
        Fault(kBoard, 200, (R"({"prev_leaderboard": {"id": ")" + board + R"(", "player_index": )" + c.index + "}}").c_str());
        Fault(kReward, 200, c.answer);
        ASSERT_TRUE(s_backend->resetRequestCounts());
        m_client->AddRewardRequest(board.c_str(), m_record);
        ASSERT_TRUE(FramesUntil([] { return s_backend->requestCount(kReward) == 1; })) << c.answer;
        ASSERT_TRUE(Settled());
        if (c.queued == -2)
            EXPECT_FALSE(m_client->HasRankResults()) << c.answer;
        else
            EXPECT_EQ(m_client->PopRankResult(), c.queued) << c.answer;
        EXPECT_EQ(m_client->HasPendingRequests(), !c.ended) << c.answer;
        EXPECT_EQ(m_record.GetRewardRequestId().IsEmpty(), c.ended) << c.answer;
    }

    // A board of another week than the record's leaves the current board; hidden boards
    // are not read at all.
    HiveletLeaderBoardManager::GetInstance().EnsureNamedEntry(InfiniteLevelUtils::kCurrentBoard).GetEntries().clear();
    const char* answer = R"({"id": "weekly-6", "player_index": 0, "players": [{"name_seed": 4, "score": 9}]})";
    m_record.week = -1;
    Fault(kBoard, 200, answer);
    m_client->RequestLeaderboard("");
    ASSERT_TRUE(Settled());
    EXPECT_TRUE(HiveletLeaderBoardManager::GetInstance().GetNamedEntry(InfiniteLevelUtils::kCurrentBoard)->GetEntries().empty());
    // Back to a matching week, so that the hidden setting is what keeps the board empty.
    m_record.week = int32_t(InfiniteLevelManager::GetCurrentWeek());
    Weekly(false);
    Fault(kBoard, 200, answer);
    m_client->RequestLeaderboard("");
    ASSERT_TRUE(Settled());
    EXPECT_TRUE(HiveletLeaderBoardManager::GetInstance().GetNamedEntry(InfiniteLevelUtils::kCurrentBoard)->GetEntries().empty());
    // The answer puts the player at 0; -1 shows that this place was not taken over either.
    EXPECT_EQ(m_client->GetPlayerRank(), -1);
    Weekly(true);
    Fault(kBoard, 200, R"({"id": "weekly-6", "player_index": 0, "players": [{"name_seed": "4", "score": 9}, 3,
                           {"name_seed": 4, "score": 9, "facebook_id": "f"}]})");
    m_client->RequestLeaderboard("");
    ASSERT_TRUE(Settled());
    const auto& rows = HiveletLeaderBoardManager::GetInstance().GetNamedEntry(InfiniteLevelUtils::kCurrentBoard)->GetEntries();
    ASSERT_EQ(rows.size(), 1u) << "rows of the wrong types are skipped";
    EXPECT_EQ(rows[0].name, "f");
}

// The mode's own client, over the kit's HTTP service at the backend: a week that changes
// before the player has had any period asks for the current board.
TEST_F(InfiniteLevelLeaderboardClientTest, AWeekChangeBeforeAnyPeriodAsksForTheCurrentBoard)
{
    ASSERT_NE(Content::Testing::TestApplication(), nullptr);
    auto* services = Crosslane_Legacy::ServiceManager::GetInstance();
    auto* http = new HttpRequestService(1);
    services->AddService(http);
    // Set before the mode's manager is built, so that its client is directed at the local backend.
    setenv("KELVANE_LEADERBOARD_URL", s_backend->baseUrl().c_str(), 1);
    InfiniteLevelDataManager& data = InfiniteLevelDataManager::GetInstance();
    data.Read(Parse(R"({"WeeklyFeatureData": {"isEnabled": true}})"), Json::Value());
    ProgressLogic::GetInstance().ResetPlayer();
    {
        // The inner block ends the manager's life before the services are destroyed below.
        InfiniteLevelManager manager;
        InfiniteLevelLeaderboard& board = manager.GetLeaderboard();
        // Drives the manager's own client, which FramesUntil does not reach. The condition is
        // evaluated once more after the loop, so it must hold twice in a row.
        const auto until = [&](const std::function<bool()>& _condition) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (!_condition() && std::chrono::steady_clock::now() < deadline) {
                http->update(16.0f);
                board.Update(0.0f);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            return _condition();
        };
        board.SetSession(NewPlayer());
        // The first board must be done before the counts are reset, or it would be counted as the
        // request under test.
        ASSERT_TRUE(until([&] { return board.GetState() == InfiniteLevelLeaderboard::eIdle; })) << "the first board";
        ASSERT_TRUE(s_backend->resetRequestCounts());
        ProgressLogic::GetInstance().GetPlayer()->GetInfiniteLevelSaveData().week = -1;
        manager.OnWeekChanged();
        bool answered = false;
        EXPECT_TRUE(until([&] {
            // The client is idle when the wait begins, so idle alone would hold at once.
            // Remembering that eAnswersArrived was seen makes the wait last until the new request
            // is answered.
            answered = answered || board.GetState() == InfiniteLevelLeaderboard::eAnswersArrived;
            return answered && board.GetState() == InfiniteLevelLeaderboard::eIdle;
        })) << "the current board asked for and answered";
        EXPECT_EQ(s_backend->requestCount(kBoard), 1);
        EXPECT_TRUE(ProgressLogic::GetInstance().GetPlayer()->GetInfiniteLevelSaveData().GetRewardRequestId().IsEmpty())
            << "nothing to claim";
    }
    // The player, the data instance, the environment and the service manager outlive the test, so
    // they are reset for the tests that follow.
    ProgressLogic::GetInstance().ResetPlayer();
    data.Read(Parse(R"({"WeeklyFeatureData": {"isEnabled": false}})"), Json::Value());
    unsetenv("KELVANE_LEADERBOARD_URL");
    Crosslane_Legacy::ServiceManager::DestroyInstance();
}

TEST(InfiniteLevelLeaderboardSeed, TheNameSeedIsFixedForAPlayerOnEveryBuild)
{
    EXPECT_EQ(InfiniteLevelLeaderboard::GetNameSeed("42"), InfiniteLevelLeaderboard::GetNameSeed("42"));
    EXPECT_NE(InfiniteLevelLeaderboard::GetNameSeed("42"), InfiniteLevelLeaderboard::GetNameSeed("43"));
    // The checks above would also hold for std::hash, whose values may differ between library
    // implementations. The fixed number makes a change of hash fail, since another seed can give a
    // player another name.
    EXPECT_EQ(InfiniteLevelLeaderboard::GetNameSeed("42"), 935298550u) << "pinned";
}

} // namespace
} // namespace Kelvane::Fizzgrove
