/*
 * Drives the leaderboard service through the registry against the shared local backend and checks
 * what reaches its listeners. A request says at once whether it was accepted; its outcome arrives
 * later through one of three signals, which LeaderboardHeard records, so the tests pump frames
 * until a record changes. The fixture clears the backend's scores and registers the service
 * without starting it, and startAsNewPlayer then ties it to a player's session. The records build
 * up over a whole test and are not reset between requests.
 */
#include "crosslane/Hivelet/HiveletLeaderBoardServiceCpp.h"
#include "crosslane/Hivelet/tests/KitFixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace Kelvane::Crosslane_Legacy;
using namespace Kelvane::Crosslane_Legacy::Hivelet;

namespace {

// What the service told its listeners.
class LeaderboardHeard : public SignalListener {
public:
    void Submitted(const LeaderboardSubmitted&) { ++submitted; }
    void Fetched(const HiveletLeaderBoardService::Entries& _entries) { fetched = _entries; }
    void Failed(const zcs::Leaderboard::ErrorCode& _code) { failures.push_back(_code); }

    int submitted = 0;
    // Empty until a fetch is answered, which tells an answer without entries from no answer yet.
    std::optional<HiveletLeaderBoardService::Entries> fetched;
    std::vector<zcs::Leaderboard::ErrorCode> failures;
};

class LeaderBoardServiceTest : public KitFixture {
protected:
    void SetUp() override
    {
        KitFixture::SetUp();
        // The backend is shared, so scores left by an earlier test would otherwise mix into this
        // one's rankings.
        const auto cleared = backend().client()->Delete("/_control/leaderboard");
        ASSERT_TRUE(cleared && cleared->status == 204);
        m_service = new HiveletLeaderBoardServiceCpp;
        ServiceManager::GetInstance()->AddService(m_service);
        m_service->onScoreSubmitted.Connect({&m_heard, &LeaderboardHeard::Submitted});
        m_service->onScoresFetched.Connect({&m_heard, &LeaderboardHeard::Fetched});
        m_service->onRequestFailed.Connect({&m_heard, &LeaderboardHeard::Failed});
    }

    // A new player's session installed and the service started over it; the player's account id.
    std::string startAsNewPlayer()
    {
        // Ends a start over an earlier player before the identity changes. On a test's first call
        // nothing has been initialised yet, so Destroy has to accept that too.
        m_service->Destroy();
        const std::string accountId = installNewPlayer()->GetCloudSession()->getUserId();
        m_service->Initialise();
        return accountId;
    }

    // Submits the level's score as the game does, until the backend took it.
    void submit(const char* _level, int64_t _points)
    {
        HvLeaderboardScore* score = m_service->CreateScore(_level);
        m_service->SetPoints(score, _points);
        // Read before the request, so that an earlier submission in the same test cannot end the
        // wait: with one score already taken, submitted has to reach 2.
        const int before = m_heard.submitted;
        ASSERT_TRUE(m_service->SubmitScore(*score));
        // The handle goes while the request is still under way, so SubmitScore must have taken
        // what it needs from it.
        m_service->DestroyScore(score);
        // A failure ends the wait too, so a refused score shows in the next assertion at once and
        // not after the 30 second deadline.
        ASSERT_TRUE(framesUntil([&] { return m_heard.submitted > before || !m_heard.failures.empty(); }));
        ASSERT_TRUE(m_heard.failures.empty());
    }

    HiveletLeaderBoardServiceCpp* m_service = nullptr; // owned by the registry
    LeaderboardHeard m_heard;
};

} // namespace

// Two refusals in turn: the service not yet initialised, then initialised with no identity. Both
// times the call returns false and no signal follows, so a caller must not wait for one.
TEST_F(LeaderBoardServiceTest, NothingGoesOutBeforeInitialiseNorWithoutASession)
{
    HvLeaderboardScore* score = m_service->CreateScore("3");
    m_service->SetPoints(score, 10);
    EXPECT_FALSE(m_service->SubmitScore(*score));
    EXPECT_FALSE(m_service->FetchScores({"someone"}, "3"));
    m_platform->Shutdown(); // no session at all (an earlier test's may linger)
    m_service->Initialise();
    EXPECT_FALSE(m_service->SubmitScore(*score));
    m_service->DestroyScore(score);
    ServiceManager::GetInstance()->UpdateAll(16);
    EXPECT_EQ(m_heard.submitted, 0);
    EXPECT_TRUE(m_heard.failures.empty());
    EXPECT_FALSE(m_heard.fetched);
}

