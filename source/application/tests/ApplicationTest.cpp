// The game's application object in this process over the built bundle: its
// lifecycle, its settings readers and the hooks it gives the engine.
#include "crosslane/Analytics/AnalyticsService.h"
#include "crosslane/App/AppLifecycleEvents.h"
#include "crosslane/Crash/HockeyAppService.h"
#include "crosslane/Hivelet/HiveletAdsService.h"
#include "crosslane/Hivelet/HiveletAssetsService.h"
#include "crosslane/Hivelet/HiveletPaymentService.h"
#include "crosslane/RemoteSettingsService.h"
#include "crosslane/ServiceManager.h"
#include "crosslane/Support/ZendeskSupportService.h"
#include "crosslane/UrlCacheService.h"
#include "engine/Core/EventChannel.h"
#include "engine/Core/FrameClock.h"
#include "engine/Core/Platform.h"
#include "engine/Graphics/DrawCall.h"
#include "engine/Graphics/DrawCallQueue.h"
#include "engine/Graphics/GLRenderer.h"
#include "engine/Graphics/tests/HeadlessGraphics.h"
#include "engine/IO/FileUtils.h"
#include "engine/IO/PlatformFile.h"
#include "engine/IO/tests/TempFolders.h"
#include "engine/Scenegraph/PickingTest.h"
#include "engine/Scenegraph/Window.h"
#include "engine/Signals/SignalListener.h"
#include "platform/audio/tests/WaveOutput.h"
#include "platform/services/RunLoop.h"
#include "platform/store/Store.h"
#include "platform/ui/AlertView.h"
#include "source/Incentivisation/IncentivisedRewardsEngine.h"
#include "source/Questbook/DailyBonusEngine.h"
#include "source/Questbook/GameSettings.h"
#include "source/Questbook/IconMap.h"
#include "source/Questbook/Questbook.h"
#include "source/SpecialEvent/CollectionRewardTier.h"
#include "source/SpecialEvent/EventSaveDataKinds.h"
#include "source/SpecialEvent/LocalEventService.h"
#include "source/SpecialEvent/LocalGuestBirdManager.h"
#include "source/SpecialEvent/WinStreakManager.h"
#include "source/SpecialEvent/tests/WinStreakTesting.h"
#include "source/TQNUsers/Powerups.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/application/FGApplication.h"
#include "source/application/GDPRManager.h"
#include "source/application/LandingScreen.h"
#include "source/application/Window.h"
#include "source/application/tests/ApplicationTestSetup.h"
#include "source/audio/AudioManager.h"
#include "source/game/Characters/FlashPlayerNodeHeralds.h"
#include "source/game/Characters/LoadedTimeline.h"
#include "source/game/Game.h"
#include "source/game/GameScreen.h"
#include "source/game/TileManager.h"
#include "source/game/base/GameAssetManager.h"
#include "source/game/base/GameHelper.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/GUIScreen.h"
#include "source/gui/ImageFileIcon.h"
#include "source/gui/Scene.h"
#include "source/gui/TextLabel.h"
#include "source/gui/TouchInputManager.h"
#include "source/infinite_level/InfiniteLevelDataManager.h"
#include "source/infinite_level/InfiniteLevelManager.h"
#include "source/infinite_level/InfiniteLevelUtils.h"
#include "source/map/ProgressLogic.h"
#include "source/map/model/MapDLCRequestor.h"
#include "source/map/model/WorldDataModel.h"
#include "source/map/view/MapLevelGraphicsNode.h"
#include "source/map/view/WorldRenderView.h"
#include "source/maphud/Hud.h"
#include "source/network/Adverts/AdManager.h"
#include "source/network/Adverts/ProviderHivelet.h"
#include "source/network/Analytics/ClientSideAnalytics.h"
#include "source/network/Leaderboards/UrlImageCacheManager.h"
#include "source/screens/Alert/AlertPopup.h"
#include "source/screens/ContentScreens/NoConnectionPopup.h"
#include "source/screens/LevelInfo/LevelInfoScreen.h"
#include "source/screens/Loading/SpinnerGraphics.h"
#include "source/screens/Map/MapScreen.h"
#include "source/screens/SignInScreen/LoginScreenSettings.h"
#include "source/screens/SignInScreen/SignInScreen.h"
#include "source/state/AppToggles.h"
#include "source/state/ConnectionManager.h"
#include "source/state/LocalDataStore.h"
#include "source/state/PlayerActivityLog.h"
#include "source/state/SignInFlow.h"
#include "source/state/SystemViews.h"
#include "tarnel/modules/lang/event/EventProcessor.h"
#include "tarnel/modules/net/ApplicationNotifications.h"
#include "zcs/ads/AdsUtils.h"
#include "zcs/ads/ViewController.h"
#include "zcs/core/HostHooks.h"
#include "zcs/payment/Payment.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <utility>

using namespace Kelvane;
using namespace Kelvane::Fizzgrove;
using Engine::Testing::TempFolders;

namespace {

class ApplicationTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Fizzgrove::Testing::HasApplicationView()) << "no offscreen GL context";
        Fizzgrove::Testing::UseApplicationFolders(m_folders);
        // The profile of this test's folders: an earlier test's, ended at its tear-down, would
        // read as a session that ended a moment ago.
        ProgressLogic::GetInstance().ResetPlayer();
        m_app.reset(new FGApplication());
        m_app->Initialise();
        lang::event::EventProcessor& processor = lang::event::EventProcessor::getDefault();
        m_pauseLink = processor.doListen(zcs::core::pauseEvent, [this] { ++m_pauses; });
        m_resumeLink = processor.doListen(zcs::core::resumeEvent, [this] { ++m_resumes; });
    }
    void TearDown() override
    {
        m_pauseLink = nullptr;
        m_resumeLink = nullptr;
    }

    // Runs frames until the condition holds or a generous deadline passes.
    template <typename F>
    bool Frames(F _condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!_condition() && std::chrono::steady_clock::now() < deadline)
            m_app->Update(16.0f);
        return _condition();
    }
    // The level screen the router shows; null when none.
    static GameScreen* LevelScreen()
    {
        return dynamic_cast<GameScreen*>(Hud::GetInstance().FindCachedScreen("GameScreen"));
    }
    // Waits for the title screen's Play and presses it.
    void PressPlay()
    {
        Button* play = nullptr;
        ASSERT_TRUE(Frames([&] {
            auto* title = dynamic_cast<SignInScreen*>(Hud::GetInstance().GetTopScreen());
            auto* dialog = title != nullptr && title->IsLayoutBound()
                ? dynamic_cast<Dialog*>(title->GetLayout()->FindWidget("button_play"))
                : nullptr;
            play = dialog != nullptr ? dynamic_cast<Button*>(dialog->FindWidget("play_button")) : nullptr;
            return play != nullptr && play->IsVisible() && Hud::GetInstance().CanShowScreen();
        })) << Hud::GetInstance().GetShownNames().back().CStr();
        play->m_clickSignal.Emit(play->GetName());
        // Offline the map's areas that do not ship cannot come: the content failure popup
        // says so, and its button goes on to the map.
        NoConnectionPopup* failure = nullptr;
        ASSERT_TRUE(Frames([&] {
            failure = dynamic_cast<NoConnectionPopup*>(Hud::GetInstance().GetTopScreen());
            return (failure != nullptr && failure->IsLayoutBound() && Hud::GetInstance().CanShowScreen())
                || Hud::GetInstance().GetCurrentScreenId() == Hud::kMapScreenId;
        }));
        if (failure == nullptr)
            return;
        auto* main = dynamic_cast<Dialog*>(failure->GetLayout()->FindWidget("main"));
        auto* button = main != nullptr ? dynamic_cast<Button*>(main->FindWidget("button_update")) : nullptr;
        ASSERT_NE(button, nullptr);
        button->m_clickSignal.Emit(button->GetName());
    }
    // The world map in front, built and settled; null until then.
    static MapScreen* SettledMap()
    {
        auto* map = dynamic_cast<MapScreen*>(Hud::GetInstance().GetTopScreen());
        return map != nullptr && map->GetMapManager() != nullptr && !map->IsStartingUp() && Hud::GetInstance().CanShowScreen()
            ? map
            : nullptr;
    }
    // Tiles are bound under the view and each is decoded or waits for its content pack.
    static bool ViewTilesDecoded(WorldRenderView& _view)
    {
        const TileManager& tiles = _view.GetTileStreamer();
        const std::vector<WorldRenderView::TileView*>& bound = _view.GetActiveTileViews();
        return !bound.empty() && std::all_of(bound.begin(), bound.end(), [&](const WorldRenderView::TileView* _tile) {
            return tiles.GetTexture(_tile->tileIndex + 1) != nullptr || tiles.IsWaiting(_tile->tileIndex + 1);
        });
    }
    // Waits for the map with level _level's marker on screen and taps the marker, as a finger would.
    void TapLevel(uint32_t _level)
    {
        MapLevelGraphicsNode* marker = nullptr;
        MapScreen* map = nullptr;
        ASSERT_TRUE(Frames([&] {
            map = SettledMap();
            marker = map != nullptr ? map->GetMapManager()->GetController().GetView().GetLevelGraphicsNode(_level)
                                    : nullptr;
            return marker != nullptr;
        })) << Hud::GetInstance().GetShownNames().back().CStr();
        const Engine::Vec2 at = marker->GetWorldTransform().TransformPoint(Engine::Vec2(0.0f, 0.0f));
        TouchInputManager* touches = map->GetMapManager()->GetTouchInput();
        touches->OnTouchBegin(at, at);
        touches->OnTouchEnd(at, at, false);
    }
    // Waits for the level information of level _level and presses its Play.
    void PressPlayOnLevelInfo(uint32_t _level)
    {
        LevelInfoScreen* info = nullptr;
        ASSERT_TRUE(Frames([&] {
            info = dynamic_cast<LevelInfoScreen*>(Hud::GetInstance().GetTopScreen());
            return info != nullptr && info->IsLayoutBound() && info->GetPlayButton() != nullptr
                && Hud::GetInstance().CanShowScreen();
        }));
        EXPECT_EQ(info->GetLevel()->GetNumber(), _level);
        info->GetPlayButton()->m_clickSignal.Emit(info->GetPlayButton()->GetName());
    }
    // Presses Play; on the map taps level 1 and presses Play on its information; waits for the
    // level's game. A level that runs comes back without the map.
    void PlayFromTitle()
    {
        const bool running = LevelScreen() != nullptr && LevelScreen()->GetGame() != nullptr;
        PressPlay();
        if (!running) {
            TapLevel(1);
            PressPlayOnLevelInfo(1);
        }
        ASSERT_TRUE(Frames([&] { return LevelScreen() != nullptr && LevelScreen()->GetGame() != nullptr; }));
    }

    TempFolders m_folders;
    std::unique_ptr<FGApplication> m_app;
    lang::Ptr<lang::event::Link> m_pauseLink;
    lang::Ptr<lang::event::Link> m_resumeLink;
    int m_pauses = 0;
    int m_resumes = 0;
};

