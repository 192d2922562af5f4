/*
 * Checks that a new best score travels from ProgressLogic to the leaderboard backend and that a
 * lower one sends nothing. The fixture signs in a new player and registers the leaderboard
 * service; each test then records a result through the shared ProgressLogic, lets frames run until
 * the submission has gone out, and reads back what the backend received. Player, session and
 * connection state live in singletons, so TearDown resets them for the next test.
 */
#include "source/map/ProgressLogic.h"

#include "crosslane/Hivelet/HiveletLeaderBoardServiceCpp.h"
#include "crosslane/Hivelet/tests/KitFixture.h"
#include "engine/IO/FileUtils.h"
#include "engine/IO/tests/TempFolders.h"
#include "source/SpecialEvent/EventSaveDataService.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/map/model/MapProgress.h"
#include "source/state/ConnectionManager.h"

#include <gtest/gtest.h>

#include <string>

namespace Kelvane::Fizzgrove {
namespace {

// A signed-in player whose best scores reach the local backend's leaderboards.
class LevelScoreSubmissionTest : public KitFixture {
protected:
    void SetUp() override
    {
        KitFixture::SetUp();
        // Requests left over from an earlier test would upset the exact count of one below. If
        // this fails, the ASSERT ends SetUp and gtest skips the test body.
        const auto cleared = backend().client()->Delete("/_control/leaderboard");
        ASSERT_TRUE(cleared && cleared->status == 204);
        ConnectionManager::GetInstance().SetSession(installNewPlayer());
        ConnectionManager::GetInstance().SetState(ConnectionManager::eConnection_Connected);
        auto* service = new Crosslane_Legacy::Hivelet::HiveletLeaderBoardServiceCpp;
        ServiceManager::GetInstance()->AddService(service);
        service->Initialise();
    }
    void TearDown() override
    {
        logic.ResetPlayer();
        ConnectionManager::GetInstance().SetState(ConnectionManager::eConnection_Disconnected);
        ConnectionManager::GetInstance().SetSession(nullptr);
        KitFixture::TearDown();
    }

    // The contents of the submissions the backend took.
    std::vector<std::string> Requests()
    {
        // A failed request, a status other than 200 and unreadable JSON all give an empty list,
        // just as no submissions do.
        const auto answer = backend().client()->Get("/_control/leaderboard/requests");
        std::vector<std::string> contents;
        if (!answer || answer->status != 200)
            return contents;
        Json::Value body;
        std::string error;
        if (Engine::FileUtils::ParseJson(answer->body.data(), answer->body.size(), false, body, error))
            for (const Json::Value& request : body["requests"])
                contents.push_back(request["content"].asString());
        return contents;
    }

    Engine::Testing::TempFolders folders;
    ProgressLogic& logic = ProgressLogic::GetInstance();
};

TEST_F(LevelScoreSubmissionTest, ANewBestScoreIsSubmittedAndALowerOneIsNot)
{
    const MapDescriptionLevel& level = *logic.GetWorldDataModel().GetOrCreateLevel(5, 3);
    // Score and stars are both new here, which gives 3; the later win with 4000 points and 1 star
    // improves neither and gives 0.
    EXPECT_EQ(logic.LevelWon(level, 5000, 2, false, 0, false), 3u);
    LevelProgress* record = logic.GetPlayer()->GetWorldProgress().GetMapProgress(5)->GetLevelProgress(3);
    EXPECT_FALSE(record->scoreSynced);
    ASSERT_TRUE(framesUntil([&] { return record->scoreSynced; }));
    std::vector<std::string> requests = Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_NE(requests[0].find("M5L3"), std::string::npos) << requests[0];
    EXPECT_NE(requests[0].find("5000"), std::string::npos) << requests[0];

    EXPECT_EQ(logic.LevelWon(level, 4000, 1, false, 0, false), 0u);
    // One more service update gives a wrongly queued submission the chance to go out before the
    // count is read again.
    ServiceManager::GetInstance()->UpdateAll(16);
    EXPECT_EQ(Requests().size(), 1u) << "nothing new to submit";
}

TEST_F(LevelScoreSubmissionTest, AnEqualLevelBlastBestIsStoredAndSubmitted)
{
    EventSaveDataService& saves = logic.GetPlayer()->GetEventSaveDataService();
    saves.SetLevelBlastScore(800);
    const MapDescriptionLevel& level = *logic.GetWorldDataModel().GetOrCreateLevel(7, 4);
    // Bit 0 must be set although 800 only equals the score already held; 799 at the end gives 0.
    EXPECT_EQ(logic.RecordStarsAndScore(level, 800, 0) & 1u, 1u);
    EXPECT_EQ(saves.GetLevelBlastBestScore(), 800u);
    ASSERT_TRUE(framesUntil([&] { return !Requests().empty(); }));
    EXPECT_NE(Requests()[0].find("BM7L4"), std::string::npos) << Requests()[0];
    EXPECT_EQ(logic.RecordStarsAndScore(level, 799, 0), 0u);
}

} // namespace
} // namespace Kelvane::Fizzgrove