// A new score holds -1 points. Submitting it is accepted, and the refusal comes later as a failure
// signal.
TEST_F(LeaderBoardServiceTest, AScoreWithoutPointsFailsAsInvalidParameters)
{
    startAsNewPlayer();
    HvLeaderboardScore* score = m_service->CreateScore("3");
    EXPECT_EQ(m_service->GetPoints(score), -1);
    EXPECT_TRUE(m_service->SubmitScore(*score));
    m_service->DestroyScore(score);
    ASSERT_TRUE(framesUntil([&] { return !m_heard.failures.empty(); }));
    EXPECT_EQ(m_heard.failures, (std::vector<zcs::Leaderboard::ErrorCode>{zcs::Leaderboard::BAD_REQUEST}));
    // The error code picks the name, so the names have to stay in step with the codes.
    EXPECT_STREQ(HiveletLeaderBoardService::kErrorNames[m_heard.failures[0]], "ERROR_INVALID_PARAMETERS");
    EXPECT_EQ(m_heard.submitted, 0);
}

TEST_F(LeaderBoardServiceTest, FriendsScoresOfALevelAreFetchedBestFirst)
{
    const std::string first = startAsNewPlayer();
    submit("12", 1200);
    const std::string second = startAsNewPlayer();
    submit("12", 900);
    // These points would lead the result if levels were mixed.
    submit("13", 5000);

    // Asked for in the reverse of their ranking, so the order of the answer cannot come from the
    // request.
    ASSERT_TRUE(m_service->FetchScores({second, first}, "12"));
    ASSERT_TRUE(framesUntil([&] { return m_heard.fetched.has_value(); }));
    ASSERT_EQ(m_heard.fetched->size(), 2u);
    const LeaderboardEntry& best = (*m_heard.fetched)[0];
    EXPECT_EQ(best.accountId, first);
    EXPECT_EQ(best.points, 1200);
    EXPECT_EQ(best.rank, 1);
    EXPECT_EQ(best.level, "12");
    EXPECT_EQ(best.data, Json::Value(Json::objectValue));
    EXPECT_EQ((*m_heard.fetched)[1].accountId, second);
    EXPECT_EQ((*m_heard.fetched)[1].points, 900);
    EXPECT_EQ((*m_heard.fetched)[1].rank, 2);
}

TEST_F(LeaderBoardServiceTest, AResultWithoutRankGivesMinusOneAndAnUnknownLevelFails)
{
    startAsNewPlayer();
    ASSERT_TRUE(backend().addFault("/leaderboard/1.0/level-4/query",
                                   answer(200, R"({"scores":[{"accountId":"a","score":{"points":5}}]})")));
    ASSERT_TRUE(m_service->FetchScores({"a"}, "4"));
    ASSERT_TRUE(framesUntil([&] { return m_heard.fetched.has_value(); }));
    ASSERT_EQ(m_heard.fetched->size(), 1u);
    EXPECT_EQ((*m_heard.fetched)[0].rank, -1);
    EXPECT_EQ((*m_heard.fetched)[0].points, 5);

    ASSERT_TRUE(backend().addFault("/leaderboard/1.0/level-5/query", answer(404, "")));
    ASSERT_TRUE(m_service->FetchScores({"a"}, "5"));
    // The entries of level 4 are still in fetched, so this wait goes by the failures.
    ASSERT_TRUE(framesUntil([&] { return !m_heard.failures.empty(); }));
    EXPECT_EQ(m_heard.failures[0], zcs::Leaderboard::NOT_FOUND);
}

TEST_F(LeaderBoardServiceTest, ScoreHandlesHoldTheirLevelPointsAndProperties)
{
    HvLeaderboardScore* score = m_service->CreateScore("8");
    m_service->SetProperty(score, "stars", "2");
    m_service->SetProperty(score, "stars", "3");
    m_service->SetProperty(score, "bird", "red");
    EXPECT_EQ(m_service->GetLevel(score), "8");
    EXPECT_EQ(m_service->GetAccountId(score), "");
    EXPECT_EQ(m_service->GetProperty(score, "stars"), "3");
    EXPECT_TRUE(m_service->HasProperty(score, "bird"));
    // An unset property reads as empty text; HasProperty is the call that shows it is absent.
    EXPECT_EQ(m_service->GetProperty(score, "missing"), "");
    EXPECT_FALSE(m_service->HasProperty(score, "missing"));
    EXPECT_EQ(*m_service->GetProperties(score),
              (HiveletLeaderBoardService::Properties{{"bird", "red"}, {"stars", "3"}}));
    m_service->DestroyScore(score);

    HvLeaderboardScore* unnamed = m_service->CreateScore(nullptr);
    EXPECT_EQ(m_service->GetLevel(unnamed), "");
    m_service->DestroyScore(unnamed);
    // A null handle reads as empty and takes nothing.
    m_service->DestroyScore(nullptr);
    m_service->SetPoints(nullptr, 4);
    // Unlike a new score, which reads -1.
    EXPECT_EQ(m_service->GetPoints(nullptr), 0);
    EXPECT_FALSE(m_service->HasProperty(nullptr, "stars"));
    EXPECT_TRUE(m_service->GetProperties(nullptr)->empty());
}