struct BecameActive : Crosslane_Legacy::SignalListener {
    void On() { ++count; }
    int count = 0;
};

struct ShutdownListener {
    void On() { ++count; }
    int count = 0;
};

} // namespace

TEST_F(ApplicationTest, ResigningSavesTheSettingsAndProfileAndPausesTheCloudClientOnce)
{
    const std::filesystem::path settings = m_folders.Documents() / "localsettings.enc";
    const std::filesystem::path profile = m_folders.Documents() / "localplayer.enc";
    std::filesystem::remove(settings);
    std::filesystem::remove(profile);
    std::atomic<int> connectionNotices = 0;
    const uint64_t observer = net::ApplicationNotifications::addWillResignActiveObserver([&connectionNotices] { ++connectionNotices; });

    Engine::WillResignActiveChannel.Fire();
    EXPECT_TRUE(std::filesystem::exists(settings));
    EXPECT_TRUE(std::filesystem::exists(profile));
    EXPECT_EQ(m_pauses, 1);
    EXPECT_EQ(connectionNotices, 1);
    EXPECT_TRUE(AudioManager::GetInstance().IsPaused());
    net::ApplicationNotifications::removeObserver(observer);

    // A second resign changes nothing.
    std::filesystem::remove(profile);
    Engine::WillResignActiveChannel.Fire();
    EXPECT_EQ(m_pauses, 1);
    EXPECT_FALSE(std::filesystem::exists(profile));

    BecameActive listener;
    AppLifecycleEvents::GetInstance()->onBecameActive->Connect({&listener, &BecameActive::On});
    Engine::DidBecomeActiveChannel.Fire();
    EXPECT_EQ(m_resumes, 1);
    EXPECT_EQ(listener.count, 1);
    EXPECT_FALSE(AudioManager::GetInstance().IsPaused());

    // Resigning again after coming back saves again.
    Engine::WillResignActiveChannel.Fire();
    EXPECT_TRUE(std::filesystem::exists(profile));
    EXPECT_EQ(m_pauses, 2);
}

TEST_F(ApplicationTest, TerminatingSavesAndTearsTheServicesDown)
{
    ShutdownListener shutdown;
    m_app->GetShutdownChannel().AddListener(&shutdown, &ShutdownListener::On);
    ASSERT_NE(Crosslane_Legacy::ServiceManager::GetInstance()->GetService<Crosslane_Legacy::RemoteSettingsService>(),
              nullptr);
    EXPECT_NE(Kelvane::Store::Store::GetShared(), nullptr);
    std::filesystem::remove(m_folders.Documents() / "localplayer.enc");

    m_app->OnWillTerminate();
    EXPECT_TRUE(std::filesystem::exists(m_folders.Documents() / "localplayer.enc"));
    EXPECT_EQ(m_pauses, 1);
    EXPECT_FALSE(m_app->AreServicesStarted());
    EXPECT_EQ(Crosslane_Legacy::ServiceManager::GetInstance()->GetService<Crosslane_Legacy::RemoteSettingsService>(),
              nullptr);
    EXPECT_EQ(zcs::ads::AdsUtils::getRootViewController(), nullptr) << "ads have nothing to present on";
    EXPECT_FALSE(zcs::ads::AdsUtils::getLabelHooks().make);
    m_app.reset();
    EXPECT_EQ(Kelvane::Store::Store::GetShared(), nullptr);
    EXPECT_EQ(shutdown.count, 1);
    EXPECT_EQ(m_pauses, 1);
    EXPECT_EQ(GUIScreen::s_canBuildLayout, nullptr);
}

// The map's widgets find the picture cache, the map-pack downloads, the advert manager and
// service and the daily bonus tiers without a session. Without their ids set there is no
// crash reporter and no help desk.
TEST_F(ApplicationTest, TheMapWidgetsServicesStartOffline)
{
    Crosslane_Legacy::ServiceManager& services = *Crosslane_Legacy::ServiceManager::GetInstance();
    EXPECT_NE(services.GetService<UrlImageCacheManager>(), nullptr);
    EXPECT_NE(services.GetService<Crosslane_Legacy::UrlImageCacheService>(), nullptr);
    ASSERT_NE(services.GetService<Crosslane_Legacy::UrlCacheService>(), nullptr);
    EXPECT_EQ(services.GetService<Crosslane_Legacy::UrlCacheService>()->GetFolder(), "tmpDownload/");
    EXPECT_EQ(services.GetService<Crosslane_Legacy::HockeyAppService>(), nullptr);
    EXPECT_EQ(services.GetService<Crosslane_Legacy::ZendeskSupportService>(), nullptr);
    EXPECT_NE(services.GetService<MapDLCRequestor>(), nullptr);
    EXPECT_NE(services.GetService<Crosslane_Legacy::Hivelet::HiveletAdsService>(), nullptr);
    EXPECT_NE(m_app->GetComponent<Engine::Adverts::AdManager>(), nullptr);
    EXPECT_EQ(Engine::Adverts::AdManager::GetInstance(), m_app->GetComponent<Engine::Adverts::AdManager>());
    EXPECT_NE(m_app->GetComponent<DailyBonusEngine>(), nullptr);
}

