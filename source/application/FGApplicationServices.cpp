// The application's online side: the kit's services, the backend session and the
// cloud wrappers started around it, the connectivity handler.
#include "source/application/FGApplication.h"

#include "crosslane/Analytics/FacebookAnalyticsService.h"
#include "crosslane/ConnectivityServiceIOS.h"
#include "crosslane/Crash/HockeyAppService.h"
#include "crosslane/Hivelet/HiveletAdsServiceCpp.h"
#include "crosslane/Hivelet/HiveletAnalyticsServiceCpp.h"
#include "crosslane/Hivelet/HiveletAssetsServiceCpp.h"
#include "crosslane/Hivelet/HiveletLeaderBoardServiceCpp.h"
#include "crosslane/Hivelet/HiveletPaymentServiceCpp.h"
#include "crosslane/Hivelet/HiveletPlatformCpp.h"
#include "crosslane/Hivelet/HiveletPushNotificationsCpp.h"
#include "source/map/TQNNotifications.h"
#include "crosslane/Hivelet/HiveletStorageCpp.h"
#include "crosslane/Hivelet/HiveletTimeServiceCpp.h"
#include "crosslane/Hivelet/IdentityToSessionMigrationCpp.h"
#include "crosslane/Hivelet/MailboxCpp.h"
#include "crosslane/Hivelet/RemoteSettings/HiveletRemoteSettingsService.h"
#include "crosslane/Hivelet/ServiceConfig.h"
#include "crosslane/Hivelet/SessionServiceCpp.h"
#include "crosslane/HttpRequestService.h"
#include "crosslane/Platform/Cpp/Hivelet/AppConfiguration/AppConfigurationCpp.h"
#include "crosslane/ServiceManager.h"
#include "crosslane/Social/SocialService.h"
#include "crosslane/Support/ZendeskSupportServiceIOS.h"
#include "crosslane/UrlCacheService.h"
#include "crosslane/UrlImageCacheService.h"
#include "engine/Core/Log.h"
#include "engine/Core/Platform.h"
#include "engine/IO/FileUtils.h"
#include "engine/IO/PlatformFile.h"
#include "engine/Scenegraph/Window.h"
#include "platform/gameservice/GameService.h"
#include "platform/social/SocialSdk.h"
#include "platform/store/Store.h"
#include "source/game/base/GameHelper.h"
#include "source/gui/TextLabel.h"
#include "source/application/VersionCleanup.h"
#include "source/map/ProgressLogic.h"
#include "source/map/model/ArchiveManager.h"
#include "source/map/model/ContentEnvironment.h"
#include "source/map/model/DLCManager.h"
#include "source/map/model/GameDownloader.h"
#include "source/map/model/MapDLCManager.h"
#include "source/map/model/MapDLCRequestor.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/network/Analytics/ClientSideAnalytics.h"
#include "source/network/CrossPromo/CrossPromoTextureManager.h"
#include "source/application/Window.h"
#include "source/network/Leaderboards/UrlImageCacheManager.h"
#include "source/state/ConnectionManager.h"
#include "source/state/LocalDataStore.h"
#include "source/state/PlayerActivityLog.h"
#include "source/application/ServerTime.h"
#include "source/gui/TimerWidget.h"
#include "source/map/model/LevelReleaseManager.h"
#include "source/SpecialEvent/LevelEvent.h"
#include "zcs/ads/AdsUtils.h"
#include "zcs/ads/FlurrySdk.h"

#include <chrono>
#include <cstdlib>
#include <map>
#include <string>

