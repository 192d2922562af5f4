// The leaderboard manager's ranks over its cache, and its requests against the local backend
// with friends' scores that other players really submitted.
#include "source/network/Leaderboards/HiveletLeaderBoardManager.h"

#include "crosslane/Hivelet/HiveletLeaderBoardServiceCpp.h"
#include "crosslane/Hivelet/tests/KitFixture.h"
#include "engine/IO/tests/TempFolders.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/map/ProgressLogic.h"
#include "source/state/ConnectionManager.h"
#include "zcs/leaderboard/Leaderboard.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Kelvane::Fizzgrove {
namespace {

using Crosslane_Legacy::Hivelet::SessionServiceCpp;

// The manager with its friends named by the test (the friend list needs the social network).
class ManagerWithFriends : public HiveletLeaderBoardManager {
public:
    // Copied at each call of GetFriendIds, so a test may change the list between two requests.
    std::vector<std::string> friendIds;

protected:
    std::vector<std::string> GetFriendIds() const override { return friendIds; }
};

std::shared_ptr<LeaderboardScore> Score(uint64_t _points)
{
    auto score = std::make_shared<LeaderboardScore>();
    score->score = _points;
    return score;
}

class LeaderboardRankTest : public testing::Test {
protected:
    void TearDown() override
    {
        // Both singletons outlive a test, so the recorded best and the boards are dropped here;
        // otherwise the next test would start with them.
        logic.ResetPlayer();
        HiveletLeaderBoardManager::DestroyInstance();
    }

    Engine::Testing::TempFolders folders;
    ProgressLogic& logic = ProgressLogic::GetInstance();
};

TEST_F(LeaderboardRankTest, RankCountsTheLeadingScoresAboveThePlayersBest)
{
    // The level comes from the progress logic's world data, not from the manager, so the reference
    // stays good while managers are destroyed and made anew below.
    const MapDescriptionLevel& level = *logic.GetWorldDataModel().GetOrCreateLevel(1, 5);
    struct Case {
        uint32_t best;
        std::vector<uint64_t> scores;
        int32_t rank;
    };
    // The rank is one more than the number of leading scores strictly above the best: for 1200,
    // the 5000 and 1500 lie above and the equal 1200 does not, giving 3. A best of 0 means no
    // rank, whatever the friends have. With a best and no scores the player is first.
    const Case cases[] = {
        {1200, {5000, 1500, 1200, 900}, 3},
        {0, {}, 0},
        {0, {5000}, 0},
        {1200, {}, 1},
        {1200, {5000, 900, 3000}, 2}, // the walk stops at the first score not above
    };
    for (const Case& c : cases) {
        // The boards live in the manager, so a new one keeps the scores of one case out of the
        // next. The references into it must be fetched again afterwards.
        HiveletLeaderBoardManager::DestroyInstance();
        HiveletLeaderBoardManager& manager = HiveletLeaderBoardManager::GetInstance();
        FriendsLeaderboard& entry = manager.GetLevelEntry(level);
        entry.m_playerScore = c.best;
        for (uint64_t points : c.scores)
            entry.m_scores.push_back(Score(points));
        EXPECT_EQ(manager.GetPlayerRank(level), c.rank) << "best " << c.best;
    }

    // The profile's best counts when the cached one is lower.
    HiveletLeaderBoardManager::DestroyInstance();
    HiveletLeaderBoardManager& manager = HiveletLeaderBoardManager::GetInstance();
    // The new entry's own best is not set here; with the recorded 2000, 5000 is above and 1500 is
    // not, so the rank is 2.
    logic.RecordStarsAndScore(level, 2000, 1);
    manager.GetLevelScores(level) = {Score(5000), Score(1500)};
    EXPECT_EQ(manager.GetPlayerRank(level), 2);
}

TEST_F(LeaderboardRankTest, ResettingEmptiesEveryBoardAndAnnouncesEach)
{
    HiveletLeaderBoardManager& manager = HiveletLeaderBoardManager::GetInstance();
    const MapDescriptionLevel& level = *logic.GetWorldDataModel().GetOrCreateLevel(1, 5);
    manager.GetLevelScores(level).push_back(Score(10));
    // Asking for the scores makes the board. A map board is not tied to a level, so the reset
    // announces it with null.
    manager.GetMapScores(2).push_back(Score(3));
    manager.EnsureNamedEntry("Infinite_Level");

    std::vector<const MapDescriptionLevel*> updated;
    int32_t changed = 0;
    struct Listener {
        std::vector<const MapDescriptionLevel*>* updated;
        int32_t* changed;
        void Updated(const MapDescriptionLevel* _level) { updated->push_back(_level); }
        void Changed() { ++*changed; }
    } listener{&updated, &changed};
    manager.ScoresUpdatedSignal.Connect({&listener, &Listener::Updated});
    manager.LeaderboardsChangedSignal.Connect({&listener, &Listener::Changed});
    manager.ResetLeaderboards();

    // In id order: "2" (the map) before "M1L5".
    EXPECT_EQ(updated, (std::vector<const MapDescriptionLevel*>{nullptr, &level}));
    // One change for each of the two friends' boards; the named score list adds none.
    EXPECT_EQ(changed, 2);
    EXPECT_FALSE(manager.GetCache().HasFriendsBoard("M1L5"));
    EXPECT_TRUE(manager.HasNamedEntry("Infinite_Level")) << "score lists stay";
}

// A signed-in player with the leaderboard service over the local backend.
class LeaderboardBackendTest : public KitFixture {
protected:
    // The fixture's set-up comes first because the backend and the platform used below come from
    // it. The session and the connected state are in place before the manager is made.
    void SetUp() override
    {
        KitFixture::SetUp();
        // Clears the scores that earlier tests submitted, so that the boards hold just what the
        // test at hand sends.
        const auto cleared = backend().client()->Delete("/_control/leaderboard");
        ASSERT_TRUE(cleared && cleared->status == 204);
        m_own = restoredSession();
        auto session = std::make_shared<SessionServiceCpp>(m_own);
        m_platform->SetSession(session);
        ConnectionManager::GetInstance().SetSession(session);
        ConnectionManager::GetInstance().SetState(ConnectionManager::eConnection_Connected);
        auto* service = new Crosslane_Legacy::Hivelet::HiveletLeaderBoardServiceCpp;
        ServiceManager::GetInstance()->AddService(service);
        service->Initialise();
        m_manager.reset(new ManagerWithFriends);
    }
    void TearDown() override
    {
        // The manager goes while the session and the services are still there, and the fixture's
        // own tear-down comes last.
        m_manager.reset();
        logic.ResetPlayer();
        ConnectionManager::GetInstance().SetState(ConnectionManager::eConnection_Disconnected);
        ConnectionManager::GetInstance().SetSession(nullptr);
        KitFixture::TearDown();
    }