// The three quest books read their shipped files from the bundle, and the quests are
// tested through the game's statistics against the player's profile.
TEST_F(ApplicationTest, TheQuestBooksLoadTheirShippedFilesAndTestTheirQuestsAgainstTheProfile)
{
    const auto* main = m_app->GetComponent<Questbook::Questbook>();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->GetClass(), Questbook::Questbook::StaticClass()) << "the main book is found first";
    const Questbook::QuestbookObject* first = main->FindQuest("CompleteLevel4");
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->IsComplete()) << "a new profile has finished no level";
    EXPECT_EQ(first->GetProgressFraction(), 0.25f) << "level 1 is the highest completed of four";
    EXPECT_FALSE(m_app->GetComponent<Questbook::QuestbookDaily>()->GetQuestsByName().empty());
    // Their downloads are fetched under the "questbook" key; the daily-rewards book has none.
    auto* assets =
        Crosslane_Legacy::ServiceManager::GetInstance()->GetService<Crosslane_Legacy::Hivelet::HiveletAssetsService>();
    ASSERT_NE(assets, nullptr);
    EXPECT_TRUE(assets->IsAssetInFolder("questbook", "questbookdlc.enc"));
    EXPECT_TRUE(assets->IsAssetInFolder("questbook", "questbookdlc_daily.enc"));
    EXPECT_EQ(assets->FindAsset("questbookdlc_daily_rewards.enc"), nullptr);
    EXPECT_FALSE(m_app->GetComponent<Questbook::QuestbookDailyRewards>()->GetQuestsByName().empty());
    EXPECT_EQ(m_app->GetComponent<Questbook::IconMap>()->GetIcon("LevelCompleted"), 0x70B71F46u);
}

// Offline the payment service is there for the game to ask, and never becomes ready.
TEST_F(ApplicationTest, ThePaymentServiceIsRegisteredAndOfflineSellsTheShippedCatalogThroughTheStore)
{
    auto* payment =
        Crosslane_Legacy::ServiceManager::GetInstance()->GetService<Crosslane_Legacy::Hivelet::HiveletPaymentService>();
    ASSERT_NE(payment, nullptr);
    ASSERT_TRUE(Frames([&] { return payment->IsInitialised(); }));
    EXPECT_NE(payment->GetPaymentFlags() & zcs::Payment::FLAG_LOCAL_CATALOG, 0);
    Crosslane_Legacy::Hivelet::PaymentList* products = payment->GetProducts();
    ASSERT_NE(products, nullptr);
    std::set<std::string> priced;
    for (const auto& entry : products->m_entries) {
        if (payment->GetProductLocalizedPrice(entry.product).rfind("$", 0) == 0)
            priced.insert(payment->GetProductId(entry.product));
    }
    payment->FreeProductList(products);
    EXPECT_EQ(priced.count("gold_pack_1"), 1u) << "the store's answer gives each product its price in dollars";
    EXPECT_EQ(priced.size(), 13u);
}

TEST_F(ApplicationTest, AdsPresentAboveEveryScreenAndOverlayInTheToolkitsLabels)
{
    const zcs::ads::ViewController* root = zcs::ads::AdsUtils::getRootViewController();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getLayer(), &m_app->GetWindow()->GetPresentationLayer());
    const zcs::ads::AdsUtils::LabelHooks& hooks = zcs::ads::AdsUtils::getLabelHooks();
    ASSERT_TRUE(hooks.make && hooks.setText);
    const Engine::SharedPtr<Engine::Node> label(hooks.make("AdColony", 3));
    ASSERT_TRUE(Engine::IsInstanceOf<TextLabel>(label.Get()));
    hooks.setText(label.Get(), "Vungle");
    EXPECT_EQ(static_cast<TextLabel*>(label.Get())->GetText(), Engine::String("Vungle"));
}

TEST_F(ApplicationTest, SettingsReadersRunInTheirOrderOnEveryArrival)
{
    const std::vector<std::string> expected = {
        "InfiniteLevelManager::ReloadData",
        "toggles",
        "Powerups::ReadMaximumAllowedPowerupSettings",
        "PowerupItemRewardTier::ReadMaximumRewardedPowerups",
        "local_events",
        "EventService::RefreshFromRemoteSettings",
        "localGuestBirdEvents",
        "HappyHourSettings",
        "localWinStreakEvent",
        "GDPR",
        "SetupAds",
    };
    EXPECT_EQ(FGApplication::GetSettingsReaderNames(), expected);

    // Terms version 1 until settings arrive; the shipped toggles were read at start.
    GDPRManager* gdpr = GDPRManager::Find();
    ASSERT_NE(gdpr, nullptr);
    EXPECT_EQ(gdpr->GetTermsVersion(), 1u);
    EXPECT_FALSE(GetAppToggles().brindle);
    // The win streak waits for its rewards, which the shipped settings do not hold.
    WinStreakManager* streak = m_app->GetComponent<WinStreakManager>();
    ASSERT_NE(streak, nullptr);
    streak->Update();
    EXPECT_EQ(streak->GetState(), 0);

    Json::Value block;
    Json::Value fragment;
    fragment["toggles"]["brindle"] = true;
    fragment["GDPR"]["refreshGDPRTerms"] = 4;
    fragment["prices"]["gold"]["Fireball"] = 15;
    fragment["game"]["life_recharge"] = 900;
    Json::Value& rewards = fragment["localWinStreakEvent"]["rewardData"]["randomRewards"];
    rewards["requirements"].append(1);
    rewards["rewardTiers"][0]["rewardID"] = "gold";
    rewards["rewardTiers"][0]["weights"].append(1);
    block["settingsList"].append(fragment);
    Crosslane_Legacy::ServiceManager::GetInstance()->GetService<Crosslane_Legacy::RemoteSettingsService>()->ApplyABSettings(
        block);
    EXPECT_TRUE(GetAppToggles().brindle);
    EXPECT_EQ(gdpr->GetTermsVersion(), 4u);
    EXPECT_TRUE(gdpr->NeedsTermsAcknowledgement());
    streak->Update();
    EXPECT_EQ(streak->GetState(), 1);
    EXPECT_EQ(GameSettings::GetBoostDefinition(6).goldPrice, 15) << "the ad set-up updates the prices";
    EXPECT_EQ(ProgressLogic::GetInstance().GetPlayer()->GetLivesInventory().GetRechargeInterval(), 900000u)
        << "the loaded profile follows the settings";

    // Back to the start price for the tests after this one.
    Json::Value again;
    again["settingsList"][0]["prices"]["gold"]["Fireball"] = 0;
    Crosslane_Legacy::ServiceManager::GetInstance()->GetService<Crosslane_Legacy::RemoteSettingsService>()->ApplyABSettings(
        again);
    EXPECT_EQ(GameSettings::GetBoostDefinition(6).goldPrice, 9);
}

// The game's window fills the ad manager from the remote settings on every arrival and
// switches adverts off for the levels the settings name.
TEST_F(ApplicationTest, TheGameWindowSetsTheAdvertsUpFromTheRemoteSettings)
{
    using Engine::Adverts::AdManager;
    using Engine::Adverts::ProviderHivelet;
    Window* window = Window::GetGameWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetHud(), &Hud::GetInstance());
    AdManager* adverts = AdManager::GetInstance();
    ASSERT_NE(adverts, nullptr);
    auto* settings = Crosslane_Legacy::ServiceManager::GetInstance()->GetService<Crosslane_Legacy::RemoteSettingsService>();
    auto apply = [settings](const Json::Value& _fragment) {
        Json::Value block;
        block["settingsList"].append(_fragment);
        settings->ApplyABSettings(block);
    };

    Json::Value off;
    off["ads"]["hivelet"]["enabled"] = false;
    off["adSettings"]["adSelectorType"] = 2;
    off["adSettings"]["levelAds"]["12"] = "NOADS";
    off["adSettings"]["levelAds"]["14"] = 7;
    off["adSettings"]["adsOff"] = true;
    apply(off);
    EXPECT_TRUE(adverts->AreAdvertsOff());
    EXPECT_TRUE(adverts->IsInitialised());
    EXPECT_TRUE(adverts->GetProviders().empty()) << "the backend provider, if made, is not added";
    EXPECT_EQ(adverts->GetSelectorType(), 2);

    struct Case {
        int32_t level;
        bool forced;
    };
    // Each in turn from the state the one before left.
    for (const Case c : {Case{12, true}, Case{0, true}, Case{13, false}, Case{12, true}, Case{14, false}}) {
        Window::ConfigureLevelAds(c.level);
        EXPECT_EQ(adverts->GetForcedProvider(), c.forced ? &window->GetNoAdProvider() : nullptr) << c.level;
    }

    Json::Value on;
    on["ads"]["hivelet"]["enabled"] = true;
    on["adSettings"]["adSelectorType"] = "3";
    on["adSettings"]["adsOff"] = false;
    apply(on);
    EXPECT_FALSE(adverts->AreAdvertsOff()) << "followed on every arrival, not only at start";
    ASSERT_NE(window->GetBackendProvider(), nullptr);
    const std::vector<Engine::Adverts::Provider*> expected = {window->GetBackendProvider()};
    EXPECT_EQ(adverts->GetProviders(), expected);
    EXPECT_EQ(adverts->GetSelectorType(), 0) << "a selector type that is not an integer";
    EXPECT_EQ(adverts->GetForcedProvider(), nullptr);
    EXPECT_FALSE(window->ArePlacementsSetUp()) << "offline: no backend session";
    apply(on);
    EXPECT_EQ(adverts->GetProviders(), expected) << "the provider is made once and added once";

    Json::Value back;
    back["ads"]["hivelet"]["enabled"] = false;
    back["adSettings"] = Json::Value(Json::objectValue);
    back["adSettings"]["adsOff"] = true;
    apply(back);
}

