// The progress logic over a signed-in session of the local backend: best scores on its
// leaderboards, the areas' requirements from its configuration document.
#include "source/map/ProgressLogic.h"

#include "crosslane/Hivelet/HiveletLeaderBoardServiceCpp.h"
#include "crosslane/Hivelet/RemoteSettings/HiveletRemoteSettingsService.h"
#include "crosslane/Hivelet/tests/KitFixture.h"
#include "crosslane/Platform/Cpp/Hivelet/AppConfiguration/AppConfigurationCpp.h"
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
class ProgressOnlineTest : public KitFixture {
protected:
    void SetUp() override
    {
        KitFixture::SetUp();
        // Submissions left on the backend would spoil the counts that the tests expect, so the
        // list is emptied first.
        const auto cleared = backend().client()->Delete("/_control/leaderboard");
        ASSERT_TRUE(cleared && cleared->status == 204);
        // The session is in place before the state says connected, and both are set before the
        // leaderboard service starts.
        ConnectionManager::GetInstance().SetSession(installNewPlayer());
        ConnectionManager::GetInstance().SetState(ConnectionManager::eConnection_Connected);
        auto* service = new Crosslane_Legacy::Hivelet::HiveletLeaderBoardServiceCpp;
        ServiceManager::GetInstance()->AddService(service);
        service->Initialise();
    }
    void TearDown() override
    {
        // The profile and the two models belong to a singleton that outlives the fixture, so they
        // are put back by hand. The state goes to disconnected before the session is cleared, so
        // it never reads connected over a null session here, and the base fixture is torn down
        // last.
        logic.ResetPlayer();
        logic.GetStreamModel().Reset();
        logic.ResetWorldModel();
        ConnectionManager::GetInstance().SetState(ConnectionManager::eConnection_Disconnected);
        ConnectionManager::GetInstance().SetSession(nullptr);
        KitFixture::TearDown();
    }

    // The contents of the submissions the backend took.
    std::vector<std::string> Requests()
    {
        const auto answer = backend().client()->Get("/_control/leaderboard/requests");
        std::vector<std::string> contents;
        // A failed request or an unreadable answer also gives an empty list, so an empty result
        // alone does not prove that nothing was submitted.
        if (!answer || answer->status != 200)
            return contents;
        Json::Value body;
        std::string error;
        if (Engine::FileUtils::ParseJson(answer->body.data(), answer->body.size(), false, body, error))
            for (const Json::Value& request : body["requests"])
                contents.push_back(request["content"].asString());
        return contents;
    }

    // The backend serves this configuration document; the settings service fetches it.
    void Serve(const std::string& _document)
    {
        // The order matters: the configuration object is created before the settings service is
        // given it, and the document is on the backend before Refresh asks for it. The fetch needs
        // frames to finish, so the helper returns only once the settings have arrived or the wait
        // has failed the test.
        auto* appConfig = new Crosslane_Legacy::Hivelet::AppConfigurationCpp;
        ServiceManager::GetInstance()->AddService(appConfig);
        appConfig->Create();
        const auto answer = backend().client()->Put("/_control/configmaster/app", _document, "application/json");
        ASSERT_TRUE(answer && answer->status < 300);
        auto* settings = new Crosslane_Legacy::Hivelet::HiveletRemoteSettingsServiceCpp;
        ServiceManager::GetInstance()->AddService(settings);
        settings->Initialise(appConfig);
        settings->Refresh();
        ASSERT_TRUE(framesUntil([&] { return settings->HasSettings(); }));
    }

    Engine::Testing::TempFolders folders;
    ProgressLogic& logic = ProgressLogic::GetInstance();
};

