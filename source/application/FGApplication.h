#pragma once
#include "engine/Application/Application.h"
#include "engine/Core/EventChannel.h"
#include "engine/Signals/SignalListener.h"
#include "source/application/HudCallbacks.h"
#include "source/application/LevelRun.h"
#include "source/application/QuestGameState.h"
#include "source/application/SalesHost.h"
#include "source/application/AdvertsHost.h"
#include "source/application/GameSession.h"
#include "source/game/base/GameAssetManager.h"
#include "source/application/EventScreensHost.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Kelvane::Crosslane_Legacy {
enum ConnectionStatus : int32_t;
namespace Hivelet {
class SessionService;
struct ServiceConfig;
} // namespace Hivelet
} // namespace Kelvane::Crosslane_Legacy

namespace Kelvane::Store {
class Store;
} // namespace Kelvane::Store

namespace Kelvane::GameService {
class Service;
} // namespace Kelvane::GameService

namespace Kelvane::Fizzgrove {

class GameServiceViewPresenter;
class MapDescriptionLevel;
class TQNNotifications;
class DownloadInfo;
class AreaDLCAssetInfo;

// The game's application object: starts the game's components and online
// services in the order they rely on, runs the frame (components and window, then
// the kit's services), carries the lifecycle to the audio, the cloud client and
// the saves, and holds the backend session. Start-up writes each step to the
// activity log as "Startup: <step>". Everything runs on the main thread.
//
// Start-up, in order (FGApplication.cpp): the activity log, the screen values,
// the language, the fonts, the version clean-up, the store, the kit and cloud
// services (FGApplicationServices.cpp), the content road, the social service, the
// connection manager, gifting, notifications and the help desk, the event
// components, the game components, the quest books, the rewarded-video engine,
// the profile, the analytics first-launch rule, the low-end check and the first
// screen. Once the services run, each frame asks the purchase component whether
// the store is ready until it is ("Startup: store ready").
// Holds the game's asset manager in a base made before the engine's application and
// destroyed after it, so the window and components go before the assets they use.
struct FGApplicationAssets {
    GameAssetManager m_gameAssetManager;
};

class FGApplication : private FGApplicationAssets,
                      public Engine::Application,
                      public Crosslane_Legacy::SignalListener {
public:
    // _levelRun: the level the game opens on and what the command line asks of it.
    // _screen: a screen class opened over the title screen once it is in place.
    explicit FGApplication(LevelRunOptions _levelRun = {}, std::string _screen = {});
    ~FGApplication() override;

    Engine::Window* CreateWindow() override;
    void Initialise() override;
    void Update(float _frameTime) override;
    void OnBecomeActive() override;
    void OnResignActive() override;
    void OnWillTerminate() override;
    Engine::AssetManager& GetAssetManager() override { return m_gameAssetManager; }
    Engine::Notifications::INotificationSettings* GetNotificationSettings() override;

    // The running game application, or null.
    static FGApplication* GetInstance();

    // The current backend session; empty before the first.
    const std::shared_ptr<Crosslane_Legacy::Hivelet::SessionService>& GetSession() const { return m_session; }
    // Stores the session: the cloud wrappers stop, the content services reset, the
    // platform takes the session, the wrappers start again and the session-changed
    // channel fires.
    void SetSession(const std::shared_ptr<Crosslane_Legacy::Hivelet::SessionService>& _session);
    // Registers a new backend player on the current session; on success its refresh
    // token goes to "refTok.json" (scrambled) and the session is set.
    void RegisterNewPlayer();
    Engine::EventChannel& GetSessionChangedChannel() { return m_sessionChanged; }
    // Fired when the application object is destroyed.
    Engine::EventChannel& GetShutdownChannel() { return m_shutdown; }

    // Runs the settings readers in their order over the settings in use.
    void OnRemoteSettingsChanged();
    // The readers' names in the order they run; a reader whose feature is not built
    // yet keeps its place.
    static std::vector<std::string> GetSettingsReaderNames();

    // A backend address is set: the online services run.
    bool HasBackend() const;
    // The kit's services are registered and update every frame.
    bool AreServicesStarted() const { return m_servicesStarted; }
    // The purchase component's store answered ready once the services ran.
    bool IsStoreReady() const { return m_storeReady; }
    // The level the game opens on.
    LevelRun& GetLevelRun() { return m_levelRun; }

private:
    struct SettingsReader {
        const char* name;
        void (*read)(FGApplication& _app);
    };
    static const std::vector<SettingsReader>& GetSettingsReaders();

    void Step(const char* _name);
    void SetUpScreenValues();
    void StartLanguage();
    void LoadFonts();
    void InstallEngineHooks();
    void RemoveEngineHooks();

    // FGApplicationServices.cpp
    // The process's store, before the cloud client offers its payment provider.
    void StartStore();
    // Ours stands in for the platform's game service, signed in as the local player,
    // unless the host set one; before the game-services component looks for it.
    void StartGameService();
    void StartServices();
    void StartSession(const Crosslane_Legacy::Hivelet::ServiceConfig& _config);
    void StartCloudWrappers();
    void StopCloudWrappers();
    void ResetContentServices();
    void OnConnectivityChanged(Crosslane_Legacy::ConnectionStatus _previous, Crosslane_Legacy::ConnectionStatus _now);
    // The crash reporter's log: the previous run's activity log, or nothing.
    std::string ReadCrashLog();
    void ShutDownServices();

    // Places of services a later feature brings; the two that others must follow log
    // their step already.
    void StartContentRoad();
    // A finished download of the cross-promotion sheet makes it loadable.
    void OnContentDownloadEnded(bool _success, const DownloadInfo& _download);
    // A level that waited for the area's pack opens as the pack lands, not at the next start.
    void OnAreaPackInstalled(AreaDLCAssetInfo& _pack);
    void StartSocialService();
    void StartConnectionManager();
    // The gifting signals' service in the kit's registry.
    void StartGifting();
    // The reminders, read once, scheduled each time the game leaves the foreground.
    void StartNotifications();
    // The help desk, when its three ids are set.
    void StartHelpDesk();
    void StartAds();
    void StartShop();

    void StartEventComponents();
    // The event states, then the event service's first read.
    void StartEventStates();
    void StartGameComponents();
    void StartQuestbooks();
    // The rewarded-video engine (its names, availability and index callbacks, its
    // settings), after the quest books and before the profile.
    void StartRewardedVideoEngine();
    // The engine's callbacks: a reward is unlocked by the level reached on the world
    // map; the schedule follows the count of videos the player watched.
    void IsRewardUnlocked(uint32_t _rewardId, bool& _available);
    int32_t GetRewardedVideosWatched();
    void RunAnalyticsFirstLaunch();
    void LoadProfile();
    void CheckLowEndDevice();
    void ShowFirstScreen();
    // Past the title screen's Play, once until the session ends: the daily start
    // event, adverts requested again.
    void StartGameSession();
    // Back to the title screen: adverts paused until the next session.
    void EndGameSession();
    // Into the game from the title screen: the adverts set up again, then the return
    // bonus's level when due, else the map (or the level that was interrupted).
    void EnterGame();
    // Takes the player into the furthest level of the first map with the bonuses.
    void RunReturnBonus(const ReturnBonusSettings& _settings);
    // The level information popup of level 1 (the world map does not exist yet).
    // The level information of the main map's level, whose Play starts it.
    void ShowLevelInfo(int32_t _number);
    // The screen asked on the command line, over the title screen once it is in front.
    void OpenAskedScreen();

    void SaveState();
    // Once the services run: asks the purchase component each frame whether the store is
    // ready, until it is, and logs the step then.
    void WaitForStore();

    // Outlives every payment service: it goes after the services at teardown.
    std::unique_ptr<Kelvane::Store::Store> m_store;
    std::unique_ptr<GameService::Service> m_gameService;
    // Draws the game service's views as the game's popups.
    std::unique_ptr<GameServiceViewPresenter> m_serviceViewPresenter;
    std::shared_ptr<Crosslane_Legacy::Hivelet::SessionService> m_session;
    std::unique_ptr<Crosslane_Legacy::Hivelet::ServiceConfig> m_config;
    LevelRun m_levelRun;
    // Level 1 of our content while the world data model has none.
    HudCallbacks m_hudCallbacks;
    HudMailboxCallbacks m_hudMailboxCallbacks;
    QuestGameState m_questGameState;
    SalesHost m_salesHost;
    AdvertsHost m_advertsHost;
    EventScreensHost m_eventScreens;
    std::string m_askedScreen;
    Engine::EventChannel m_sessionChanged;
    Engine::EventChannel m_shutdown;
    int32_t m_fontPack = -1;
    bool m_servicesStarted = false;
    bool m_cloudWrappersStarted = false;
    bool m_resigned = false;
    GameSession m_gameSession;
    std::unique_ptr<TQNNotifications> m_notifications;
    bool m_storeReady = false;
};

// The factory the app delegate calls once at launch: the game on level 1.
Engine::Application* CreateApplication();

// Starts the analytics SDK's session with _key through the cloud client. The
// service start-up calls it with the "KELVANE_ANALYTICS_KEY" setting when one is set.
void StartAnalyticsSession(const std::string& _key);

} // namespace Kelvane::Fizzgrove
