// Settings put on the local backend reach the lives, the prices and the reward lists
// through the settings-changed signal, and a second document replaces them in the same run.
#include "crosslane/Hivelet/RemoteSettings/HiveletRemoteSettingsService.h"
#include "crosslane/Hivelet/tests/KitFixture.h"
#include "crosslane/Platform/Cpp/Hivelet/AppConfiguration/AppConfigurationCpp.h"
#include "engine/IO/tests/TempFolders.h"
#include "source/Incentivisation/IncentivisedRewardsEngine.h"
#include "source/Questbook/GameSettings.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/map/model/WorldDataModel.h"

#include <gtest/gtest.h>

namespace {

using namespace Kelvane;
using namespace Kelvane::Fizzgrove;

// The time in seconds that the lives see; it stands still until a test moves it, which makes the
// recharge times exact.
uint32_t s_now = 1700000000;
uint32_t TestClock()
{
    return s_now;
}

// What the application connects for the prices: its settings handler updates them.
struct PriceReader : Crosslane_Legacy::SignalListener {
    void Read() { GameSettings::UpdatePricesFromRemoteSettings(); }
};

class EconomySettingsOnlineTest : public KitFixture {
protected:
    void SetUp() override
    {
        KitFixture::SetUp();
        LivesInventoryComponent::SetClock(&TestClock);
    }
    void TearDown() override
    {
        LivesInventoryComponent::SetClock(nullptr);
        // The document is deleted while the backend can still be reached, before the base
        // teardown, so the next test does not find it.
        ASSERT_TRUE(backend().client()->Delete("/_control/configmaster/app"));
        KitFixture::TearDown();
        // The prices are held behind static functions and outlive the fixture, so they are read
        // once more at the end to keep this test's prices from later tests.
        GameSettings::UpdatePricesFromRemoteSettings();
    }

    void Put(const std::string& _document)
    {
        const auto answer = backend().client()->Put("/_control/configmaster/app", _document, "application/json");
        ASSERT_TRUE(answer && answer->status < 300);
    }

    // Fetches until the settings in use carry that stamp.
    void Fetch(int64_t _stamp)
    {
        m_settings->Refresh();
        // The stamp is the document's "updatedAt", so each document put in one test needs a new
        // one: with a repeated stamp the wait would end at once on the old settings.
        ASSERT_TRUE(framesUntil([&] { return m_settings->GetSettingsStamp() == _stamp; }));
    }

    void StartSettings()
    {
        // The configuration is registered and created before the settings service, whose
        // Initialise takes it.
        auto* appConfig = new Crosslane_Legacy::Hivelet::AppConfigurationCpp;
        ServiceManager::GetInstance()->AddService(appConfig);
        appConfig->Create();
        m_settings = new Crosslane_Legacy::Hivelet::HiveletRemoteSettingsServiceCpp;
        ServiceManager::GetInstance()->AddService(m_settings);
        m_settings->Initialise(appConfig);
    }

    Engine::Testing::TempFolders m_folders;
    Crosslane_Legacy::Hivelet::HiveletRemoteSettingsServiceCpp* m_settings = nullptr; // owned by the registry
};

// Copies the names into standard strings in list order, so that a whole list can be compared in
// one expectation.
std::vector<std::string> Names(const Engine::AutoArray<IncentivisedReward>& _rewards)
{
    std::vector<std::string> names;
    for (uint32_t i = 0; i < _rewards.GetCount(); ++i)
        names.push_back(_rewards[i]->name.CStr());
    return names;
}

} // namespace

TEST_F(EconomySettingsOnlineTest, ASecondDocumentReachesLivesPricesAndRewardsWithoutARestart)
{
    installNewPlayer();
    // Must come before the rewards engine is made: its constructor connects to the settings
    // service only if one is registered by then.
    StartSettings();
    WorldDataModel world;
    TQNPlayer player(world);
    player.ListenToRemoteSettings(true);
    IncentivisedRewardsEngine engine;
    engine.RegisterReward("fireball", 6);
    engine.RegisterReward("eagleEye", 8);
    // Called after the names are registered, since a read drops rewards with unknown names. Later
    // reads come from the signal alone.
    engine.ReadSettings();
    PriceReader prices;
    m_settings->onSettingsChanged.Connect({&prices, &PriceReader::Read});

    // "superFireball" is not registered with the engine, so only "eagleEye" may remain of the two
    // rewards, while the one inner array of "priorityRewards" makes one entry.
    Put(R"({"updatedAt": 300, "game": {"life_recharge": 900},
            "prices": {"gold": {"Fireball": 15}, "lives": {"pack1": {"num": 8, "cost": 20}}},
            "rewards": [{"name": "eagleEye", "weight": 1}, {"name": "superFireball", "weight": 1}],
            "priorityRewards": [[{"name": "fireball"}]]})");
    Fetch(300);
    LivesInventoryComponent& lives = player.GetLivesInventory();
    lives.RefillLives();
    ASSERT_TRUE(lives.UseLives(1));
    // The clock has not moved since the life was used, so the full interval is left: 900 seconds,
    // given in milliseconds.
    EXPECT_EQ(lives.UpdateLifeRecharge(), 900000u);
    EXPECT_EQ(GameSettings::GetBoostDefinition(6).goldPrice, 15);
    // The settings name only "Fireball", yet boost 12 is expected to take the same price.
    EXPECT_EQ(GameSettings::GetBoostDefinition(12).goldPrice, 15);
    EXPECT_EQ(GameSettings::GetLivesPack(0)->num, 8);
    EXPECT_EQ(Names(engine.GetRewards()), (std::vector<std::string>{"eagleEye"}));
    EXPECT_EQ(engine.GetPriorityEngine()->GetEntryCount(), 1u);

    // This document has no "prices" at all, so the prices expected below, 9 for the boost and 5
    // lives in the pack, are the ones that hold without settings.
    Put(R"({"updatedAt": 400, "game": {"life_recharge": 600},
            "rewards": [{"name": "fireball", "weight": 2}], "priorityRewards": []})");
    Fetch(400);
    s_now += 1;
    // The new interval applies to the life already recharging: 600 seconds less the one that
    // passed leaves 599, or 599000 milliseconds.
    EXPECT_EQ(lives.UpdateLifeRecharge(), 599000u) << "the running interval now lasts ten minutes";
    EXPECT_EQ(GameSettings::GetBoostDefinition(6).goldPrice, 9) << "a price that left the settings starts over";
    EXPECT_EQ(GameSettings::GetLivesPack(0)->num, 5);
    // The list is replaced, not extended: "eagleEye" from the first document is gone.
    EXPECT_EQ(Names(engine.GetRewards()), (std::vector<std::string>{"fireball"}));
    EXPECT_EQ(engine.GetPriorityEngine()->GetEntryCount(), 0u);
    // Ends the listening begun above while both the player and the settings service still exist.
    player.ListenToRemoteSettings(false);
}