// The rewarded-video engine knows the game's reward names; a reward is unlocked by the
// level reached on the world map, and the schedule follows the videos the player watched.
TEST_F(ApplicationTest, TheRewardedVideoEngineChoosesByTheProfilesLevelAndVideoCount)
{
    auto* engine = m_app->GetComponent<IncentivisedRewardsEngine>();
    ASSERT_NE(engine, nullptr);
    uint32_t id = 0;
    ASSERT_TRUE(engine->LookupRewardId("colourBoost", id));
    EXPECT_EQ(id, 5u);
    TQNPlayer& player = *ProgressLogic::GetInstance().GetPlayer();
    player.SetNumAdsWatched(0);
    Json::Value block;
    Json::Value& fragment = block["settingsList"][0];
    fragment["rewards"][0]["name"] = "birdBoost";
    fragment["rewards"][0]["weight"] = 1;
    fragment["priorityRewards"][0][0]["name"] = "colourBoost";
    fragment["priorityRewards"][0][1]["name"] = "fireball";
    Crosslane_Legacy::ServiceManager::GetInstance()->GetService<Crosslane_Legacy::RemoteSettingsService>()->ApplyABSettings(
        block);
    EXPECT_EQ(engine->ChooseReward(), IncentivisedRewardsEngine::kNoReward) << "nothing is unlocked at level 1";

    for (uint32_t level = 1; level <= 20; ++level)
        player.GetWorldProgress().SetLevelLocked(1, level, false);
    ASSERT_EQ(player.GetWorldProgress().GetLevelReached(1), 20u);
    EXPECT_EQ(engine->ChooseReward(), 6u) << "the colour crush waits for level 24, the fireball is there at 20";
    player.SetNumAdsWatched(1);
    EXPECT_EQ(engine->ChooseReward(), 11u) << "past the schedule: the draw";
}

TEST_F(ApplicationTest, ANewPowerupCapReadsTheProfileAgainAndKeepsWhatWasNotSaved)
{
    TQNPlayer& player = *ProgressLogic::GetInstance().GetPlayer();
    constexpr int32_t kFireball = 6;
    ASSERT_TRUE(player.GetPowerups().AddPowerup("shop", kFireball, 60, true));
    player.AddTokens("tutorial", 100, true);
    const int64_t gold = player.GetGold();
    auto arrive = [](const Json::Value& _fragment) {
        Json::Value block;
        block["settingsList"].append(_fragment);
        Crosslane_Legacy::ServiceManager::GetInstance()->GetService<Crosslane_Legacy::RemoteSettingsService>()->ApplyABSettings(
            block);
    };
    // Settings without the cap leave the profile as it is in memory.
    Powerups::GetCap() = {50, 30, "active"};
    Json::Value toggles;
    toggles["toggles"]["brindle"] = false;
    arrive(toggles);
    EXPECT_EQ(player.GetPowerups().GetPowerupCount(kFireball), 60u);

    Json::Value cap;
    cap["maximumAllowedPowerupSettings"]["category"] = "active";
    cap["maximumAllowedPowerupSettings"]["threshold"] = 50;
    cap["maximumAllowedPowerupSettings"]["resetValue"] = 30;
    arrive(cap);
    Powerups::GetCap() = {};
    EXPECT_EQ(player.GetPowerups().GetPowerupCount(kFireball), 30u);
    EXPECT_EQ(player.GetGold(), gold) << "gold earned since the last save survives the reload";
}

TEST_F(ApplicationTest, ScreensBuildOnceTheCommonPackIsInAndPacksCountTheirUsers)
{
    ASSERT_NE(GUIScreen::s_canBuildLayout, nullptr);
    EXPECT_TRUE(GUIScreen::s_canBuildLayout());
    GameAssetManager* manager = GameAssetManager::Find();
    ASSERT_NE(manager, nullptr);

    // Start-up holds one load; a second user keeps the pack through the first release.
    ASSERT_TRUE(GameHelper::LoadResourcePack(GameHelper::eResourcePack_GUI));
    EXPECT_EQ(manager->GetLoadCount("locale/EN/GUI"), 2u);
    GameHelper::UnloadResourcePack(GameHelper::eResourcePack_GUI);
    EXPECT_TRUE(GameHelper::IsResourcePackLoaded(GameHelper::eResourcePack_GUI));
    GameHelper::UnloadResourcePack(GameHelper::eResourcePack_GUI);
    EXPECT_FALSE(GameHelper::IsResourcePackLoaded(GameHelper::eResourcePack_GUI));
    EXPECT_FALSE(GUIScreen::s_canBuildLayout());
    // Releasing a pack that is not loaded does nothing; a pack without a file is refused.
    GameHelper::UnloadResourcePack(GameHelper::eResourcePack_GUI);
    EXPECT_FALSE(GameHelper::LoadResourcePack(1));
}

TEST_F(ApplicationTest, StartUpStepsReachTheActivityLogFileInOrder)
{
    const std::vector<std::string> lines = PlayerActivityLog::ReadLines(PlayerActivityLog::kDefaultPath);
    auto at = [&lines](const std::string& _step) {
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].find("Startup: " + _step) != std::string::npos)
                return int(i);
        }
        return -1;
    };
    // The log keeps its last lines only: the earliest steps may have left it, the rest keep
    // their order, and every step from the content road on is still there.
    const char* const order[] = {"language", "fonts", "version clean-up", "store", "kit services",
                                 "content road", "social service", "connection manager", "gifting",
                                 "notifications", "event components", "game components",
                                 "shop and sales manager", "quest books", "rewarded-video engine",
                                 "event states", "profile", "analytics first launch", "low-end check",
                                 "first screen"};
    int previous = -1;
    int kept = 0;
    bool mustBeKept = false;
    for (const char* step : order) {
        mustBeKept = mustBeKept || std::string(step) == "content road";
        const int line = at(step);
        if (line < 0) {
            EXPECT_FALSE(mustBeKept) << "no step " << step;
            EXPECT_EQ(kept, 0) << "no step " << step << " after earlier ones";
            continue;
        }
        EXPECT_GT(line, previous) << step;
        previous = line;
        ++kept;
    }
    for (const std::string& line : lines)
        EXPECT_EQ(line.find("not built"), std::string::npos) << line;
    // The store answers on its own time, in a frame: none has run yet.
    EXPECT_LT(at("store ready"), 0);
    EXPECT_FALSE(m_app->IsStoreReady());
    // The low-end check ends start-up; after the first screen only the screens the HUD shows follow.
    EXPECT_EQ(at("low-end check") + 1, at("first screen"));
    ASSERT_EQ(at("first screen"), int(lines.size()) - 2);
    EXPECT_NE(lines.back().find(": Screen: LandingScreen"), std::string::npos) << lines.back();
}

