#include "source/application/FGApplication.h"

#include "crosslane/Analytics/AnalyticsService.h"
#include "crosslane/Analytics/FacebookAnalyticsService.h"
#include "crosslane/App/AppLifecycleEvents.h"
#include "crosslane/Hivelet/HiveletAssetsService.h"
#include "crosslane/Hivelet/HiveletPlatform.h"
#include "crosslane/Hivelet/IdentityToSessionMigrationCpp.h"
#include "crosslane/Hivelet/ServiceConfig.h"
#include "crosslane/Hivelet/SessionService.h"
#include "crosslane/Hivelet/SessionServiceCpp.h"
#include "crosslane/ServiceManager.h"
#include "crosslane/Social/SocialService.h"
#include "engine/Application/DeviceServices.h"
#include "engine/Audio/CricketAppComponent.h"
#include "engine/Core/FrameClock.h"
#include "engine/Core/Log.h"
#include "engine/Core/Platform.h"
#include "engine/Core/Random.h"
#include "engine/Core/Time.h"
#include "engine/GameCenter/GameCenterComponent.h"
#include "engine/Graphics/FontRegistry.h"
#include "engine/IO/FileUtils.h"
#include "engine/Localization/Localization.h"
#include "engine/Particles/ParticleEffectSet.h"
#include "engine/Scenegraph/Window.h"
#include "engine/Spine/SpineScreen.h"
#include "platform/gameservice/GameService.h"
#include "platform/services/SystemActions.h"
#include "platform/store/Store.h"
#include "platform/ui/AlertView.h"
#include "source/DailyChallenges/DailyChallengesHudSection.h"
#include "source/DailyChallenges/DailyChallengesSettings.h"
#include "source/Incentivisation/IncentivisedRewardsEngine.h"
#include "source/Questbook/DailyBonusEngine.h"
#include "source/Questbook/Evaluator.h"
#include "source/Questbook/GameSettings.h"
#include "source/Questbook/IconMap.h"
#include "source/Questbook/LowEndDeviceList.h"
#include "source/Questbook/PropertyFactory.h"
#include "source/Questbook/Questbook.h"
#include "source/SamsungOffer/SamsungOffer.h"
#include "source/SpecialEvent/CollectionRewardTier.h"
#include "source/SpecialEvent/EventService.h"
#include "source/SpecialEvent/EventStates.h"
#include "source/SpecialEvent/HappyHourManager.h"
#include "source/SpecialEvent/LocalEventService.h"
#include "source/SpecialEvent/LocalGuestBirdManager.h"
#include "source/SpecialEvent/WinStreakManager.h"
#include "source/TQNUsers/GameServicesManager.h"
#include "source/TQNUsers/Powerups.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/application/DailyBonusCallbacks.h"
#include "source/application/GDPRManager.h"
#include "source/application/GameGlobals.h"
#include "source/application/HudOffersCallbacks.h"
#include "source/application/HudTabsCallbacks.h"
#include "source/application/MapPopupHost.h"
#include "source/application/SignInProfile.h"
#include "source/application/VersionCleanup.h"
#include "source/application/Window.h"
#include "source/audio/AudioManager.h"
#include "source/audio/AudioManagerComponent.h"
#include "source/game/BubbleLinkHelper.h"
#include "source/game/GameScreen.h"
#include "source/game/base/GameHelper.h"
#include "source/game/hud/HudLeaderBoardList.h"
#include "source/gui/GUIScreen.h"
#include "source/infinite_level/BrindleGate.h"
#include "source/infinite_level/InfiniteLevelManager.h"
#include "source/map/AnimatedDecorations.h"
#include "source/map/ProgressLogic.h"
#include "source/map/TQNNotifications.h"
#include "source/map/model/WorldDataModel.h"
#include "source/maphud/Hud.h"
#include "source/network/Adverts/AdManager.h"
#include "source/network/Analytics/ClientSideAnalytics.h"
#include "source/network/InAppPurchase/Bonus/PurchaseBonus.h"
#include "source/network/InAppPurchase/InAppPurchase.h"
#include "source/network/InAppPurchase/Shop/GoldPurchaser.h"
#include "source/network/InAppPurchase/Shop/InAppPurchaseHelper.h"
#include "source/network/Leaderboards/GameServiceViewScreen.h"
#include "source/network/Leaderboards/HiveletLeaderBoardManager.h"
#include "source/network/Leaderboards/LeaderboardScreenImage.h"
#include "source/network/Leaderboards/LevelBalanceManager.h"
#include "source/sales/SalesManager.h"
#include "source/sales/Settings.h"
#include "source/screens/Alert/AlertPopup.h"
#include "source/screens/CrossPromo/CrossPromoScreen.h"
#include "source/screens/FreeLives/FreeLivesHubScreen.h"
#include "source/screens/GuestBird/GuestBirdScreens.h"
#include "source/screens/HappyHour/HappyHourScreen.h"
#include "source/screens/LevelInfo/LevelInfoScreen.h"
#include "source/screens/Loading/LoadingGraphics.h"
#include "source/screens/Map/MapScreen.h"
#include "source/screens/MessagingScreen/MessagingScreen.h"
#include "source/screens/PurchaseScreen/PurchaseGoldScreen.h"
#include "source/screens/PurchaseScreen/PurchaseLivesScreen.h"
#include "source/screens/PurchaseScreen/SalePopups.h"
#include "source/screens/PurchaseScreen/SaleScreenBundle.h"
#include "source/screens/PurchaseScreen/SaleScreenPromotion.h"
#include "source/screens/SummaryScreen/SummaryWorld.h"
#include "source/state/AppToggles.h"
#include "source/state/ConnectionManager.h"
#include "source/state/FriendListManager.h"
#include "source/state/GiftingService.h"
#include "source/state/LocalDataStore.h"
#include "source/state/PlayerActivityLog.h"
#include "source/state/RemoteSettingAt.h"
#include "source/state/SignInFlow.h"
#include "source/tutorials/TutorialScreens.h"
#include "tarnel/modules/net/ApplicationNotifications.h"