TEST_F(ProgressOnlineTest, ANewBestScoreIsSubmittedAndALowerOneIsNot)
{
    const MapDescriptionLevel& level = *logic.GetWorldDataModel().GetOrCreateLevel(5, 3);
    // The result is a set of bits: a first win returns 3, while the later win with fewer points
    // and fewer stars returns 0. The blast test below masks the result with 1 because it scores
    // without any stars.
    EXPECT_EQ(logic.LevelWon(level, 5000, 2, false, 0, false), 3u);
    LevelProgress* record = logic.GetPlayer()->GetWorldProgress().GetMapProgress(5)->GetLevelProgress(3);
    // The submission finishes in later frames, so the record is still unsynced right after the win
    // and is marked once the wait has let the services run.
    EXPECT_FALSE(record->scoreSynced);
    ASSERT_TRUE(framesUntil([&] { return record->scoreSynced; }));
    std::vector<std::string> requests = Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_NE(requests[0].find("M5L3"), std::string::npos) << requests[0];
    EXPECT_NE(requests[0].find("5000"), std::string::npos) << requests[0];

    EXPECT_EQ(logic.LevelWon(level, 4000, 1, false, 0, false), 0u);
    // One more service update gives an unwanted submission the chance to leave before the requests
    // are counted again.
    ServiceManager::GetInstance()->UpdateAll(16);
    EXPECT_EQ(Requests().size(), 1u) << "nothing new to submit";
}

TEST_F(ProgressOnlineTest, AnEqualLevelBlastBestIsStoredAndSubmitted)
{
    EventSaveDataService& saves = logic.GetPlayer()->GetEventSaveDataService();
    // The score is set to 800 before the level reports the same 800, which tests the equal case;
    // one point less, 799, returns 0 at the end.
    saves.SetLevelBlastScore(800);
    const MapDescriptionLevel& level = *logic.GetWorldDataModel().GetOrCreateLevel(7, 4);
    EXPECT_EQ(logic.RecordStarsAndScore(level, 800, 0) & 1u, 1u);
    EXPECT_EQ(saves.GetLevelBlastBestScore(), 800u);
    ASSERT_TRUE(framesUntil([&] { return !Requests().empty(); }));
    // The leading B tells this submission from an ordinary level best, whose name has the form
    // M5L3; searching for M7L4 alone would accept either.
    EXPECT_NE(Requests()[0].find("BM7L4"), std::string::npos) << Requests()[0];
    EXPECT_EQ(logic.RecordStarsAndScore(level, 799, 0), 0u);
}

TEST_F(ProgressOnlineTest, TheBackendsMapSettingsSetTheAreasAndTheirGate)
{
    // The game's own streaming file is copied into the temporary bundle, so Load can find it there
    // by its bare name.
    Engine::Testing::TempFolders::Put(folders.Bundle() / "mapStreaming.json",
                                      Engine::Testing::TempFolders::Get(KELVANE_ASSETS_DIR "mapStreaming.json"));
    logic.GetStreamModel().Load("mapStreaming.json");
    logic.ResetWorldModel();
    // Area 2 gets a gold price of 0 and must end up without a cost; area 3 asks for 30 stars and
    // 120 gold.
    Serve(R"({"updatedAt": 400, "maps": {"map_base": {"area": {"2": {"gold": 0}, "3": {"stars": 30, "gold": 120}}}}})");
    logic.ApplyRemoteMapSettingsAtStart();

    const WorldDataModel& world = logic.GetWorldDataModel();
    EXPECT_FALSE(world.GetArea(1, 2)->HasCost());
    EXPECT_EQ(world.GetArea(1, 3)->GetRequirement().GetStars(), 30u);
    EXPECT_EQ(world.GetArea(1, 3)->GetRequirement().GetGold(), 120u);
    // The served document names no level, so applying its stars and gold must leave the area's
    // required level in place.
    EXPECT_EQ(world.GetArea(1, 3)->GetRequirement().GetRequiredLevel(), world.GetLevel(1, 8));
    // A gate stands on the tile before the area that it closes: area 3 costs something, so tile 2
    // has one, while area 2 is free, so tile 1 has none.
    EXPECT_NE(logic.GetStreamModel().FindAreaTile(2)->gate, nullptr) << "the way into area 3 is gated";
    EXPECT_EQ(logic.GetStreamModel().FindAreaTile(1)->gate, nullptr);
}

} // namespace
} // namespace Kelvane::Fizzgrove