    // Submits the score as the session's player; its account id.
    std::string Submit(const std::shared_ptr<zcs::Session>& _session, const std::string& _level, int64_t _points)
    {
        zcs::Leaderboard board(_session);
        zcs::Leaderboard::Score score(_level);
        score.setPoints(_points);
        // Either callback sets the flag, so a refused submission ends the wait too and is reported
        // with its code.
        bool done = false;
        board.submitScore(score, [&] { done = true; }, [&](zcs::Leaderboard::ErrorCode _code) {
            ADD_FAILURE() << "submission failed with " << _code;
            done = true;
        });
        EXPECT_TRUE(pumpUntil([&] { return done; }));
        return _session->getPlayerId();
    }
    // Takes a session of its own at each call, so two calls give two accounts and thus two scores
    // on a board.
    std::string Friend(const std::string& _level, int64_t _points) { return Submit(restoredSession(), _level, _points); }

    // The id becomes part of the address: M1L5 gives /leaderboard/1.0/level-M1L5/query. The count
    // comes from the backend, so it shows what was really sent, not what the manager reported.
    int64_t Queries(const std::string& _id) { return backend().requestCount("/leaderboard/1.0/level-" + _id + "/query"); }

    Engine::Testing::TempFolders folders;
    ProgressLogic& logic = ProgressLogic::GetInstance();
    std::shared_ptr<zcs::Session> m_own;
    std::unique_ptr<ManagerWithFriends> m_manager;
};

TEST_F(LeaderboardBackendTest, OverlappingRequestsOfALevelSendOneQueryAndTheAnswerKeepsOnlyTheFriends)
{
    const MapDescriptionLevel& level = *logic.GetWorldDataModel().GetOrCreateLevel(1, 5);
    m_manager->friendIds = {Friend("M1L5", 5000), Friend("M1L5", 900)};
    // The player's own account stands among the friends here, with a score between theirs, and the
    // manager must still leave it out.
    m_manager->friendIds.push_back(Submit(m_own, "M1L5", 1200));
    // Holds the answer back for 300 ms so that the second request meets the first one still open.
    backend::Fault slow;
    slow.delayMs = 300;
    ASSERT_TRUE(backend().addFault("/leaderboard/1.0/level-M1L5/query", slow));

    int32_t updates = 0;
    struct Listener {
        int32_t* updates;
        void On(const MapDescriptionLevel*) { ++*updates; }
    } listener{&updates};
    m_manager->ScoresUpdatedSignal.Connect({&listener, &Listener::On});
    // True means the scores are on their way, so the second call returns it too although it sends
    // nothing.
    EXPECT_TRUE(m_manager->RequestLevelLeaderboard(level));
    EXPECT_TRUE(m_manager->RequestLevelLeaderboard(level)) << "already asked";
    ASSERT_TRUE(framesUntil([&] { return updates == 1; }));
    EXPECT_EQ(Queries("M1L5"), 1);

    const auto& scores = m_manager->GetLevelScores(level);
    ASSERT_EQ(scores.size(), 2u) << "the player's own score is left out";
    EXPECT_EQ(scores[0]->score, 5000u);
    EXPECT_EQ(scores[0]->accountId, m_manager->friendIds[0]);
    EXPECT_EQ(scores[0]->name, m_manager->friendIds[0]);
    EXPECT_EQ(scores[0]->network, "vorka");
    EXPECT_EQ(scores[1]->score, 900u);

    // Answered: the next request asks again.
    EXPECT_TRUE(m_manager->RequestLevelLeaderboard(level));
    ASSERT_TRUE(framesUntil([&] { return updates == 2; }));
    EXPECT_EQ(Queries("M1L5"), 2);
}

TEST_F(LeaderboardBackendTest, APlayerWithoutFriendsHearsSoWithoutAQuery)
{
    const MapDescriptionLevel& level = *logic.GetWorldDataModel().GetOrCreateLevel(1, 6);
    logic.RecordStarsAndScore(level, 700, 1);
    std::vector<const MapDescriptionLevel*> heard;
    struct Listener {
        std::vector<const MapDescriptionLevel*>* heard;
        void On(const MapDescriptionLevel* _level) { heard->push_back(_level); }
    } listener{&heard};
    m_manager->NoFriendsSignal.Connect({&listener, &Listener::On});

    // The result tells the cases apart: 2 when there are no friends to ask about, 0 when not
    // connected. The signal fires within the call, so no frame is needed before the check.
    EXPECT_EQ(m_manager->RequestLevelLeaderboardWithFriends(level), 2);
    EXPECT_EQ(heard, std::vector<const MapDescriptionLevel*>{&level});
    // The recorded best of 700 reaches the entry even though no query goes out.
    EXPECT_EQ(m_manager->GetLevelEntry(level).m_playerScore, 700u);
    // One frame gives a queued request the chance to leave, so that the zero count below means
    // something.
    ServiceManager::GetInstance()->UpdateAll(16);
    EXPECT_EQ(Queries("M1L6"), 0);

    ConnectionManager::GetInstance().SetState(ConnectionManager::eConnection_Disconnected);
    // There are still no friends, yet the result is 0 and not 2: the missing connection takes
    // precedence.
    EXPECT_EQ(m_manager->RequestLevelLeaderboardWithFriends(level), 0);
    EXPECT_FALSE(m_manager->RequestLevelLeaderboard(level));
    EXPECT_FALSE(m_manager->RequestMapLeaderboard(1, 40));
}

TEST_F(LeaderboardBackendTest, AMapScoreIsSubmittedAndTheFriendsOnesFetched)
{
    m_manager->friendIds = {Friend("1", 31)};
    bool updated = false;
    struct Listener {
        bool* updated;
        void On() { *updated = true; }
    } listener{&updated};
    m_manager->LeaderboardsChangedSignal.Connect({&listener, &Listener::On});
    // The 40 is the player's own score for map 1; the list checked below holds just the friend's
    // 31.
    EXPECT_TRUE(m_manager->RequestMapLeaderboard(1, 40));
    ASSERT_TRUE(framesUntil([&] { return updated; }));
    const auto& scores = m_manager->GetMapScores(1);
    ASSERT_EQ(scores.size(), 1u);
    EXPECT_EQ(scores[0]->score, 31u);
}

TEST_F(LeaderboardBackendTest, ALostAnswerIsAskedAgainAtTheNextRequest)
{
    const MapDescriptionLevel& level = *logic.GetWorldDataModel().GetOrCreateLevel(1, 7);
    m_manager->friendIds = {Friend("M1L7", 450)};
    backend::Fault drop;
    drop.drop = true;
    ASSERT_TRUE(backend().addFault("/leaderboard/1.0/level-M1L7/query", drop));
    EXPECT_TRUE(m_manager->RequestLevelLeaderboard(level));
    // Asking again while the failure is on its way sends nothing; once it came, it does.
    ASSERT_TRUE(framesUntil([&] {
        m_manager->RequestLevelLeaderboard(level);
        return !m_manager->GetLevelScores(level).empty();
    }));
    EXPECT_EQ(m_manager->GetLevelScores(level)[0]->score, 450u);
    // These are the dropped query and the answered one; the calls made in the frames between them
    // sent nothing.
    EXPECT_EQ(Queries("M1L7"), 2);
}

// The friends' progress is map 1's board, where each player's score is the level they
// reached; the player's own level goes with the request and is left out of the answer.
TEST_F(LeaderboardBackendTest, FriendsProgressComesFromTheMapBoard)
{
    // Two friends have a level on the board and the third never submitted one, so the third is
    // asked for but missing from the answer.
    m_manager->friendIds = {Friend("1", 14), Friend("1", 3), restoredSession()->getPlayerId()};
    int32_t heard = 0;
    struct Listener {
        int32_t* heard;
        void On() { ++*heard; }
    } listener{&heard};
    m_manager->FriendsProgressSignal.Connect({&listener, &Listener::On});
    EXPECT_TRUE(m_manager->RequestFriendsProgress(1, 9));
    ASSERT_TRUE(framesUntil([&] { return heard == 1; }));
    const std::vector<LeaderboardManager::FriendProgress> progress = m_manager->GetFriendsProgress(1);
    ASSERT_EQ(progress.size(), 2u) << "the friend without a level is not listed";
    EXPECT_EQ(progress[0].accountId, m_manager->friendIds[0]);
    EXPECT_EQ(progress[0].level, 14u);
    EXPECT_EQ(progress[1].level, 3u);
    // From here the player counts as a friend too, and the level 9 sent before is on the board, so
    // it has to be filtered out.
    m_manager->friendIds.push_back(m_own->getPlayerId());
    EXPECT_TRUE(m_manager->RequestFriendsProgress(1, 9));
    ASSERT_TRUE(framesUntil([&] { return heard == 2; }));
    EXPECT_EQ(m_manager->GetFriendsProgress(1).size(), 2u) << "the player's own level is not a friend's";
}

// An answer without scores names no board; the board is still asked again later.
TEST_F(LeaderboardBackendTest, ALevelNoFriendScoredOnIsAskedAgain)
{
    const MapDescriptionLevel& level = *logic.GetWorldDataModel().GetOrCreateLevel(1, 8);
    // The friend has a score on another level, so there is an account to ask about and the query
    // is sent, but the answer for M1L8 is empty.
    m_manager->friendIds = {Friend("M1L9", 100)};
    EXPECT_TRUE(m_manager->RequestLevelLeaderboard(level));
    // An empty answer leaves no scores to wait for, so the wait goes by the backend's count. A
    // second query can leave only once the first is closed.
    ASSERT_TRUE(framesUntil([&] {
        m_manager->RequestLevelLeaderboard(level);
        return Queries("M1L8") == 2;
    }));
    EXPECT_TRUE(m_manager->GetLevelScores(level).empty());
}

} // namespace
} // namespace Kelvane::Fizzgrove