#include <json/json.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>

namespace Kelvane::Fizzgrove {

namespace {

const char* const kPageNotOpenedTitle = "Page not opened";
const char* const kPageNotOpenedText = "No browser on this device can open it.";

// The remote settings may switch adverts on or off at any arrival.
void ReadAdvertsOff(Engine::Adverts::AdManager& _adverts)
{
    const Json::Value& off = RemoteSettingAt({"adSettings", "adsOff"});
    _adverts.SetAdvertsOff(off.isBool() && off.asBool());
}

// Devices of the low-end list run at 30 frames a second.
constexpr uint32_t kLowEndFrameRate = 30;
constexpr uint32_t kLowEndMaxFrameDeltaMs = 50;

// The rewards a rewarded video may grant, by name, and the level reached on the world
// map above which each is unlocked.
struct RewardedPowerup {
    const char* name;
    uint32_t id;
    uint32_t unlockedAbove;
};
constexpr RewardedPowerup kRewardedPowerups[] = {
    {"rainbowBubble", 7, 9}, {"fireball", 6, 19}, {"colourBoost", 5, 23}, {"birdBoost", 11, 1}, {"eagleEye", 8, 14}};
constexpr int32_t kWorldMap = 1;

// A new power-up cap applies to the counts as the profile loads them: the profile is
// read again, saved first so that nothing since its last save is lost.
void ReloadProfileUnderPowerupCap()
{
    ProgressLogic& progress = ProgressLogic::GetInstance();
    if (!progress.HasPlayer())
        return;
    TQNPlayer* player = progress.GetPlayer();
    if (!player->Save()) {
        Engine::LogError("the profile could not be saved: it is not read again under the new power-up cap");
        return;
    }
    player->Load();
}

bool CanBuildLayout()
{
    return GameHelper::IsResourcePackLoaded(GameHelper::eResourcePack_GUI);
}

// Without these the game cannot show a word or a screen: one clear message, then stop.
[[noreturn]] void StopForMissingFile(const std::string& _path)
{
    Engine::LogError(("missing required file " + _path + ": the game cannot start").c_str());
    std::fflush(nullptr);
    std::_Exit(1);
}

void RequirePack(int32_t _pack)
{
    if (!GameHelper::LoadResourcePack(_pack))
        StopForMissingFile(Engine::AssetManager::GetScaledPackName(GameHelper::GetResourcePackPath(_pack),
                                                                   Engine::AssetManager::GetAssetScale())
                               .CStr());
}

} // namespace

FGApplication::FGApplication(LevelRunOptions _levelRun, std::string _screen)
    : Application("Fizz Grove"), m_levelRun(std::move(_levelRun)), m_askedScreen(std::move(_screen))
{
    Engine::InitialiseRateApp();
    Engine::SeedRandom(uint32_t(Engine::GetTimeMs()));
    AudioManager::Reopen();
    FillAnimatedDecorationTable();
    auto* gameCenter = new Engine::GameCenter::GameCenterComponent();
    m_serviceViewPresenter = std::make_unique<GameServiceViewPresenter>();
    gameCenter->SetViewPresenter(m_serviceViewPresenter.get());
    AddComponent(gameCenter);
    GameServicesManager::GetInstance().Attach(gameCenter);
    LeaderboardScreenImage::CreateImageList();
}

FGApplication::~FGApplication()
{
    // The level goes first, while everything it uses still runs; so does a level left for the
    // map, whose game the cached level screen keeps (an endless run's reaches its manager).
    m_levelRun.Stop();
    if (auto* level = dynamic_cast<GameScreen*>(Hud::GetInstance().FindCachedScreen("GameScreen")))
        level->DiscardGame();
    // The local events' packs are not left in the asset manager for the next run.
    if (LocalEventService* local = LocalEventService::Find())
        local->UnloadAssets();
    ClearAnimatedDecorationTable();
    LoadingGraphics::DestroyInstance();
    // The HUD ends with the application, before the fonts its layout's labels hold.
    Hud::DestroyInstance();
    m_shutdown.Fire();
    DailyBonusCallbacks::Uninstall();
    HudOffersCallbacks::Uninstall();
    MapPopupHost::Uninstall();
    HudTabsCallbacks::Uninstall();
    ShutDownServices();
    Platform::SetOpenFailedObserver({});
    Platform::AlertView::SetPresenter({});
    AlertPopup::Clear();
    if (Kelvane::Store::Store::GetShared() == m_store.get())
        Kelvane::Store::Store::SetShared(nullptr);
    m_store.reset();
    if (m_gameService && GameService::Service::GetShared() == m_gameService.get())
        GameService::Service::SetShared(nullptr);
    RemoveEngineHooks();
    // The host is a member: the components, which outlive it, must not reach it.
    if (ISalesHost::Get() == &m_salesHost)
        ISalesHost::Set(nullptr);
    Engine::Adverts::AdManager::SetHost(nullptr);
    GameSettings::SetPriceDependentsRefresh(nullptr);
    LeaderboardScreenImage::DestroyImageList();
    HiveletLeaderBoardManager::DestroyInstance();
    // Its sounds hold the audio output: it closes once they and the music kit have gone.
    AudioManager::DestroyInstance();
    if (EventService* events = EventService::Find())
        events->SetSaveData(nullptr);
    GameServicesManager::GetInstance().Attach(nullptr);
    if (Questbook::IQuestGameState::Get() == &m_questGameState)
        Questbook::IQuestGameState::Set(nullptr);
    if (m_fontPack >= 0)
        GameHelper::UnloadResourcePack(m_fontPack);
    Engine::DestroyFontMap();
    Engine::Localization::DestroyInstance();
    LowEndDeviceList::Destroy();
    // No level is left to read the board's link table.
    BubbleLinkHelper::DeleteInstance();
}

FGApplication* FGApplication::GetInstance()
{
    return dynamic_cast<FGApplication*>(Engine::Application::s_current);
}

Engine::Window* FGApplication::CreateWindow()
{
    auto* window = new Window();
    // The map HUD is an overlay above every screen for the whole run.
    Hud& hud = Hud::GetInstance();
    hud.SetCallbacks(&m_hudCallbacks);
    hud.SetMailboxCallbacks(&m_hudMailboxCallbacks);
    m_hudMailboxCallbacks.Install();
    window->AttachHud(hud);
    return window;
}

Engine::Notifications::INotificationSettings* FGApplication::GetNotificationSettings()
{
    return &LocalDataStore::GetInstance();
}

void FGApplication::Step(const char* _name)
{
    LogActivity(Engine::String("Startup: ") + _name);
}

void FGApplication::Initialise()
{
    StartGameService();
    Application::Initialise();
    // The activity log first, so every later step leaves its line.
    AddComponent(new PlayerActivityLog());
    SetUpScreenValues();
    StartLanguage();
    LoadFonts();
    Step("version clean-up");
    VersionCleanup::Run(LocalDataStore::GetInstance(), GameHelper::GetAppVersionText());
    ResetContentServices();
    StartStore();
    StartServices();
    StartContentRoad();
    StartSocialService();
    StartConnectionManager();
    StartGifting();
    StartNotifications();
    StartHelpDesk();
    StartEventComponents();
    StartGameComponents();
    StartQuestbooks();
    StartRewardedVideoEngine();
    StartEventStates();
    LoadProfile();
    RunAnalyticsFirstLaunch();
    CheckLowEndDevice();
    InstallEngineHooks();
    ShowFirstScreen();
}

void FGApplication::SetUpScreenValues()
{
    Step("screen values");
    Engine::AssetManager::ChooseAssetScale(Engine::GetScreenWidth());
    Engine::AssetManager::SetContentScale();
    SetUpGameGlobals(Engine::GetScreenWidth(), Engine::GetScreenHeight());
}

void FGApplication::StartLanguage()
{
    Step("language");
    LocalDataStore& store = LocalDataStore::GetInstance();
    // The device's language wins over a saved choice.
    store.SetLanguage(Engine::Localization::ChooseLanguage());
    Engine::Localization::LoadLanguage(store.GetLanguage());
}

void FGApplication::LoadFonts()
{
    Step("fonts");
    const int32_t language = LocalDataStore::GetInstance().GetLanguage();
    for (const Engine::String& file : {Engine::String("fonts.json"), Engine::Localization::GetFontsFileName(language)}) {
        if (!Engine::FileUtils::FileExists((Engine::String("rom://") + file).CStr()))
            StopForMissingFile(file.CStr());
    }
    Engine::Localization::LoadLanguageFonts(language, true);
    m_fontPack = Engine::Localization::GetFontPackId();
    RequirePack(m_fontPack);
    // Every screen layout waits for the common pack.
    RequirePack(GameHelper::eResourcePack_GUI);
    AddComponent(new Engine::CricketAppComponent());
    // A seeded run draws from its seed from the start, so its replay meets the same day's quests.
    const std::optional<int32_t>& seed = m_levelRun.GetSeed();
    Engine::SeedRandom(seed.has_value() ? uint32_t(*seed) : uint32_t(Engine::Time::Now()));
}

void FGApplication::StartEventComponents()
{
    Step("event components");
    AddComponent(new HappyHourManager());
    // Transition (0, 0, 1, 1, 1), then the face's opening animation.
    HappyHourManager::s_showScreen = [](int32_t _face) {
        HappyHourScreen* screen = Hud::GetInstance().ShowPopup<HappyHourScreen>(0, false, true, true, true);
        if (screen == nullptr)
            return false;
        screen->Setup(_face);
        return true;
    };
    auto* guestBird = new LocalGuestBirdManager();
    AddComponent(guestBird);
    guestBird->Initialise();
    InstallGuestBirdScreens();
    auto* winStreak = new WinStreakManager();
    AddComponent(winStreak);
    winStreak->Initialise();
    auto* endless = new InfiniteLevelManager();
    AddComponent(endless);
    endless->Initialise();
    AddComponent(new LevelBalanceManager());
    // The endless level's day changes wait for the world map at rest, out of any sign-in.
    InfiniteLevelManager::s_rolloverAllowed = [] {
        const Engine::Window* window =
            Engine::Application::s_current != nullptr ? Engine::Application::s_current->GetWindow() : nullptr;
        const int32_t login = ConnectionManager::GetInstance().GetState();
        const Hud& hud = Hud::GetInstance();
        return window != nullptr && !window->IsTransitioning() && hud.CanShowScreen()
               && hud.GetCurrentScreenId() == Hud::kMapScreenId && login != 1 && login != 2;
    };
    AddComponent(new EventService());
    AddComponent(new LocalEventService());
}

void FGApplication::StartEventStates()
{
    Step("event states");
    EventService* events = EventService::Find();
    AddEventStates(*events);
    events->Initialise(&m_shutdown);
    if (LocalEventService* local = LocalEventService::Find()) {
        local->Initialise();
        local->LoadSettings();
    }
    // The events check the player's progress on each read while the player is in the game.
    SignInFlow::s_inGameChanged = [](bool _inGame) {
        if (EventService* service = EventService::Find())
            service->SetNotifyOnRead(_inGame);
        if (LocalEventService* local = LocalEventService::Find())
            local->SetInGame(_inGame);
    };
}

void FGApplication::StartGameComponents()
{
    Step("game components");
    auto* privacy = new GDPRManager();
    AddComponent(privacy);
    // The privacy flow follows every sign-in state.
    if (SignInFlow* flow = SignInFlow::Find())
        flow->onStateChanged.Connect({privacy, &GDPRManager::OnSignInStateChanged});
    AddComponent(new SamsungOffer());
    // The sound manager after the consents.
    AddComponent(new AudioManagerComponent());
    StartShop();
    StartAds();
}

void FGApplication::StartAds()
{
    // Interstitials and news feeds come from the hosted provider's placements (the backend's own
    // adverts, while its settings switch them on); rewarded adverts from the manager's local
    // provider. The remote settings may switch adverts off.
    auto* adverts = new Engine::Adverts::AdManager();
    ReadAdvertsOff(*adverts);
    Engine::Adverts::AdManager::SetHost(&m_advertsHost);
    AddComponent(adverts);
}

void FGApplication::StartConnectionManager()
{
    // Once the kit's services are registered: the sign-in flow the title screen drives.
    Step("connection manager and sign-in flow");
    using Crosslane_Legacy::Hivelet::IdentityToSessionMigration;
    using Crosslane_Legacy::Hivelet::IdentityToSessionMigrationCpp;
    Crosslane_Legacy::ServiceManager& registry = *Crosslane_Legacy::ServiceManager::GetInstance();
    // The social sign-in logs the backend in through the identity service.
    if (HasBackend() && registry.GetService<IdentityToSessionMigration>() == nullptr)
        registry.AddService(new IdentityToSessionMigrationCpp(*m_config));
    ConnectionManager& connection = ConnectionManager::GetInstance();
    ConnectionManager::SessionHost host;
    host.setSession = [](const ConnectionManager::SessionPtr& _session) {
        if (FGApplication* app = GetInstance())
            app->SetSession(_session);
    };
    host.createSession = []() -> ConnectionManager::SessionPtr {
        FGApplication* app = GetInstance();
        if (app == nullptr || !app->HasBackend())
            return nullptr;
        return std::make_shared<Crosslane_Legacy::Hivelet::SessionServiceCpp>(*app->m_config);
    };
    connection.SetSessionHost(std::move(host));
    connection.Initialise();
    FriendListManager::s_pictureSize = &GameHelper::GetProfilePictureSize;
    AddComponent(new FriendListManager());
    static SignInProfile s_profile;
    auto* flow = new SignInFlow();
    flow->SetProfile(&s_profile);
    AddComponent(flow);
}

void FGApplication::StartShop()
{
    // The purchase components and the sales manager, which the profile's sales
    // record connects to: before the profile. The catalogue finds the purchase
    // component, and the gold purchaser both, by class.
    Step("shop and sales manager");
    AddComponent(new InAppPurchase());
    // The sales follow each settings change before the catalogue, which applies them.
    ISalesHost::Set(&m_salesHost);
    m_salesHost.FollowServerTime();
    SaleItem::SetBonusReader(&PurchaseBonus::ReadSaleBonus);
    auto* sales = new SalesManager();
    AddComponent(sales);
    sales->Initialise();
    AddComponent(new InAppPurchaseHelper());
    AddComponent(new GoldPurchaser());
    // After each price update: the boost bundles, the current sales, then the catalogue that applies them.
    GameSettings::SetPriceDependentsRefresh([] {
        Settings::GetInstance().LoadBoostBundles(&GameSettings::GetBoostIdByName);
        if (SalesManager* manager = SalesManager::Find())
            manager->UpdateCurrentSales();
        if (Engine::Application::s_current != nullptr)
            if (auto* catalogue = Engine::Application::s_current->GetComponent<InAppPurchaseHelper>())
                catalogue->LoadFromSettings();
    });
    // The HUD's shop check asks the catalogue, which sits above it.
    Hud::s_isShopReady = [] {
        const Engine::Application* application = Engine::Application::s_current;
        const auto* catalogue = application != nullptr ? application->GetComponent<InAppPurchaseHelper>() : nullptr;
        return catalogue != nullptr && catalogue->IsShopReady();
    };
    Hud::s_onMapEntered = &ShowDueSalePopup;
}

void FGApplication::StartQuestbooks()
{
    Step("quest books");
    Questbook::IQuestGameState::Set(&m_questGameState);
    auto* properties = new Questbook::PropertyFactory();
    AddComponent(properties);
    properties->Register(Questbook::kNumberType, &Questbook::PropertyFactory::CreateNumber);
    properties->Register(Questbook::kBooleanType, &Questbook::PropertyFactory::CreateBoolean);
    auto* icons = new Questbook::IconMap();
    AddComponent(icons);
    icons->RegisterIcons();
    auto* evaluator = new Questbook::Evaluator();
    AddComponent(evaluator);
    evaluator->RegisterGameFunctions();
    // The main book before the daily ones, which derive from it: asking for a
    // Questbook finds the first.
    auto* assets = Crosslane_Legacy::ServiceManager::GetInstance()
                       ->GetService<Crosslane_Legacy::Hivelet::HiveletAssetsService>();
    Questbook::Questbook* books[] = {
        new Questbook::Questbook(assets, "questbook.enc", "questbookdlc.enc"),
        new Questbook::QuestbookDaily(assets, "questbook_daily.enc", "questbookdlc_daily.enc"),
        new Questbook::QuestbookDailyRewards(assets, "questbook_daily_rewards.enc", "questbookdlc_daily_rewards.enc"),
    };
    for (Questbook::Questbook* book : books)
        AddComponent(book);
    for (Questbook::Questbook* book : books)
        book->Load();
    // The downloadable main and daily books land in the caches under their own names.
    if (assets != nullptr) {
        for (const char* downloaded : {"questbookdlc.enc", "questbookdlc_daily.enc"})
            assets->RegisterAsset("questbook", downloaded, std::string("cache://") + downloaded);
        // The title screen's first downloads: the A/B settings file and the cross-promotion archive.
        assets->RegisterAsset("settings", "abtest.dat", "cache://abtest.dat");
        assets->RegisterAsset("cross_promo", "cross_promo.dz", "cache://locale/EN/dlc/archives/cross_promo.dz");
    }
    DailyBonusCallbacks::Install();
    HudOffersCallbacks::Install();
    MapPopupHost::Install();
    HudTabsCallbacks::Install();
    auto* dailyBonus = new DailyBonusEngine();
    AddComponent(dailyBonus);
    m_shutdown.AddListener(dailyBonus, &DailyBonusEngine::OnApplicationShutdown);
    // A sign-in that loads another profile moves that profile's cycle on to today.
    if (SignInFlow* flow = SignInFlow::Find())
        flow->onStateChanged.Connect({dailyBonus, &DailyBonusEngine::OnSignInStateChanged});
    auto* challenges = new DailyChallengesSettings();
    AddComponent(challenges);
    challenges->Initialise();
    Hud::GetInstance().SetDailyChallengesSectionMaker([](Engine::Node* _node) -> std::unique_ptr<HudSection> {
        return std::make_unique<DailyChallengesHudSection>(_node, HudSection::eAnchor_Left);
    });
    Hud::GetInstance().SetLeaderboardListMaker(&HudLeaderBoardList::Make);
}

void FGApplication::LoadProfile()
{
    Step("profile");
    auto* analytics = Crosslane_Legacy::ServiceManager::GetInstance()->GetService<Crosslane_Legacy::AnalyticsService>();
    if (analytics != nullptr)
        analytics->SetInstallationId("default");
    TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    // The areas' requirements come with the remote settings, once the profile they are checked against is loaded.
    ProgressLogic::GetInstance().ApplyRemoteMapSettingsAtStart();
    if (analytics != nullptr) {
        analytics->SetInstallationId(LocalDataStore::GetInstance().GetGeneratedUserId());
        analytics->SetUserSampleNumber(player->GetUserSampleNumber());
    }
    if (EventService* events = EventService::Find())
        events->SetSaveData(&player->GetEventSaveDataService());
    // The daily challenges open by the level reached.
    if (DailyChallengesSettings* challenges = DailyChallengesSettings::Find())
        challenges->UpdateState();
    // The lives' recharge interval follows later settings without a reload.
    player->ListenToRemoteSettings(true);
    // The targeted sales wait for the player's record: the running one is restored now.
    if (SalesManager* sales = SalesManager::Find())
        sales->ReloadSales();
    // A fresh profile starts its bonus cycle at once.
    if (DailyBonusEngine* dailyBonus = GetComponent<DailyBonusEngine>())
        dailyBonus->UpdateDay();
}

void FGApplication::RunAnalyticsFirstLaunch()
{
    // After the profile, whose session fields the session check reads and writes.
    Step("analytics first launch");
    LocalDataStore& store = LocalDataStore::GetInstance();
    ClientSideAnalytics& analytics = ClientSideAnalytics::GetInstance();
    analytics.ListenToKit();
    // Sent again at every start until its delivery is confirmed.
    const bool firstLaunch = store.IsNewStore() || !store.IsDistinctIdTracked();
    // The first launch goes out under the store's distinct id, the one its delivery confirms
    // (every attempt alike); the game's other events keep the installation id.
    auto* kit = Crosslane_Legacy::ServiceManager::GetInstance()->GetService<Crosslane_Legacy::AnalyticsService>();
    const std::string installationId = kit != nullptr ? kit->GetInstallationId() : std::string();
    if (firstLaunch && kit != nullptr)
        kit->SetInstallationId(store.GetDistinctId());
    analytics.CheckSession();
    if (firstLaunch)
        analytics.FirstLaunch();
    if (kit != nullptr)
        kit->SetInstallationId(installationId);
}

void FGApplication::CheckLowEndDevice()
{
    Step("low-end check");
    if (!LowEndDeviceList::GetInstance().Contains(Engine::Platform::GetDeviceModel()))
        return;
    Engine::SetTargetFrameRate(kLowEndFrameRate);
    Engine::SetMaxFrameDelta(kLowEndMaxFrameDeltaMs);
}

void FGApplication::StartRewardedVideoEngine()
{
    Step("rewarded-video engine");
    auto* engine = new IncentivisedRewardsEngine();
    AddComponent(engine);
    for (const RewardedPowerup& reward : kRewardedPowerups)
        engine->RegisterReward(reward.name, reward.id);
    engine->SetAvailabilityCallback({this, &FGApplication::IsRewardUnlocked});
    engine->SetPriorityIndexCallback({this, &FGApplication::GetRewardedVideosWatched});
    engine->SetPriorityAvailabilityCallback({this, &FGApplication::IsRewardUnlocked});
    engine->ReadSettings();
}

void FGApplication::IsRewardUnlocked(uint32_t _rewardId, bool& _available)
{
    const uint32_t reached = ProgressLogic::GetInstance().GetPlayer()->GetWorldProgress().GetLevelReached(kWorldMap);
    const auto* reward = std::find_if(std::begin(kRewardedPowerups), std::end(kRewardedPowerups),
                                      [_rewardId](const RewardedPowerup& _reward) { return _reward.id == _rewardId; });
    _available = reward != std::end(kRewardedPowerups) && reached > reward->unlockedAbove;
}

int32_t FGApplication::GetRewardedVideosWatched()
{
    return ProgressLogic::GetInstance().GetPlayer()->GetNumAdsWatched();
}

void FGApplication::ShowFirstScreen()
{
    Hud& hud = Hud::GetInstance();
    hud.SetGameSessionStarter([this] {
        StartGameSession();
        EnterGame();
    });
    hud.SetGameSessionEnder([this] { EndGameSession(); });
    // The platform's alerts (the store's confirmation among them) are the game's own popups.
    Platform::AlertView::SetPresenter(&AlertPopup::Present);
    // A page or file handed to the desktop that nothing could open is not passed over in silence.
    Platform::SetOpenFailedObserver([] {
        auto notice = std::make_shared<Platform::AlertView>(kPageNotOpenedTitle, kPageNotOpenedText);
        notice->AddButton("OK");
        notice->Show();
    });
    MapScreen::s_showLevelInfo = [this](int32_t _level) { ShowLevelInfo(_level); };
    LevelInfoScreen::s_applyLevelAds = &Window::ConfigureLevelAds;
    ISummaryWorld::Install(&SummaryWorld::GetInstance());
    // A level asked on the command line is played at once.
    if (m_levelRun.IsAsked()) {
        Step("first screen: level");
        m_levelRun.Start();
        return;
    }
    Step("first screen: sign-in");
    hud.ShowSignIn();
}

void FGApplication::StartGifting()
{
    Step("gifting");
    Crosslane_Legacy::ServiceManager::GetInstance()->AddService(new GiftingService());
}

void FGApplication::StartNotifications()
{
    Step("notifications");
    IUnlockGate::s_makeBrindleGate = []() -> std::unique_ptr<IUnlockGate> { return std::make_unique<BrindleGate>(); };
    m_notifications = std::make_unique<TQNNotifications>(*this);
    m_notifications->LoadDefinitions();
}

void FGApplication::StartGameSession()
{
    SignInFlow::SetInGame(true);
    Hud::GetInstance().Enable();
    if (!m_gameSession.Start())
        return;
    if (m_notifications)
        m_notifications->CancelReminders();
    if (auto* adverts = Engine::Adverts::AdManager::GetInstance())
        adverts->SetPaused(false);
    ClientSideAnalytics::GetInstance().CheckDailyStart();
}

void FGApplication::EndGameSession()
{
    if (!m_gameSession.End())
        return;
    if (auto* adverts = Engine::Adverts::AdManager::GetInstance())
        adverts->SetPaused(true);
}

void FGApplication::EnterGame()
{
    GameSettings::UpdatePricesFromRemoteSettings();
    Window::SetupGameWindowAds();
    const ReturnBonusSettings settings
        = ReturnBonusSettings::Read(RemoteSettingAt({"player_retention", "return_bonus"}));
    TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    if (player != nullptr && m_levelRun.GetScreen() == nullptr
        && m_gameSession.ShouldGrantReturnBonus(settings, int64_t(player->timeSincePreviousSession),
                                                player->GetSessionCount())) {
        RunReturnBonus(settings);
        return;
    }
    // The world map, where a tapped level opens its information; a level the privacy
    // flow interrupted comes back. A level already won, lost or left stays behind: its
    // screen has nothing left to play.
    auto* level = dynamic_cast<GameScreen*>(Hud::GetInstance().FindCachedScreen("GameScreen"));
    if (m_levelRun.GetScreen() != nullptr || (level != nullptr && level->IsLevelInPlay()))
        Hud::GetInstance().ShowScreen<GameScreen>();
    else
        Hud::GetInstance().ShowScreen<MapScreen>();
}

void FGApplication::RunReturnBonus(const ReturnBonusSettings& _settings)
{
    // The level's friends board wants the friends; they load while the level starts.
    auto* social = Crosslane_Legacy::ServiceManager::GetInstance()->GetService<Crosslane_Legacy::SocialService>();
    if (social != nullptr && social->GetState() == Crosslane_Legacy::SocialService::eLoggedIn)
        social->LoadFriends();
    TQNPlayer& player = *ProgressLogic::GetInstance().GetPlayer();
    const int32_t furthest = int32_t(player.GetWorldProgress().GetLevelReached(kWorldMap));
    std::vector<ClientSideAnalytics::LevelBonus> received;
    for (const TQNPlayer::LevelBonus& bonus : GameSession::GrantReturnBonus(player, furthest, _settings))
        received.push_back({bonus.level, bonus.bubbles, bonus.time});
    ClientSideAnalytics::GetInstance().LevelBubbleBonusesReceived(furthest, received);
    Engine::LogInfo(("return bonus: into level " + std::to_string(furthest) + " with "
                     + std::to_string(received.size()) + " level bonuses")
                        .c_str());
    MapDescriptionLevel* level = ProgressLogic::GetInstance().GetWorldDataModel().GetLevel(kMainMapId, furthest);
    if (level == nullptr) {
        Engine::LogError(("the map has no level " + std::to_string(furthest) + " for the return bonus").c_str());
        Hud::GetInstance().ShowScreen<MapScreen>();
        return;
    }
    HiveletLeaderBoardManager::GetInstance().GetCache().AddLevelBoard(level->GetName().CStr(), level);
    Hud::GetInstance().SetLeaderboardLevel(furthest);
    Window::ConfigureLevelAds(furthest);
    player.GetWorldProgress().SetCurrentLevel(kWorldMap, furthest);
    WorldDataModel& world = ProgressLogic::GetInstance().GetWorldDataModel();
    if (const MapDescription* map = world.GetMap(kMainMapId); map != nullptr && !map->AreDetailsLoaded())
        world.LoadAllLevelsDetails(kMainMapId);
    // Straight into the level: not as a guest bird's challenge.
    level->SetGuestBirdChallenge(false);
    RequirePack(GameHelper::eResourcePack_Level);
    if (Hud::GetInstance().StartLevel(level) == nullptr)
        Hud::GetInstance().ShowScreen<MapScreen>();
}

void FGApplication::ShowLevelInfo(int32_t _number)
{
    MapDescriptionLevel* level = ProgressLogic::GetInstance().GetWorldDataModel().GetLevel(kMainMapId, _number);
    if (level == nullptr) {
        Engine::LogError(("the map has no level " + std::to_string(_number) + " to show").c_str());
        return;
    }
    // Its win-streak badge draws from the level pack.
    RequirePack(GameHelper::eResourcePack_Level);
    if (auto* info = Hud::GetInstance().ShowPopup<LevelInfoScreen>(0, false, true, true, false)) {
        info->SetLevel(level);
        info->SetPlayMode(LevelInfoScreen::kPlainPlay);
        info->SetOrigin(true, false);
    }
}

void FGApplication::InstallEngineHooks()
{
    GUIScreen::s_canBuildLayout = &CanBuildLayout;
    Hud::InstallEngineHooks();
    InfiniteLevelUnlockTutorialScreen::s_loadResourcePack = [](int32_t _pack) { GameHelper::LoadResourcePack(_pack); };
}

void FGApplication::RemoveEngineHooks()
{
    MapScreen::s_showLevelInfo = nullptr;
    LevelInfoScreen::s_applyLevelAds = nullptr;
    ISummaryWorld::Install(nullptr);
    GUIScreen::s_canBuildLayout = nullptr;
    GUIScreen::s_canShowScreen = nullptr;
    Engine::SpineScreen::SetCloseTopScreen(nullptr);
    HappyHourManager::s_showScreen = nullptr;
    InfiniteLevelUnlockTutorialScreen::s_loadResourcePack = nullptr;
    IUnlockGate::s_makeBrindleGate = nullptr;
}

void FGApplication::Update(float _frameTime)
{
    // The particle sets' shared vertex buffer starts over every frame.
    Engine::ParticleEffectSet::ResetFramePositions();
    Application::Update(_frameTime);
    // Friends' pictures past the budget give their textures back.
    LeaderboardScreenImage::TrimImages();
    m_levelRun.Update();
    OpenAskedScreen();
    m_eventScreens.Update(_frameTime);
    if (m_servicesStarted) {
        WaitForStore();
        Crosslane_Legacy::ServiceManager::GetInstance()->UpdateAll(float(uint32_t(Engine::GetFrameDelta())));
    }
    ProgressLogic::GetInstance().SaveWalletChange();
}

void FGApplication::WaitForStore()
{
    if (m_storeReady)
        return;
    auto* purchases = GetComponent<InAppPurchase>();
    if (purchases == nullptr || !purchases->IsStoreReady())
        return;
    m_storeReady = true;
    Step("store ready");
}

void FGApplication::OpenAskedScreen()
{
    Hud& hud = Hud::GetInstance();
    Engine::Screen* front = hud.GetTopScreen();
    // The tab menu opens over the map, where the HUD's tab buttons open it, on its settings page.
    const bool tabMenu = m_askedScreen == "HudTabLayout";
    if (tabMenu && Engine::IsInstanceOf<MapScreen>(front)) {
        if (hud.CanShowScreen() && static_cast<MapScreen*>(front)->GetMapManager() != nullptr) {
            hud.ShowTabMenu("settings_button");
            m_askedScreen.clear();
        }
        return;
    }
    if (m_askedScreen.empty() || front == nullptr || front->GetClass()->GetName() != "SignInScreen"
        || !hud.CanShowScreen())
        return;
    // A sale popup shows the running sale, which comes with the backend's clock and settings.
    if (!HasSaleToShow(m_askedScreen.c_str()))
        return;
    // The HUD shows its sections for the asked screen as in a game session; the popups
    // of a level draw from its pack.
    hud.Enable();
    RequirePack(GameHelper::eResourcePack_Level);
    if (tabMenu) {
        hud.ShowScreenByClassName("MapScreen");
        return;
    }
    EventScreensHost::PrepareAskedScreen(m_askedScreen);
    EventScreensHost::OnAskedScreenShown(hud.ShowScreenByClassName(m_askedScreen.c_str()));
    m_askedScreen.clear();
}

void FGApplication::SaveState()
{
    LocalDataStore::GetInstance().Save();
    if (!ProgressLogic::GetInstance().HasPlayer())
        return;
    if (m_servicesStarted)
        ClientSideAnalytics::GetInstance().EndSession();
    ProgressLogic::GetInstance().SavePlayer();
}

void FGApplication::OnBecomeActive()
{
    m_resigned = false;
    Hud::GetInstance().SetNewsPending(true);
    if (m_servicesStarted && ProgressLogic::GetInstance().HasPlayer()) {
        ClientSideAnalytics::GetInstance().CheckSession();
        if (m_gameSession.IsStarted() && Window::GetGameWindow() != nullptr)
            ClientSideAnalytics::GetInstance().CheckDailyStart();
    }
    if (auto* platform = Crosslane_Legacy::ServiceManager::GetInstance()
                             ->GetService<Crosslane_Legacy::Hivelet::HiveletPlatform>())
        platform->SetActive(true);
    if (auto* appEvents = Crosslane_Legacy::ServiceManager::GetInstance()
                              ->GetService<Crosslane_Legacy::Analytics::FacebookAnalyticsService>())
        appEvents->ActivateApp();
    if (LocalEventService* local = LocalEventService::Find())
        local->OnBecomeActive();
    AppLifecycleEvents::GetInstance()->onBecameActive->Emit();
}

void FGApplication::OnResignActive()
{
    if (m_resigned)
        return;
    m_resigned = true;
    net::ApplicationNotifications::postWillResignActive();
    if (auto* platform = Crosslane_Legacy::ServiceManager::GetInstance()
                             ->GetService<Crosslane_Legacy::Hivelet::HiveletPlatform>())
        platform->SetActive(false);
    SaveState();
}

void FGApplication::OnWillTerminate()
{
    OnResignActive();
    ShutDownServices();
}

void FGApplication::OnRemoteSettingsChanged()
{
    for (const SettingsReader& reader : GetSettingsReaders()) {
        if (reader.read != nullptr)
            reader.read(*this);
    }
}

std::vector<std::string> FGApplication::GetSettingsReaderNames()
{
    std::vector<std::string> names;
    for (const SettingsReader& reader : GetSettingsReaders())
        names.push_back(reader.name);
    return names;
}

const std::vector<FGApplication::SettingsReader>& FGApplication::GetSettingsReaders()
{
    // Gifting reads its "gifting" settings each time it uses them and has no reader.
    static const std::vector<SettingsReader> s_readers = {
        {"InfiniteLevelManager::ReloadData",
         [](FGApplication& _application) {
             if (auto* endless = _application.GetComponent<InfiniteLevelManager>())
                 endless->ReloadData();
         }},
        {"toggles", [](FGApplication&) { ReadAppToggles(RemoteSettingAt({"toggles"})); }},
        {"Powerups::ReadMaximumAllowedPowerupSettings",
         [](FGApplication&) {
             if (Powerups::ReadMaximumAllowedPowerupSettings(RemoteSettingAt({})))
                 ReloadProfileUnderPowerupCap();
         }},
        {"PowerupItemRewardTier::ReadMaximumRewardedPowerups",
         [](FGApplication&) { PowerupItemRewardTier::ReadMaximumRewardedPowerups(RemoteSettingAt({})); }},
        {"local_events",
         [](FGApplication&) {
             if (LocalEventService* local = LocalEventService::Find())
                 local->UpdateSettings(RemoteSettingAt({"local_events"}));
         }},
        {"EventService::RefreshFromRemoteSettings",
         [](FGApplication&) {
             if (EventService* events = EventService::Find())
                 events->RefreshFromRemoteSettings();
         }},
        {"localGuestBirdEvents",
         [](FGApplication&) { LocalGuestBirdManager::ReadSettings(RemoteSettingAt({"localGuestBirdEvents"})); }},
        {"HappyHourSettings",
         [](FGApplication& _application) {
             if (auto* happyHour = _application.GetComponent<HappyHourManager>())
                 happyHour->ReadSettings(RemoteSettingAt({"HappyHourSettings"}));
         }},
        {"localWinStreakEvent", [](FGApplication&) { WinStreakManager::ReadSettings(RemoteSettingAt({"localWinStreakEvent"})); }},
        {"GDPR",
         [](FGApplication&) {
             if (GDPRManager* gdpr = GDPRManager::Find())
                 gdpr->ReadSettings(RemoteSettingAt({}));
         }},
        // The ad set-up brings the prices, the lives pack and the adverts-off switch up to date.
        {"SetupAds",
         [](FGApplication&) {
             GameSettings::UpdatePricesFromRemoteSettings();
             if (auto* adverts = Engine::Adverts::AdManager::GetInstance())
                 ReadAdvertsOff(*adverts);
             Window::SetupGameWindowAds();
         }},
    };
    return s_readers;
}

// The HUD makes the gold shop by its class name alone: naming it here links the class in.
Engine::Object* MakeGoldShop()
{
    return new PurchaseGoldScreen();
}
Engine::Object* MakeSaleBundle()
{
    return new SaleScreenBundle();
}
Engine::Object* MakeSalePromotion()
{
    return new SaleScreenPromotion();
}
Engine::Object* MakeMessagingScreen()
{
    return new MessagingScreen();
}
// The HUD's lives block, the summaries and the event hub make the lives shop by name.
Engine::Object* MakeLivesShop()
{
    return new PurchaseLivesScreen();
}
Engine::Object* MakeCrossPromoScreen()
{
    return new CrossPromoScreen();
}
// The map's popup choice opens the free-lives hub by name.
Engine::Object* MakeFreeLivesHub()
{
    return new FreeLivesHubScreen();
}

Engine::Application* CreateApplication()
{
    return new FGApplication();
}

} // namespace Kelvane::Fizzgrove