namespace Kelvane::Fizzgrove {

namespace {

using namespace Crosslane_Legacy;
using namespace Crosslane_Legacy::Hivelet;

constexpr int kMaxRunningRequests = 20;
constexpr int kMaxRunningImageDownloads = 2;
constexpr const char* kFileCacheFolder = "tmpDownload/";
constexpr const char* kCrashOutboxFolder = "crash_outbox/";
constexpr const char* kPreviousActivityLog = "cache://CrashActivityLog.log.last";
constexpr const char* kRefreshTokenFile = "refTok.json";
// What the payment service names the game by to the backend's catalog.
constexpr const char* kBundleIdentifier = "com.kelvane.fizzgrove";
// How long our store stand-in takes to answer, as a store's server would.
constexpr std::chrono::milliseconds kStoreAnswerDelay(300);
// The products the game sells without a backend, in the backend's catalog format.
constexpr const char* kOfflineCatalog = "rom://product_catalog.json";
// The name our game service gives the device's player.
constexpr const char* kLocalPlayerAlias = "Player";

// The backend the game talks to and its client credentials are settings (no
// built-in secret); without an address the game runs offline.
std::string Setting(const char* _name, const char* _default)
{
    const char* value = std::getenv(_name);
    return value != nullptr ? value : _default;
}

ServiceConfig ReadServiceConfig()
{
    ServiceConfig config;
    config.serverUrl = Setting("KELVANE_SERVER_URL", "");
    config.clientId = Setting("KELVANE_CLIENT_ID", "fizzgrove");
    config.clientSecret = Setting("KELVANE_CLIENT_SECRET", "");
    config.clientVersion = GameHelper::GetAppVersionText();
    config.locale = Engine::Platform::GetPreferredLanguageCode().CStr();
    config.distributionChannel = "Apple";
    config.definition = "";
    config.build = "production";
    return config;
}

void LogSessionFailure(const char* _what, SessionService::ErrorCode _code)
{
    Engine::LogError((std::string("backend session: ") + _what + " failed with code " + std::to_string(_code)
                      + "; the game goes on offline")
                         .c_str());
}

// The kit keeps the device's value on a cloud conflict; the game counts how often.
void ReportCloudDataConflict()
{
    ClientSideAnalytics::GetInstance().CloudDataConflict();
}

template <typename T>
T* Find()
{
    return ServiceManager::GetInstance()->GetService<T>();
}

// Without a backend the game sells from the catalog it ships, through the store; what
// validates those purchases is the payment service's concern.
void StartOfflinePayment()
{
    auto* payment = Find<HiveletPaymentService>();
    char* text = nullptr;
    size_t length = 0;
    if (payment == nullptr || !Engine::FileUtils::ReadTextFile(kOfflineCatalog, text, length)) {
        Engine::LogError((std::string("offline shop: cannot read ") + kOfflineCatalog).c_str());
        return;
    }
    const std::string catalog(text, length);
    delete[] text;
    payment->SetInitialising(true);
    if (payment->InitialiseLocal(catalog, "") != PaymentCallResult::Started) {
        payment->SetInitialising(false);
        Engine::LogError("offline shop: the payment service did not start");
    }
}

} // namespace

void FGApplication::StartStore()
{
    Step("store");
    Kelvane::Store::Settings settings;
    settings.dataFolder = Engine::Platform::File::GetDocumentsPath().CStr();
    // The store signs its receipt with this key; the backend proves purchases with the same.
    settings.receiptKey = Setting("KELVANE_STORE_KEY", "");
    // A store answers after a round trip of its own; the player confirms each payment in its
    // dialog unless scripted runs have it approve them unasked.
    settings.approveDelay = kStoreAnswerDelay;
    settings.askToConfirm = Setting("KELVANE_STORE_APPROVE", "0") != std::string("1");
    m_store = std::make_unique<Kelvane::Store::Store>(settings);
    Kelvane::Store::Store::SetShared(m_store.get());
}

void FGApplication::StartGameService()
{
    if (GameService::Service::GetShared() != nullptr)
        return;
    GameService::Settings settings;
    settings.dataFolder = Engine::Platform::File::GetDocumentsPath().CStr();
    settings.signedIn = true;
    settings.alias = kLocalPlayerAlias;
    m_gameService = std::make_unique<GameService::Service>(settings);
    GameService::Service::SetShared(m_gameService.get());
}

void FGApplication::StartServices()
{
    Step("kit services");
    ServiceManager& registry = *ServiceManager::GetInstance();
    // Registration order is update order, and a look-up takes the first match. The crash
    // reporter goes first, so it is there before anything else can fail. Only builds given a
    // crash-report id have one; its server is a setting too.
    if (const std::string crashAppId = GetCrashReporterAppId(false, true); !crashAppId.empty())
        registry.AddService(
            new HockeyAppServiceIOS(crashAppId, {this, &FGApplication::ReadCrashLog}, Setting("KELVANE_CRASH_URL", ""),
                                    std::string(Engine::Platform::File::GetCachesPath().CStr()) + kCrashOutboxFolder));
    auto* http = new HttpRequestService(kMaxRunningRequests);
    registry.AddService(http);
    registry.AddService(new UrlImageCacheManager());
    auto* images = new UrlImageCacheService(http, "/");
    images->SetMaxRunning(kMaxRunningImageDownloads);
    registry.AddService(images);
    registry.AddService(new UrlCacheService(http, kFileCacheFolder));
    auto* connectivity = new ConnectivityServiceIOS();
    connectivity->SetMinimumStatus(eConnection3G);
    connectivity->onStatusChanged.Connect({this, &FGApplication::OnConnectivityChanged});
    registry.AddService(connectivity);
    auto* platform = new HiveletPlatformCpp();
    registry.AddService(platform);
    auto* storage = new HiveletStorageCpp();
    storage->SetConflictReporter(&ReportCloudDataConflict);
    registry.AddService(storage);
    // Registered offline too: the game's purchase handler finds it and reads it as not ready.
    registry.AddService(new HiveletPaymentServiceCpp(0, kBundleIdentifier, ""));
    registry.AddService(new HiveletTimeServiceCpp(true, true));
    // Every countdown of the game reads the backend's clock from now on.
    TimerWidget::s_serverTime = &ServerTimeSeconds;
    // Early, not after the social service: the profile and the purchases report gold spent
    // to it from their start.
    registry.AddService(new Analytics::FacebookAnalyticsServiceIos());
    registry.AddService(new HiveletAdsServiceCpp());
    registry.AddService(new MailboxCpp());
    registry.AddService(new HiveletAssetsServiceCpp());
    registry.AddService(new HiveletPushNotificationsCpp());
    registry.AddService(new AppConfigurationCpp());
    // Ads present their layers over the whole game, the HUD's overlays included, their texts in
    // the toolkit's labels.
    zcs::ads::AdsUtils::setRootLayerHook([this]() -> Engine::Node* {
        Engine::Window* window = GetWindow();
        return window != nullptr ? &window->GetPresentationLayer() : nullptr;
    });
    zcs::ads::AdsUtils::setLabelHooks({[](const std::string& _text, int32_t _size) -> Engine::Node* {
                                           auto* label = new TextLabel("adsLabel", _text.c_str(), _size, TextLabel::kCentre);
                                           label->SetColour(Engine::Colour::White());
                                           return label;
                                       },
                                       [](Engine::Node* _label, const std::string& _text) {
                                           static_cast<TextLabel*>(_label)->SetText(_text.c_str(), false);
                                       }});
    auto* settings = new HiveletRemoteSettingsServiceCpp();
    registry.AddService(settings);
    settings->onSettingsChanged.Connect({this, &FGApplication::OnRemoteSettingsChanged});
    registry.AddService(new HiveletLeaderBoardServiceCpp());
    // The installation id follows when the profile loads.
    auto* analytics = new HiveletAnalyticsServiceCpp("");
    analytics->SetSendInterval(0);
    analytics->SetAppVersion(GameHelper::GetAppVersionText());
    registry.AddService(analytics);
    // The analytics SDK's key is a credential: a setting, none built in; without one no SDK session.
    if (const std::string key = Setting("KELVANE_ANALYTICS_KEY", ""); !key.empty())
        StartAnalyticsSession(key);
    m_servicesStarted = true;
    // The release schedule follows these settings and the server clock from here on.
    LevelReleaseManager::Release();
    LevelReleaseManager::GetInstance();
    // The shipped (or last downloaded) settings are in use from the start.
    OnRemoteSettingsChanged();

    m_config = std::make_unique<ServiceConfig>(ReadServiceConfig());
    ConnectionManager::GetInstance().SetBackendConfigured(!m_config->serverUrl.empty());
    ConnectionManager::GetInstance().SetBackendAddress(m_config->serverUrl);
    if (m_config->serverUrl.empty()) {
        Step("offline: no backend address");
        Engine::LogInfo("KELVANE_SERVER_URL is not set: the online services stay off");
        // The store's reports reach the payment service through the cloud kit's host.
        platform->Initialise(*m_config, false, "Kelvane", "fizzgrove");
        StartOfflinePayment();
        return;
    }
    platform->Initialise(*m_config, true, "Kelvane", "fizzgrove");
    // The ads, analytics and help-desk services join here.
    StartSession(*m_config);
}

std::string FGApplication::ReadCrashLog()
{
    char* text = nullptr;
    size_t length = 0;
    if (!Engine::FileUtils::ReadFile(kPreviousActivityLog, text, length))
        return std::string();
    std::string log(text, length);
    delete[] text;
    return log;
}

void FGApplication::StartHelpDesk()
{
    // The help desk's ids are settings, none built in; without them there is no help desk.
    const std::string applicationId = Setting("KELVANE_HELPDESK_APP_ID", "");
    const std::string accountUrl = Setting("KELVANE_HELPDESK_URL", "");
    const std::string clientId = Setting("KELVANE_HELPDESK_CLIENT_ID", "");
    if (applicationId.empty() || accountUrl.empty() || clientId.empty())
        return;
    Step("help desk");
    auto* helpDesk = new ZendeskSupportServiceIOS(applicationId, accountUrl, clientId,
                                                  Engine::Platform::File::GetDocumentsPath().CStr(),
                                                  Find<RemoteSettingsService>(), LocalDataStore::GetInstance());
    ServiceManager::GetInstance()->AddService(helpDesk);
    helpDesk->CheckForReplies();
}

bool FGApplication::HasBackend() const
{
    return m_config && !m_config->serverUrl.empty();
}

void FGApplication::StartContentRoad()
{
    Step("content road");
    // The content road's analytics carry the game's common parameters.
    SetContentEventSender([](const std::string& _name, const ContentEventParameters& _parameters) {
        ClientSideAnalytics::GetInstance().SendEvent(_name, _parameters);
    });
    ServiceManager& registry = *ServiceManager::GetInstance();
    auto* downloader = new GameDownloader();
    registry.AddService(downloader);
    auto* archives = new ArchiveManager();
    registry.AddService(archives);
    auto* connectivity = Find<ConnectivityService>();
    auto* packs = new DLCManager(downloader, connectivity, archives, "dlc.dat", "cache://locale/EN/dlc/archives/", true);
    registry.AddService(packs);
    auto* mapPacks = new MapDLCManager(downloader, connectivity, archives, "cache://locale/EN/dlc/archives/map/");
    mapPacks->SetWorldMap([] { return ProgressLogic::GetInstance().GetWorldDataModel().GetMap(kMainMapId); });
    registry.AddService(mapPacks);
    // The map's tile streaming listens to the requestor's area downloads.
    auto* requestor = new MapDLCRequestor(mapPacks, archives, downloader);
    requestor->SetLevelReached([] {
        TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
        return player != nullptr ? player->GetWorldProgress().GetLevelReached(kMainMapId) : 1u;
    });
    registry.AddService(requestor);
    requestor->m_onAreaPackInstalled.Connect({this, &FGApplication::OnAreaPackInstalled});
    packs->Initialise();
    mapPacks->Initialise();
    // Each pack's archive is fetched under its kind and lands at its path.
    if (auto* assets = Find<HiveletAssetsService>()) {
        for (const DLCManager* manager : {static_cast<DLCManager*>(packs), static_cast<DLCManager*>(mapPacks)}) {
            for (const auto& [key, pack] : manager->GetPackTable())
                assets->RegisterAsset(pack->m_kind, pack->m_fileName, pack->m_path);
        }
    }
    downloader->Start(VersionCleanup::IsFirstStartOfNewVersion());
    archives->AttachManagers(packs, mapPacks);
    packs->VerifyArchives();
    mapPacks->VerifyArchives();
    // No sign-in or map screen resumes the road yet: it runs from the start.
    packs->Resume();
    mapPacks->Resume();
    packs->EnablePack("dlc_pigs_bundled", 1);
    DifficultyPools::RequestDifficultyPoolsPack();
    AddComponent(new CrossPromoTextureManager());
    downloader->m_onDownloadEnded.Connect({this, &FGApplication::OnContentDownloadEnded});
}

void FGApplication::OnContentDownloadEnded(bool _success, const DownloadInfo& _download)
{
    if (!_success)
        return;
    if (CrossPromoTextureManager* promo = CrossPromoTextureManager::Find())
        promo->OnDownloadFinished(_download.m_assetKey);
}

void FGApplication::OnAreaPackInstalled(AreaDLCAssetInfo& /*_pack*/)
{
    // Without a profile yet, its read decides with the packs installed by then.
    ProgressLogic& logic = ProgressLogic::GetInstance();
    if (logic.HasPlayer())
        logic.GetPlayer()->GetWorldProgress().OnAreaContentInstalled();
}

void FGApplication::StartSocialService()
{
    Step("social service");
    // The social SDK keeps its token with the player's documents.
    std::string documents = Engine::Platform::File::GetDocumentsPath().CStr();
    if (!documents.empty() && documents.back() == '/')
        documents.pop_back();
    Social::Settings sdk;
    sdk.dataFolder = documents;
    Social::Configure(sdk);
    // The social network's application id is a setting; without one the game has
    // no social features. The network registers its request and session
    // services first, then the social service joins after them.
    std::map<std::string, std::string> parameters;
    parameters["appId"] = ConnectionManager::GetSocialAppId();
    ServiceManager& registry = *ServiceManager::GetInstance();
    registry.AddService(new SocialService(0, parameters, Find<HttpRequestService>(), Find<RemoteSettingsService>()));
}

void FGApplication::StartSession(const ServiceConfig& _config)
{
    Step("session");
    // Answers may come after the application is gone: they find it afresh, and hold
    // their session weakly so it does not keep itself alive.
    auto install = [](const std::weak_ptr<SessionService>& _session) {
        FGApplication* app = GetInstance();
        if (std::shared_ptr<SessionService> session = _session.lock(); app != nullptr && session)
            app->SetSession(session);
    };
    auto session = std::make_shared<SessionServiceCpp>(_config);
    m_session = session;
    const std::weak_ptr<SessionService> weak = session;
    if (SessionServiceCpp::HasRestorableSession()) {
        session->Restore([install, weak] { install(weak); },
                         [](SessionService::ErrorCode _code) {
                             FGApplication* app = GetInstance();
                             // The stored player is gone: start over as a new one.
                             if (app != nullptr && _code == SessionService::Gone)
                                 app->RegisterNewPlayer();
                             else
                                 LogSessionFailure("restoring the stored session", _code);
                         });
        return;
    }
    if (IdentityToSessionMigrationCpp::HasMigratableIdentity()) {
        auto* migration = new IdentityToSessionMigrationCpp(_config);
        ServiceManager::GetInstance()->AddService(migration);
        migration->RestoreMigratableIdentity(
            [install](std::shared_ptr<SessionService> _session) { install(_session); },
            [](SessionService::ErrorCode _code) { LogSessionFailure("migrating the stored identity", _code); });
        return;
    }
    RegisterNewPlayer();
}

void FGApplication::RegisterNewPlayer()
{
    if (!m_config || m_config->serverUrl.empty())
        return;
    auto session = std::make_shared<SessionServiceCpp>(*m_config);
    m_session = session;
    const std::weak_ptr<SessionServiceCpp> weak = session;
    session->RegisterPlayer(
        [weak] {
            std::shared_ptr<SessionServiceCpp> registered = weak.lock();
            FGApplication* app = GetInstance();
            if (!registered || app == nullptr)
                return;
            if (!GameHelper::WriteEncryptedFile(kRefreshTokenFile, registered->GetRefreshToken()))
                Engine::LogError("refTok.json: the refresh token could not be written");
            app->SetSession(registered);
        },
        [](SessionService::ErrorCode _code) { LogSessionFailure("registering a new player", _code); });
}

void FGApplication::SetSession(const std::shared_ptr<SessionService>& _session)
{
    StopCloudWrappers();
    m_session = _session;
    ConnectionManager::GetInstance().SetSession(_session);
    ResetContentServices();
    if (auto* platform = Find<HiveletPlatform>())
        platform->SetSession(_session);
    StartCloudWrappers();
    LogActivity("Session: set");
    m_sessionChanged.Fire();
}

void FGApplication::ResetContentServices()
{
    // The general content manager's verification runs once; later calls return at once.
    if (auto* downloader = Find<GameDownloader>()) {
        downloader->ClearBusy();
        downloader->SetPaused(false);
    }
    if (auto* packs = Find<DLCManager>())
        packs->VerifyArchives();
}

void FGApplication::StartCloudWrappers()
{
    if (m_cloudWrappersStarted || !m_session)
        return;
    m_cloudWrappersStarted = true;
    // Storage and payment start here.
    if (auto* storage = Find<HiveletStorage>())
        storage->Initialise();
    if (auto* payment = Find<HiveletPaymentService>())
        payment->Start();
    if (auto* time = Find<HiveletTimeService>())
        time->Start();
    // The ads service, the mailbox and the assets start here.
    if (auto* ads = Find<HiveletAdsService>(); ads != nullptr && ads->Initialise()) {
        ads->StartSession();
        if (Window* window = Window::GetGameWindow())
            window->ConfigurePlacements();
    }
    if (auto* mailbox = Find<Mailbox>())
        mailbox->Initialise();
    if (auto* assets = Find<HiveletAssetsService>())
        assets->Initialise();
    if (m_notifications)
        m_notifications->RegisterPushToken();
    // The content road's downloads wait for the initialised assets service.
    if (auto* downloader = Find<GameDownloader>())
        downloader->SetAssetsServiceReady(Find<HiveletAssetsService>() != nullptr);
    auto* appConfig = Find<AppConfiguration>();
    if (appConfig != nullptr)
        appConfig->Create();
    if (auto* settings = Find<HiveletRemoteSettingsService>()) {
        settings->Initialise(appConfig);
        settings->Refresh();
    }
    if (auto* leaderboard = Find<HiveletLeaderBoardService>())
        leaderboard->Initialise();
    if (auto* analytics = Find<HiveletAnalyticsService>())
        analytics->AttachBackend();
}

void FGApplication::StopCloudWrappers()
{
    if (!m_cloudWrappersStarted)
        return;
    m_cloudWrappersStarted = false;
    // Push notifications, assets, mailbox, ads, payment and storage stop here.
    if (auto* push = Find<HiveletPushNotifications>())
        push->Destroy();
    if (auto* assets = Find<HiveletAssetsService>())
        assets->Destroy();
    if (auto* downloader = Find<GameDownloader>())
        downloader->SetAssetsServiceReady(false);
    if (auto* mailbox = Find<Mailbox>())
        mailbox->Destroy();
    if (auto* ads = Find<HiveletAdsService>())
        ads->Destroy();
    if (auto* payment = Find<HiveletPaymentService>())
        payment->Shutdown();
    if (auto* storage = Find<HiveletStorage>())
        storage->Destroy();
    if (auto* time = Find<HiveletTimeService>())
        time->Stop();
    if (auto* appConfig = Find<AppConfiguration>())
        appConfig->Destroy();
    if (auto* settings = Find<HiveletRemoteSettingsService>())
        settings->Destroy();
    if (auto* leaderboard = Find<HiveletLeaderBoardService>())
        leaderboard->Destroy();
    if (auto* analytics = Find<HiveletAnalyticsService>())
        analytics->DetachBackend();
}

void FGApplication::OnConnectivityChanged(ConnectionStatus _previous, ConnectionStatus _now)
{
    auto* settings = Find<HiveletRemoteSettingsService>();
    auto* connectivity = Find<ConnectivityService>();
    if (settings == nullptr || connectivity == nullptr || _previous == eConnectionUnknown || settings->HasSettings())
        return;
    // Back on a good enough link: fetch what could not be fetched before.
    if (!connectivity->IsStatusSufficient(_previous) && connectivity->IsStatusSufficient(_now) && m_cloudWrappersStarted)
        settings->Refresh();
}

void StartAnalyticsSession(const std::string& _key)
{
    zcs::ads::FlurrySdk::startSession(_key);
}

void FGApplication::ShutDownServices()
{
    if (!m_servicesStarted)
        return;
    // The backend provider listens to the ads service, which goes with the services.
    if (Window* window = Window::GetGameWindow())
        window->DestroyBackendProvider();
    TimerWidget::s_serverTime = nullptr;
    auto* platform = Find<HiveletPlatform>();
    // Paused already when the application resigned on its way out.
    if (platform != nullptr && !m_resigned)
        platform->SetActive(false);
    StopCloudWrappers();
    if (platform != nullptr && m_config && !m_config->serverUrl.empty())
        platform->Shutdown();
    m_session.reset();
    ConnectionManager::GetInstance().SetSession(nullptr);
    ConnectionManager::GetInstance().Shutdown();
    zcs::ads::AdsUtils::setRootLayerHook(nullptr);
    zcs::ads::AdsUtils::setLabelHooks({});
    LevelReleaseManager::Release();
    ServiceManager::DestroyInstance();
    m_servicesStarted = false;
}

} // namespace Kelvane::Fizzgrove