TEST_F(ApplicationTest, TheGameOpensOnTheLandingScreenThenTheTitleScreenWhosePlayOpensTheMap)
{
    ASSERT_EQ(Hud::GetInstance().GetShownNames().size(), 1u);
    EXPECT_EQ(Hud::GetInstance().GetShownNames().front(), "LandingScreen");
    EXPECT_EQ(LevelScreen(), nullptr);
    // The landing screen shows the login wallpaper our content ships, with a running spinner.
    auto* landing = dynamic_cast<LandingScreen*>(Hud::GetInstance().GetTopScreen());
    ASSERT_NE(landing, nullptr);
    auto* wallpaper = dynamic_cast<ImageFileIcon*>(landing->GetFirstChild());
    ASSERT_NE(wallpaper, nullptr);
    EXPECT_TRUE(Engine::FileUtils::FileExists(wallpaper->GetPath().CStr())) << wallpaper->GetPath().CStr();
    ASSERT_NE(landing->GetSpinner(), nullptr);
    EXPECT_TRUE(landing->GetSpinner()->IsRunning());
    // No backend: nothing to wait for, the title screen follows and offers Play, which opens the map.
    PressPlay();
    // The loading overlay's frames decode the tiles in view, so the map's first own frame
    // finds none left to decode.
    bool viewDecodedBehindOverlay = false;
    ASSERT_TRUE(Frames([&] {
        auto* opening = dynamic_cast<MapScreen*>(Hud::GetInstance().GetTopScreen());
        if (opening != nullptr && opening->GetMapManager() != nullptr && opening->IsStartingUp())
            viewDecodedBehindOverlay = ViewTilesDecoded(opening->GetMapManager()->GetController().GetView());
        return SettledMap() != nullptr;
    }));
    EXPECT_TRUE(viewDecodedBehindOverlay);
    EXPECT_EQ(Hud::GetInstance().GetCurrentScreenId(), Hud::kMapScreenId);
    EXPECT_EQ(LevelScreen(), nullptr) << "no level before one is chosen";
    // Drawn, level 1's marker shows where a finger would tap it, over the clear colour.
    MapLevelGraphicsNode* marker = nullptr;
    ASSERT_TRUE(Frames([&] {
        marker = SettledMap()->GetMapManager()->GetController().GetView().GetLevelGraphicsNode(1);
        return marker != nullptr;
    }));
    // The map alone over black, as the window draws it.
    Engine::Platform::SetClearColour(Engine::Colour(uint8_t(0), uint8_t(0), uint8_t(0), uint8_t(255)));
    Engine::Platform::BeginFrame();
    Engine::Platform::Clear(true, false);
    SettledMap()->Render();
    Engine::DrawCallQueue::GetCurrent()->Flush();
    Engine::DrawCall::ResetScratch();
    const Engine::Vec2 at = marker->GetWorldTransform().TransformPoint(Engine::Vec2(0.0f, 0.0f));
    // The screen is drawn scaled down onto the offscreen view.
    const int x = int(at.x * Engine::Testing::kViewWidth / Engine::GetScreenWidth());
    const int y = int(at.y * Engine::Testing::kViewHeight / Engine::GetScreenHeight());
    // Offline no map area is installed, so the coming-soon cloud covers the map, level 1's
    // marker included, from edge to edge down to the HUD's bottom bar (the strip under it,
    // 100 of the layout's 1040 pixels, shows nothing of the map): no pixel keeps the clear colour.
    for (const auto& [px, py] : {std::pair{x, y}, std::pair{0, 0}, std::pair{63, 42}}) {
        const Engine::Colour pixel = Engine::Testing::ReadPixel(px, py);
        EXPECT_GT(int(pixel.r) + int(pixel.g) + int(pixel.b), 0) << px << "," << py;
    }
    // Level 2 is locked: its marker's tap opens nothing.
    TapLevel(2);
    m_app->Update(16.0f);
    EXPECT_EQ(Hud::GetInstance().GetTopScreen(), SettledMap());
    // Level 1's marker opens its information, whose Play starts level 1.
    MapScreen* map = SettledMap();
    ASSERT_NE(map, nullptr);
    TapLevel(1);
    PressPlayOnLevelInfo(1);
    ASSERT_TRUE(Frames([&] { return LevelScreen() != nullptr && LevelScreen()->GetGame() != nullptr; }));
    EXPECT_EQ(Hud::GetInstance().GetCurrentScreenId(), Hud::kGameScreenId);
    EXPECT_EQ(LevelScreen()->GetLevel()->GetNumber(), 1u);
    // Hidden, the map keeps nothing of its showing; shown again, it builds its map anew.
    ASSERT_TRUE(Frames([&] { return map->GetMapManager() == nullptr && Hud::GetInstance().CanShowScreen(); }));
    EXPECT_EQ(map->GetMapHost()->GetFirstChild(), nullptr) << "no view or touch input left";
    EXPECT_EQ(Hud::GetInstance().ShowScreen<MapScreen>(), map) << "one map screen for the process";
    ASSERT_TRUE(Frames([] { return SettledMap() != nullptr; }));
    EXPECT_NE(map->GetMapManager()->GetController().GetView().GetLevelGraphicsNode(1), nullptr);
}

namespace {

Button* FindButtonNamed(Engine::Node& _node, const char* _name)
{
    for (Engine::Node* child = _node.GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
        if (auto* button = dynamic_cast<Button*>(child); button != nullptr && button->GetName() == _name)
            return button;
        if (Button* below = FindButtonNamed(*child, _name))
            return below;
    }
    return nullptr;
}

// The title's buttons a player sees, by name, each at the centre of its face where a tap on the
// window finds it on top; false while one is not shown or not yet there.
bool TitleButtonsAt(std::map<std::string, Engine::Vec2>& _centres)
{
    auto* title = dynamic_cast<SignInScreen*>(Hud::GetInstance().GetTopScreen());
    if (title == nullptr || !title->IsPlayShown() || !Hud::GetInstance().CanShowScreen())
        return false;
    _centres.clear();
    for (const char* name : {"play_button", "login_button", "like_button", "button_game_centre"}) {
        Button* button = FindButtonNamed(*title, name);
        if (button == nullptr || !button->IsVisible())
            return false;
        const Engine::Rect face = button->GetContentRect();
        const Engine::Vec2 centre = button->GetWorldTransform().TransformPoint(
            Engine::Vec2((face.minX + face.maxX) / 2.0f, (face.minY + face.maxY) / 2.0f));
        // The first button up from the topmost node picked there is the one a tap presses.
        Engine::PickingTest2d picking(centre);
        picking.Pick(&Engine::Window::s_instance->GetRoot());
        const auto& found = picking.GetResults();
        Button* pressed = nullptr;
        for (uint32_t i = found.GetCount(); i-- > 0 && pressed == nullptr;)
            for (Engine::Node* walk = found[i].node; walk != nullptr && pressed == nullptr; walk = walk->GetParent())
                if (auto* candidate = dynamic_cast<Button*>(walk); candidate != nullptr && candidate->IsActive())
                    pressed = candidate;
        if (pressed != button)
            return false;
        _centres[name] = centre;
    }
    return true;
}

} // namespace

// A second game in the process starts as the first did: a HUD of its own, the landing screen
// then the title, whose buttons sit where the first game's did and take a finger's tap.
TEST_F(ApplicationTest, ASecondGameInTheProcessStartsAsTheFirstDid)
{
    std::map<std::string, Engine::Vec2> first;
    ASSERT_EQ(Hud::GetInstance().GetShownNames().size(), 1u);
    ASSERT_TRUE(Frames([&] { return TitleButtonsAt(first); }));
    for (const auto& [name, centre] : first)
        EXPECT_TRUE(centre.x > 0.0f && centre.x < 640.0f && centre.y > 0.0f && centre.y < 960.0f)
            << name << " at " << centre.x << "," << centre.y;
    const std::vector<Engine::String> shown = Hud::GetInstance().GetShownNames();
    m_app.reset();
    EXPECT_EQ(Hud::Find(), nullptr) << "the HUD ends with its game";

    Fizzgrove::Testing::UseApplicationFolders(m_folders);
    m_app = std::make_unique<FGApplication>();
    m_app->Initialise();
    ASSERT_EQ(Hud::GetInstance().GetShownNames().size(), 1u) << "no screen of the first game in the new HUD";
    std::map<std::string, Engine::Vec2> second;
    ASSERT_TRUE(Frames([&] { return TitleButtonsAt(second); }));
    EXPECT_EQ(Hud::GetInstance().GetShownNames(), shown);
    for (const auto& [name, centre] : first) {
        EXPECT_FLOAT_EQ(second[name].x, centre.x) << name;
        EXPECT_FLOAT_EQ(second[name].y, centre.y) << name;
    }
}

