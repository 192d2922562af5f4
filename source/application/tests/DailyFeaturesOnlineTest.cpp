// The map's daily features against the local backend: the remote toggle shows the
// bonus button, whose presses fetch the bonus' content pack and then open the screen;
// a summer-treats period fetches its content and the map's banner counts it down.
#include "crosslane/ServiceManager.h"
#include "engine/Core/Time.h"
#include "source/DailyChallenges/DailyChallengesHudSection.h"
#include "source/DailyChallenges/DailyChallengesSettings.h"
#include "source/Questbook/DailyBonusEngine.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/application/tests/OnlineApplicationFixture.h"
#include "source/game/base/GameHelper.h"
#include "source/gui/Button.h"
#include "source/gui/TextLabel.h"
#include "source/map/model/DLCManager.h"
#include "source/map/model/GameDownloader.h"
#include "source/maphud/Hud.h"
#include "source/screens/DailyChallengeScreen/DailyRewardsScreen/DailyBonusScreen.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <string>

namespace Kelvane::Fizzgrove {
namespace {

const char* const kSettingsDocumentPath = "/_control/configmaster/app";

// The release's archive as the content server publishes it: name, "_", its CRC-32 in
// upper-case hexadecimal, ".dat".
struct PublishedArchive {
    explicit PublishedArchive(const std::string& _name)
        : bytes(Engine::Testing::TempFolders::Get(std::string(KELVANE_DLC_RELEASE_DIR "archives/") + _name))
    {
        const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), uInt(bytes.size()));
        char text[16];
        std::snprintf(text, sizeof text, "%lX", crc);
        fileName = _name + "_" + text + ".dat";
    }
    std::string bytes;
    std::string fileName;
};

class DailyFeaturesOnlineTest : public Testing::OnlineApplicationTest {
protected:
    void SetUp() override
    {
        Testing::OnlineApplicationTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(backend().clearAssets());
    }
    // The remote settings document and the release archive _archive on the content server.
    void Publish(const std::string& _settings, const char* _archive)
    {
        ASSERT_TRUE(backend().client()->Put(kSettingsDocumentPath, _settings, "application/json"));
        const PublishedArchive archive(_archive);
        ASSERT_TRUE(backend().putAsset(archive.fileName, archive.bytes));
    }
    void TearDown() override
    {
        backend().client()->Delete(kSettingsDocumentPath);
        Testing::OnlineApplicationTest::TearDown();
    }
};

TEST_F(DailyFeaturesOnlineTest, TheMapsBonusButtonOpensTheShippedBonusWhereTheDayIsClaimed)
{
    ASSERT_TRUE(backend().client()->Put(
        kSettingsDocumentPath, R"({"updatedAt": 2, "toggles": {"GDPR": false, "daily_bonus": true}})", "application/json"));
    Start();
    auto* engine = m_app->GetComponent<DailyBonusEngine>();
    ASSERT_TRUE(Frames([engine] { return engine->IsBonusAvailable(); })) << "the remote toggle arrives";
    Hud& hud = Hud::GetInstance();
    ASSERT_TRUE(EnterGameFromTitle());
    ASSERT_TRUE(Frames([&hud] { return hud.GetDailyBonusButton() != nullptr && hud.GetDailyBonusButton()->IsVisible(); }));
    Button* button = hud.GetDailyBonusButton();

    // The bonus' content ships with the game: a press loads its art and opens the screen.
    ASSERT_TRUE(Frames([engine, &hud] { return engine->IsContentReady() && hud.CanShowScreen(); }));
    button->m_clickSignal.Emit(button->GetName());
    EXPECT_TRUE(GameHelper::IsResourcePackLoaded(DailyBonusEngine::kResourcePack));
    DailyBonusScreen* screen = nullptr;
    ASSERT_TRUE(Frames([&] {
        screen = dynamic_cast<DailyBonusScreen*>(hud.GetTopScreen());
        return screen != nullptr && screen->IsLayoutBound() && hud.CanShowScreen();
    }));
    Button* claim = screen->GetClaimButton();
    ASSERT_NE(claim, nullptr);
    claim->m_clickSignal.Emit(claim->GetName());
    const DailyBonusModel& bonus = ProgressLogic::GetInstance().GetPlayer()->GetDailyBonus();
    EXPECT_EQ(bonus.consumedIndex, bonus.currentQuestIndex);
    EXPECT_FALSE(engine->IsBonusAvailable());
}

TEST_F(DailyFeaturesOnlineTest, ASummerTreatsPeriodFetchesItsContentAndTheMapsBannerCountsItDown)
{
    const uint32_t end = uint32_t(Engine::Time::Now()) + 2 * 86400 + 600;
    Publish(R"({"updatedAt": 2, "toggles": {"GDPR": false}, "daily_challenges": {"challenge_type": "summer_treats",
                "special_challenges_end_time": )" + std::to_string(end) + "}}",
            "dlc_summer_treats.dz");
    Start();
    // The settings enable the period's pack, which downloads and waits for its install.
    auto* downloader = Crosslane_Legacy::ServiceManager::GetInstance()->GetService<GameDownloader>();
    ASSERT_TRUE(Frames([downloader] { return downloader->HasPendingInstalls(); }));
    downloader->InstallPending(0);
    DailyChallengesSettings* settings = DailyChallengesSettings::Find();
    ASSERT_TRUE(Frames([settings] {
        settings->UpdateState();
        return settings->GetState() == DailyChallengesSettings::eState_SpecialOpen;
    }));
    EXPECT_TRUE(GameHelper::IsResourcePackLoaded(235)) << "the period's art";

    Hud& hud = Hud::GetInstance();
    ASSERT_TRUE(EnterGameFromTitle());
    auto* banner = dynamic_cast<DailyChallengesHudSection*>(hud.GetDailyChallengesSection());
    ASSERT_NE(banner, nullptr);
    ASSERT_TRUE(Frames([banner] { return !banner->IsParked() && !banner->GetTime()->GetText().IsEmpty(); }));
    EXPECT_TRUE(banner->GetButton()->IsVisible());
    EXPECT_EQ(banner->GetDisplayKind(), 1);
    EXPECT_EQ(banner->GetTitle()->GetText(), "SUMMER TREATS");
    EXPECT_EQ(banner->GetTime()->GetText(), "2 Days Left!");
}

} // namespace
} // namespace Kelvane::Fizzgrove
