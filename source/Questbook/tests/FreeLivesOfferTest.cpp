// The free-lives offer over a real session and remote settings from the local backend.
#include "crosslane/Hivelet/RemoteSettings/HiveletRemoteSettingsService.h"
#include "crosslane/Hivelet/tests/KitFixture.h"
#include "crosslane/Platform/Cpp/Hivelet/AppConfiguration/AppConfigurationCpp.h"
#include "engine/IO/tests/TempFolders.h"
#include "source/Questbook/GameSettings.h"
#include "source/network/Adverts/AdHelper.h"
#include "source/network/Adverts/AdManager.h"
#include "source/state/ConnectionManager.h"

#include <gtest/gtest.h>

namespace {

using namespace Kelvane;
using namespace Kelvane::Fizzgrove;
using namespace Kelvane::Fizzgrove::GameSettings;

// GetFreeLivesAdState() is given only the player's numbers. The session comes from the
// ConnectionManager singleton and the settings from a service in the ServiceManager, so each test
// has to put both in place before it asks.
class FreeLivesOfferTest : public KitFixture {
protected:
    void TearDown() override
    {
        // The singleton outlives the test, so the session is dropped before the kit beneath it is
        // torn down.
        ConnectionManager::GetInstance().SetSession(nullptr);
        // The backend keeps the document between requests; removing it stops one test's advert
        // settings from reaching the next.
        ASSERT_TRUE(backend().client()->Delete("/_control/configmaster/app"));
        KitFixture::TearDown();
    }

    // The backend serves these advert settings; the settings service fetches them over the
    // installed player's session.
    void Serve(const std::string& _adSettings)
    {
        // The app configuration is created first because the settings service is initialised with
        // it. The player's session must already be installed, since the fetch goes over it.
        auto* appConfig = new Crosslane_Legacy::Hivelet::AppConfigurationCpp;
        ServiceManager::GetInstance()->AddService(appConfig);
        appConfig->Create();
        const std::string document = R"({"updatedAt": 300, "adSettings": )" + _adSettings + "}";
        // The document is stored before the settings service exists, so its first refresh already
        // finds these values.
        const auto answer = backend().client()->Put("/_control/configmaster/app", document, "application/json");
        ASSERT_TRUE(answer && answer->status < 300);
        auto* settings = new Crosslane_Legacy::Hivelet::HiveletRemoteSettingsServiceCpp;
        ServiceManager::GetInstance()->AddService(settings);
        settings->Initialise(appConfig);
        settings->Refresh();
        // Refresh() only starts the fetch; frames have to run until the answer has arrived.
        ASSERT_TRUE(framesUntil([&] { return settings->HasSettings(); }));
    }

    Engine::Testing::TempFolders m_folders;
};

} // namespace

TEST_F(FreeLivesOfferTest, NeedsASignedInSessionThenFollowsTheSettingsTheVideoAndTheLives)
{
    Engine::Adverts::AdManager adverts;
    // The video is ready from the start, so the first two refusals come from the session and not
    // from a missing advert.
    adverts.SetPlacementReady(AdHelper::eExtraLivesVideo, true);
    EXPECT_EQ(GetFreeLivesAdState(50, 0, 2, false), kFreeLivesOff) << "no session yet";
    ConnectionManager::GetInstance().SetSession(
        std::make_shared<Crosslane_Legacy::Hivelet::SessionServiceCpp>(sessionWithoutTokens()));
    EXPECT_EQ(GetFreeLivesAdState(50, 0, 2, false), kFreeLivesOff) << "a session without an access token";

    ConnectionManager::GetInstance().SetSession(installNewPlayer());
    ASSERT_TRUE(ConnectionManager::GetInstance().HasAccessToken());
    Serve(R"({"freeLivesAds_LevelUnlock": 20, "freeLivesAds_WatchesADay": 3})");

    struct Case {
        uint32_t level;
        uint32_t watched;
        int32_t lives;
        bool unlimited;
        bool videoReady;
        int32_t state;
    };
    // With an unlock level of 20 and 3 watches a day, level 19 is locked and 20 is not; 2 watched
    // videos leave one more, 3 use up the day. Five lives or unlimited lives both count as full.
    const Case cases[] = {
        {50, 0, 2, false, true, kFreeLivesOffered},      {19, 0, 2, false, true, kFreeLivesLevelLocked},
        {20, 2, 2, false, true, kFreeLivesOffered},      {20, 3, 2, false, true, kFreeLivesUsedUp},
        {50, 0, 5, false, true, kFreeLivesFull},         {50, 0, 2, true, true, kFreeLivesFull},
        {50, 0, 2, false, false, kFreeLivesNoVideo},
    };
    for (const Case& c : cases) {
        adverts.SetPlacementReady(AdHelper::eExtraLivesVideo, c.videoReady);
        EXPECT_EQ(GetFreeLivesAdState(c.level, c.watched, c.lives, c.unlimited), c.state)
            << "level " << c.level << ", watched " << c.watched << ", lives " << c.lives;
    }

    // The last case left the video not ready, yet the answer expected below is off and not "no
    // video": a lost connection is decided before the video is looked at.
    m_connectivity->live = Crosslane_Legacy::eConnectionNone;
    m_connectivity->Refresh();
    EXPECT_EQ(GetFreeLivesAdState(50, 0, 2, false), kFreeLivesOff) << "offline";
}

TEST_F(FreeLivesOfferTest, SettingsCanSwitchTheOfferOff)
{
    Engine::Adverts::AdManager adverts;
    adverts.SetPlacementReady(AdHelper::eExtraLivesVideo, true);
    ConnectionManager::GetInstance().SetSession(installNewPlayer());
    // Session and video are in place and the player's numbers are ones offered in the test above,
    // so the switch is what turns the offer off.
    Serve(R"({"freeLivesAds_On": false})");
    EXPECT_EQ(GetFreeLivesAdState(50, 0, 2, false), kFreeLivesOff);
}