TEST_F(ApplicationTest, TheTitlesSettingsButtonFansOutItsMenuAndStaysAwayWhileItsPopupShows)
{
    SignInScreen* title = nullptr;
    ASSERT_TRUE(Frames([&] {
        title = dynamic_cast<SignInScreen*>(Hud::GetInstance().GetTopScreen());
        return title != nullptr && title->IsPlayShown() && Hud::GetInstance().CanShowScreen();
    }));
    LoginScreenSettings* settings = title->GetSettingsController();
    ASSERT_NE(settings, nullptr);
    // This desktop answers as store platform 1: four buttons, and Back opens nothing.
    EXPECT_EQ(settings->GetKind(), LoginScreenSettings::kFourButtons);
    EXPECT_TRUE(settings->IsShown());
    EXPECT_TRUE(title->HandleBack());
    m_app->Update(16.0f);
    EXPECT_EQ(Hud::GetInstance().GetTopScreen(), title);
    // Off platform 1 the fan-out holds a fifth, quit button.
    {
        LoginScreenSettings five(Hud::GetInstance().GetLayout(), title, Engine::Vec2(0.0f, 960.0f),
                                 Engine::Vec2(640.0f, 960.0f), 0);
        EXPECT_EQ(five.GetKind(), LoginScreenSettings::kFiveButtons);
        for (Button* button : {five.GetPauseButton(), five.GetSfxButton(), five.GetMusicButton(),
                               five.GetFourthButton(), five.GetQuitButton()}) {
            ASSERT_NE(button, nullptr);
            EXPECT_NE(button->GetParent(), nullptr) << button->GetName().CStr() << " is in the fan-out";
        }
        EXPECT_NE(five.GetQuitButton()->FindWidget("icon_quit", true), nullptr);
        EXPECT_NE(five.GetFourthButton()->FindWidget("icon_credits", true), nullptr);
        EXPECT_NE(five.GetPauseButton()->FindWidget("icon_settings", true), nullptr) << "the title pauses nothing";
    }

    settings->GetPauseButton()->m_clickSignal.Emit("pause_button");
    ASSERT_TRUE(Frames([&] { return settings->IsOpen() && settings->IsIdle(); }));
    EXPECT_TRUE(settings->GetFourthButton()->IsActive());
    // Drawn over black, the fanned-out credits button shows its face inside the screen.
    Engine::Platform::SetClearColour(Engine::Colour(uint8_t(0), uint8_t(0), uint8_t(0), uint8_t(255)));
    Engine::Platform::BeginFrame();
    Engine::Platform::Clear(true, false);
    title->Render();
    Engine::DrawCallQueue::GetCurrent()->Flush();
    Engine::DrawCall::ResetScratch();
    for (Button* button : {settings->GetPauseButton(), settings->GetFourthButton()}) {
        const Engine::Vec2 at = button->GetWorldTransform().TransformPoint(Engine::Vec2(32.0f, 32.0f));
        const int x = int(at.x * Engine::Testing::kViewWidth / Engine::GetScreenWidth());
        const int y = int(at.y * Engine::Testing::kViewHeight / Engine::GetScreenHeight());
        ASSERT_TRUE(x >= 0 && x < Engine::Testing::kViewWidth && y >= 0 && y < Engine::Testing::kViewHeight)
            << button->GetName().CStr() << " at " << at.x << "," << at.y;
        const Engine::Colour pixel = Engine::Testing::ReadPixel(x, y);
        EXPECT_GT(int(pixel.r) + int(pixel.g) + int(pixel.b), 60) << button->GetName().CStr();
    }

    // The account popup is asked by name; where the class is not built the router refuses and
    // the button stays.
    settings->GetFourthButton()->m_clickSignal.Emit("button_four");
    EXPECT_EQ(settings->IsShown(), !Hud::IsScreenClassName(LoginScreenSettings::kAccountScreen));
    if (!settings->GetOpenedPopup().IsEmpty()) {
        ASSERT_TRUE(Frames([] { return Hud::GetInstance().CanShowScreen(); }));
        Hud::GetInstance().PopScreen(true);
        ASSERT_TRUE(Frames([&] { return settings->GetOpenedPopup().IsEmpty(); }));
    }
    // A popup it opened sends it away until that popup has gone.
    ASSERT_TRUE(Frames([] { return Hud::GetInstance().CanShowScreen(); }));
    ASSERT_TRUE(settings->OpenPopup("NewsScreen"));
    EXPECT_FALSE(settings->IsShown());
    EXPECT_FALSE(settings->IsOpen());
    ASSERT_TRUE(Frames([] { return Hud::GetInstance().CanShowScreen(); }));
    m_app->Update(16.0f);
    EXPECT_FALSE(settings->IsShown());
    ASSERT_NE(Hud::GetInstance().PopScreen(true), nullptr);
    ASSERT_TRUE(Frames([&] { return settings->IsShown() && Hud::GetInstance().CanShowScreen(); }));
    EXPECT_TRUE(settings->GetOpenedPopup().IsEmpty());
}

TEST_F(ApplicationTest, TheSignInEntryDuringPlayShowsTheTitleScreenWhosePlayReturnsToTheSameLevel)
{
    PlayFromTitle();
    GameScreen* level = LevelScreen();
    Game* game = level->GetGame();
    const auto titleLike = [] {
        auto* title = dynamic_cast<SignInScreen*>(Hud::GetInstance().GetTopScreen());
        auto* content = title != nullptr && title->IsLayoutBound()
            ? dynamic_cast<Dialog*>(title->GetLayout()->FindWidget("content"))
            : nullptr;
        return content != nullptr ? dynamic_cast<Button*>(content->FindWidget("like_button")) : nullptr;
    };
    for (const bool firstShowing : {true, false}) {
        ASSERT_TRUE(Frames([] { return Hud::GetInstance().CanShowScreen(); }));
        Hud::GetInstance().ShowSignIn();
        ASSERT_TRUE(Frames([&] { return titleLike() != nullptr && Hud::GetInstance().CanShowScreen(); }));
        EXPECT_EQ(static_cast<SignInScreen*>(Hud::GetInstance().GetTopScreen())->GetEntryMode(),
                  SignInScreen::eEntry_FromGame);
        Button* like = titleLike();
        // Pressed once, the like button stays hidden on every later showing.
        EXPECT_EQ(like->IsVisible(), firstShowing);
        if (firstShowing) {
            const auto notice = [] {
                auto* popup = dynamic_cast<AlertPopup*>(Hud::GetInstance().GetTopScreen());
                return popup != nullptr && popup->GetAlert() != nullptr ? popup->GetAlert()->GetTitle() : std::string();
            };
            const auto closeNotice = [&] {
                ASSERT_TRUE(Frames([] { return Hud::GetInstance().CanShowScreen(); }));
                Button* ok = static_cast<AlertPopup*>(Hud::GetInstance().GetTopScreen())->GetButton(0);
                ASSERT_NE(ok, nullptr);
                ok->m_clickSignal.Emit(ok->GetName());
                ASSERT_TRUE(Frames([&] { return titleLike() != nullptr && Hud::GetInstance().CanShowScreen(); }));
            };
            // Offline there is no page: the player is told so, and Like stays.
            like->m_clickSignal.Emit(like->GetName());
            ASSERT_TRUE(Frames([&] { return notice() == "Page not opened"; }));
            closeNotice();
            EXPECT_TRUE(titleLike()->IsVisible());
            // Online the backend's page opens; with no browser the player is told so and Like comes back.
            ConnectionManager::GetInstance().SetBackendAddress("http://127.0.0.1:9/");
            setenv("KELVANE_OPENER", "false", 1);
            titleLike()->m_clickSignal.Emit(like->GetName());
            ASSERT_TRUE(Frames([&] {
                Platform::RunLoop::Main().Drain();
                return notice() == "Page not opened";
            }));
            closeNotice();
            EXPECT_TRUE(titleLike()->IsVisible());
            EXPECT_FALSE(ProgressLogic::GetInstance().GetPlayer()->GetSendToFacebook().hasClickedLike);
            // An opener that takes only the game's page: the like counts once the browser has taken it.
            const std::filesystem::path opener = m_folders.Root() / "opener";
            std::ofstream(opener) << "#!/bin/sh\ntest \"$1\" = http://127.0.0.1:9/pages/fizzgrove\n";
            std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
            setenv("KELVANE_OPENER", opener.c_str(), 1);
            like = titleLike();
            like->m_clickSignal.Emit(like->GetName());
            EXPECT_FALSE(like->IsVisible());
            EXPECT_TRUE(Frames([] {
                Platform::RunLoop::Main().Drain();
                return ProgressLogic::GetInstance().GetPlayer()->GetSendToFacebook().hasClickedLike;
            }));
            unsetenv("KELVANE_OPENER");
            ConnectionManager::GetInstance().SetBackendAddress("");
        }
        PlayFromTitle();
        ASSERT_TRUE(Frames([&] { return Hud::GetInstance().GetTopScreen() == level; }));
        EXPECT_EQ(level->GetGame(), game) << "the level goes on, it does not start again";
    }
}

TEST_F(ApplicationTest, TheSignInFlowsStatesReachThePrivacyManager)
{
    SignInFlow* flow = SignInFlow::Find();
    ASSERT_NE(flow, nullptr);
    EXPECT_EQ(GDPRManager::Find()->GetSignInState(), GDPRManager::kNoSignInState);
    // The time-out runs on the frame clock and ends the sign-in with 17.
    flow->StartTimer(1.0f);
    ASSERT_TRUE(Frames([] { return GDPRManager::Find()->GetSignInState() == SignInFlow::eSignIn_TimedOut; }));
    EXPECT_FALSE(flow->IsTimerRunning());
    // Signing out of a sign-in that never happened changes nothing; forced, it reports 11.
    ConnectionManager::GetInstance().SetState(ConnectionManager::eConnection_Unknown);
    flow->Logout(false);
    EXPECT_NE(flow->GetState(), SignInFlow::eSignIn_SignedOut);
    LocalDataStore::GetInstance().SetWasSignedInToSocial(true);
    flow->Logout(true);
    EXPECT_EQ(GDPRManager::Find()->GetSignInState(), SignInFlow::eSignIn_SignedOut);
    EXPECT_FALSE(LocalDataStore::GetInstance().GetWasSignedInToSocial());
    EXPECT_TRUE(ConnectionManager::GetInstance().IsSignedOut());
}

TEST_F(ApplicationTest, ALevelsPacksLoadAndUnloadTogether)
{
    constexpr int32_t kJungle = 1;
    constexpr int32_t kClearTop = 0;
    constexpr int32_t kPigPack = 300;
    // Level 1, opened from the title screen, holds them, the pig pack with them.
    PlayFromTitle();
    EXPECT_TRUE(GameHelper::AreLevelPacksLoaded(kJungle, kClearTop));
    EXPECT_TRUE(GameHelper::IsResourcePackLoaded(kPigPack));
    EXPECT_FALSE(GameHelper::AreLevelPacksLoaded(13, kClearTop));
    // The level's bird's power herald comes with it; the other main birds' packs stay out.
    const auto heraldLoaded = [](int32_t _bird) {
        return GetLoadedTimeline(FlashPlayerNodeRewardBubbleHerald::GetPowerAnimationId(_bird)) != nullptr;
    };
    constexpr int32_t kMainBirds[] = {1, 6, 8, 10, 12};
    for (const int32_t bird : kMainBirds)
        EXPECT_EQ(heraldLoaded(bird), bird == 1) << "bird " << bird << "'s power herald";
    // Loading again counts no second user: one unload takes them all, the running
    // local event's pack with them.
    constexpr int32_t kLocalEventPack = 299;
    EXPECT_FALSE(GameHelper::IsResourcePackLoaded(kLocalEventPack));
    LocalEventService::Find()->StartOrExtendEvent("Triple_Swap", 600, 0);
    GameHelper::LoadLevelPacks(kJungle, kClearTop, false, false);
    GameHelper::LoadLevelPacks(kJungle, kClearTop, false, false);
    EXPECT_TRUE(GameHelper::IsResourcePackLoaded(kLocalEventPack));
    GameHelper::UnloadLevelResourcePacks(false);
    LocalEventService::Find()->StopEvent("Triple_Swap");
    EXPECT_FALSE(GameHelper::IsResourcePackLoaded(kLocalEventPack));
    EXPECT_FALSE(GameHelper::IsResourcePackLoaded(GameHelper::eResourcePack_Level));
    EXPECT_FALSE(GameHelper::IsResourcePackLoaded(GameHelper::GetBackgroundResourcePack(kJungle)));
    EXPECT_FALSE(GameHelper::IsResourcePackLoaded(GameHelper::GetObjectiveResourcePack(kClearTop)));
    EXPECT_FALSE(GameHelper::IsResourcePackLoaded(kPigPack));
    for (const int32_t bird : kMainBirds)
        EXPECT_FALSE(heraldLoaded(bird)) << "bird " << bird << "'s power herald";
    EXPECT_TRUE(GameHelper::IsResourcePackLoaded(GameHelper::eResourcePack_GUI));
    // Each objective's bird, whose power the level's meter fires, has its herald.
    constexpr std::pair<int32_t, int32_t> kObjectiveBirds[] = {{0, 1}, {1, 10}, {2, 6}, {3, 6}, {4, 12}, {5, 8}};
    for (const auto& [objective, bird] : kObjectiveBirds) {
        GameHelper::LoadLevelPacks(kJungle, objective, false, false);
        EXPECT_TRUE(heraldLoaded(bird)) << "objective " << objective;
        GameHelper::UnloadLevelResourcePacks(false);
        EXPECT_FALSE(heraldLoaded(bird)) << "objective " << objective;
    }
}

namespace {

// The names of the analytics events written to the caches folder so far.
std::vector<std::string> SentAnalytics(const TempFolders& _folders)
{
    std::vector<std::string> names;
    std::istringstream lines(TempFolders::Get(_folders.Caches() / ClientSideAnalytics::kEventLogFile));
    for (std::string line; std::getline(lines, line);) {
        const size_t start = line.find("\"name\":\"") + 8;
        names.push_back(line.substr(start, line.find('"', start) - start));
    }
    return names;
}

// The installation ids the kit's analytics stamped on the queued events of that name.
std::vector<std::string> QueuedInstallationIds(const std::string& _name)
{
    std::vector<std::string> ids;
    auto* kit = Crosslane_Legacy::ServiceManager::GetInstance()->GetService<Crosslane_Legacy::AnalyticsService>();
    for (const Crosslane_Legacy::AnalyticsService::Event& event : kit->GetQueue()) {
        for (const auto& [key, values] : event.GetParams())
            if (event.GetName() == _name && key == "installation_id")
                ids.push_back(values.front());
    }
    return ids;
}

// "first_launch" went out under the store's distinct id, and the events after it under the
// installation id.
void ExpectFirstLaunchUnderTheDistinctId()
{
    LocalDataStore& store = LocalDataStore::GetInstance();
    EXPECT_EQ(QueuedInstallationIds("first_launch"), std::vector<std::string>{store.GetDistinctId()});
    ClientSideAnalytics::GetInstance().SendEvent("after_first_launch", {});
    EXPECT_EQ(QueuedInstallationIds("after_first_launch"), std::vector<std::string>{store.GetGeneratedUserId()});
    EXPECT_NE(store.GetDistinctId(), store.GetGeneratedUserId());
}

} // namespace

TEST_F(ApplicationTest, AnalyticsSessionsFollowTheLifecycleAndTheFirstLaunchRepeatsUntilConfirmed)
{
    TQNPlayer& player = *ProgressLogic::GetInstance().GetPlayer();
    // A first start: "first_launch" and a running session, nothing to account for yet.
    EXPECT_EQ(SentAnalytics(m_folders), std::vector<std::string>{"first_launch"});
    ExpectFirstLaunchUnderTheDistinctId();
    const std::string distinctId = LocalDataStore::GetInstance().GetDistinctId();
    EXPECT_NE(player.sessionStartTime, 0u);
    EXPECT_EQ(player.sessionEndTime, 0u);
    Engine::WillResignActiveChannel.Fire();
    EXPECT_NE(player.sessionEndTime, 0u);
    ClientSideAnalytics& analytics = ClientSideAnalytics::GetInstance();

    // Back after 10 s the session goes on; after 11 s the ended one is reported and counted.
    const int32_t sessions = player.GetSessionCount();
    ClientSideAnalytics::Parameters report;
    struct Capture : Crosslane_Legacy::SignalListener {
        ClientSideAnalytics::Parameters* out;
        void On(const std::string& _name, const ClientSideAnalytics::Parameters& _parameters)
        {
            if (_name == "session_account")
                *out = _parameters;
        }
    } capture;
    capture.out = &report;
    analytics.eventSent.Connect({&capture, &Capture::On});
    player.sessionStartTime = 5000;
    player.sessionEndTime = 8000;
    analytics.CheckSession(8010);
    EXPECT_TRUE(report.empty());
    EXPECT_EQ(player.GetSessionCount(), sessions);
    EXPECT_EQ(player.sessionEndTime, 8000u);
    std::filesystem::remove(m_folders.Documents() / "localplayer.enc");
    analytics.CheckSession(8011);
    ASSERT_GE(report.size(), 4u);
    const ClientSideAnalytics::Parameters tail(report.end() - 4, report.end() - 1);
    EXPECT_EQ(tail, (ClientSideAnalytics::Parameters{{"start_time", "5000"}, {"end_time", "8000"}, {"duration", "3000"}}));
    EXPECT_EQ(report.back().first, "connection_status");
    const std::vector<std::string> statuses = {"None", "Unknown", "2G", "3G", "4G", "WiFi"};
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), report.back().second), statuses.end()) << report.back().second;
    EXPECT_EQ(report.front(), (std::pair<std::string, std::string>{"session_id", std::to_string(sessions)}));
    EXPECT_EQ(player.GetSessionCount(), sessions + 1);
    EXPECT_EQ(player.sessionStartTime, 8011u);
    EXPECT_EQ(player.sessionEndTime, 0u);
    EXPECT_EQ(player.timeSincePreviousSession, 11u);
    EXPECT_TRUE(std::filesystem::exists(m_folders.Documents() / "localplayer.enc")) << "the new count is saved";
    // A zero start or end never makes a report.
    report.clear();
    player.sessionStartTime = 0;
    player.sessionEndTime = 8000;
    analytics.CheckSession(9000);
    EXPECT_TRUE(report.empty());
    analytics.eventSent.Disconnect({&capture, &Capture::On});

    // "daily_start" once per calendar day.
    constexpr uint32_t kDay = 20000 * 86400u;
    player.dailyStartupTimeStamp = kDay;
    const size_t sent = SentAnalytics(m_folders).size();
    analytics.CheckDailyStart(kDay + 86399);
    EXPECT_EQ(SentAnalytics(m_folders).size(), sent);
    analytics.CheckDailyStart(kDay + 86400 + 5);
    EXPECT_EQ(SentAnalytics(m_folders).back(), "daily_start");
    EXPECT_EQ(player.dailyStartupTimeStamp, kDay + 86400);

    // The next start sends "first_launch" again until its delivery was confirmed.
    for (const bool confirmed : {false, true}) {
        m_app.reset();
        LocalDataStore::GetInstance().SetDistinctIdTracked(confirmed);
        LocalDataStore::GetInstance().Save();
        ASSERT_TRUE(LocalDataStore::GetInstance().Load());
        std::filesystem::remove(m_folders.Caches() / ClientSideAnalytics::kEventLogFile);
        m_app.reset(new FGApplication());
        m_app->Initialise();
        const std::vector<std::string> names = SentAnalytics(m_folders);
        EXPECT_EQ(std::count(names.begin(), names.end(), "first_launch"), confirmed ? 0 : 1) << confirmed;
        if (!confirmed)
            ExpectFirstLaunchUnderTheDistinctId();
        EXPECT_EQ(LocalDataStore::GetInstance().GetDistinctId(), distinctId) << "kept for every attempt";
    }
}

TEST_F(ApplicationTest, EventRewardsReachedInLevelsAreHandedOutOnceWhenTheMapOpens)
{
    TQNPlayer& player = *ProgressLogic::GetInstance().GetPlayer();
    // A win streak whose first slot (10 gold) a won level reached.
    Fizzgrove::Testing::WinStreakRig streak(R"({"requirements": [1], "rewardTiers": [
        {"rewardID": "gold", "rewardAmount": 10, "weights": [1]}]})");
    streak.Record().AddWin();
    streak.Manager().CheckReachedRewards();
    // The guest-bird event's first slot (25 gold) reached by its tokens.
    LocalGuestBirdManager& guestBird = *LocalGuestBirdManager::Find();
    guestBird.SetRewardSlots({{2, {"gold", 25, 0}}});
    auto* birds = dynamic_cast<LocalGuestBirdEventSaveData*>(
        player.GetEventSaveDataService().FindEventSaveData("Local_Guest_Bird"));
    ASSERT_NE(birds, nullptr);
    birds->award_consumed = -1;
    birds->award_reached = 1;
    // The endless level's first daily tier reached today.
    auto* endless = m_app->GetComponent<InfiniteLevelManager>();
    ASSERT_NE(endless, nullptr);
    ASSERT_FALSE(endless->GetChosenTiers(InfiniteLevelUtils::eRecurrence_Daily).empty());
    const ICollectionRewardTier* daily
        = InfiniteLevelDataManager::GetInstance().GetRewardTierData().dailRandomRewards->GetItem(
            size_t(endless->GetChosenTiers(InfiniteLevelUtils::eRecurrence_Daily)[0]));
    ASSERT_NE(daily, nullptr);
    player.GetInfiniteLevelSaveData().award_Reached = 1;
    player.GetInfiniteLevelSaveData().award_consumed = -1;
    // The tiers drawn on another day, as a game left running past midnight holds them.
    const std::vector<int32_t> today = endless->GetChosenTiers(InfiniteLevelUtils::eRecurrence_Daily);
    for (int32_t day = 1; day <= 366 && endless->GetChosenTiers(InfiniteLevelUtils::eRecurrence_Daily) == today; ++day)
        endless->RefreshRewards(InfiniteLevelUtils::eRecurrence_Daily, day);
    ASSERT_NE(endless->GetChosenTiers(InfiniteLevelUtils::eRecurrence_Daily), today);
    const int32_t gold = player.GetGold();
    const int32_t granted = 35 + (daily->GetRewardId() == "gold" ? int32_t(daily->GetAmount()) : 0);

    PressPlay();
    ASSERT_TRUE(Frames([] { return SettledMap() != nullptr; }));
    EXPECT_EQ(endless->GetChosenTiers(InfiniteLevelUtils::eRecurrence_Daily), today)
        << "the map's opening draws the day's tiers again before it grants them";
    EXPECT_EQ(player.GetGold(), gold + granted);
    EXPECT_EQ(birds->award_consumed, 1);
    EXPECT_EQ(streak.Record().award_consumed, 1);
    EXPECT_EQ(player.GetInfiniteLevelSaveData().award_consumed, 0);

    // Kept on disk: the profile read again holds the gold and the records as granted.
    player.Load();
    EXPECT_EQ(player.GetGold(), gold + granted);
    EXPECT_EQ(player.GetInfiniteLevelSaveData().award_consumed, 0);
    auto* reloaded = dynamic_cast<LocalGuestBirdEventSaveData*>(
        player.GetEventSaveDataService().FindEventSaveData("Local_Guest_Bird"));
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(reloaded->award_consumed, 1);
    EXPECT_EQ(streak.Record().award_consumed, 1);
    // The next opening of the map finds nothing left to grant.
    player.ConsumeEventRewards();
    EXPECT_EQ(player.GetGold(), gold + granted);
    EXPECT_EQ(player.GetInfiniteLevelSaveData().award_consumed, 0);
}

TEST(ApplicationStart, SlowDevicesRunAtThirtyFramesASecond)
{
    ASSERT_TRUE(Fizzgrove::Testing::HasApplicationView()) << "no offscreen GL context";
    TempFolders folders;
    Fizzgrove::Testing::UseApplicationFolders(folders);
    // The largest frame delta shows in a step 200 ms after the previous one.
    static uint64_t s_tick = 1000;
    const auto largestDelta = [] {
        Engine::SetTickSource([] { return s_tick; });
        Engine::Tick();
        s_tick += 200;
        const float delta = Engine::Tick();
        Engine::SetTickSource(nullptr);
        return delta;
    };
    Engine::ResetFrameClock();
    const uint32_t period = Engine::GetTargetFramePeriod();
    constexpr float kDefaultLargestDelta = 100.0f;
    // Identifiers of the list match in any letter case; others, and none, change nothing.
    for (const auto& [model, lowEnd] : {std::pair{"iPAD2,5", true}, std::pair{"iPhone4,1", true},
                                        std::pair{"ipod5,1", true}, std::pair{"iPhone12,1", false},
                                        std::pair{"iPhone5,1", false}, std::pair{"", false}}) {
        setenv("KELVANE_DEVICE_MODEL", model, 1);
        Engine::ResetFrameClock();
        {
            FGApplication app;
            app.Initialise();
            EXPECT_EQ(Engine::GetTargetFramePeriod(), lowEnd ? 33u : period) << model;
            EXPECT_EQ(largestDelta(), lowEnd ? 50.0f : kDefaultLargestDelta) << model;
        }
        unsetenv("KELVANE_DEVICE_MODEL");
    }
    Engine::ResetFrameClock();
}

TEST(ApplicationValues, TheGameIsPortraitAndASystemViewIsOnTopOnlyWhileAnAlertShows)
{
    EXPECT_EQ(GetOrientationFlags(), 9);
    EXPECT_FALSE(IsSystemViewOnTop());
    // An alert left open with no answer, as the player would see it until a button is pressed.
    Platform::AlertView::SetScriptedAnswers("-");
    auto alert = std::make_shared<Platform::AlertView>("Title", "Message");
    alert->AddButton("OK");
    alert->Show();
    EXPECT_TRUE(IsSystemViewOnTop());
    alert->DismissWithButton(0);
    EXPECT_FALSE(IsSystemViewOnTop());
    // Later alerts of the process go to the game's popups again.
    Platform::AlertView::ClearScriptedAnswers();
}
