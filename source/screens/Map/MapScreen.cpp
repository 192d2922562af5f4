/*
 * Runs the world map screen from its transition in to its transition out. The transition in raises
 * a loading overlay, and Update then calls StepStartup frame by frame until services are started,
 * the map manager is built and the overlay has gone. After that Update runs the pending action
 * once and drives the controller and camera. The pending action is the shared state: the
 * constructor, CheckProgress and other screens write it, RunPendingAction clears it. The
 * transition out deletes the manager, so code that reaches for it outside the running map must
 * allow for null.
 */
#include "source/screens/Map/MapScreen.h"

#include "crosslane/App/AppLifecycleEvents.h"
#include "crosslane/ConnectivityService.h"
#include "crosslane/ServiceManager.h"
#include "engine/Application/Application.h"
#include "engine/Core/FrameClock.h"
#include "engine/Core/Time.h"
#include "engine/Core/Log.h"
#include "engine/Core/Platform.h"
#include "engine/Scenegraph/Window.h"
#include "source/DailyChallenges/DailyChallengesSettings.h"
#include "source/Questbook/ChapterData.h"
#include "source/SpecialEvent/EventService.h"
#include "source/SpecialEvent/LocalEventService.h"
#include "source/SpecialEvent/LocalGuestBirdManager.h"
#include "source/TQNUsers/GameServicesManager.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/audio/AudioManager.h"
#include "source/game/TileManager.h"
#include "source/game/base/GameHelper.h"
#include "source/network/CrossPromo/CrossPromoTextureManager.h"
#include "source/gui/Button.h"
#include "source/gui/Image.h"
#include "source/gui/GUIScreen.h"
#include "source/gui/Scene.h"
#include "source/gui/ScreenIds.h"
#include "source/gui/TouchInputManager.h"
#include "source/infinite_level/InfiniteLevelDataManager.h"
#include "source/infinite_level/InfiniteLevelManager.h"
#include "source/map/ProgressLogic.h"
#include "source/map/model/DLCManager.h"
#include "source/map/model/GameDownloader.h"
#include "source/map/model/MapDLCManager.h"
#include "source/map/model/WorldDataModel.h"
#include "source/map/model/WorldProgress.h"
#include "source/maphud/Hud.h"
#include "source/sales/SalesManager.h"
#include "source/network/Leaderboards/HiveletLeaderBoardManager.h"
#include "source/screens/Loading/LoadingGraphics.h"
#include "source/screens/Map/FriendMarkers.h"
#include "source/state/FriendListManager.h"
#include "source/state/AppToggles.h"
#include "source/tutorials/Tutorials.h"

#include <algorithm>
#include <string>
#include <utility>

namespace Kelvane::Fizzgrove {

KELVANE_REGISTER_CLASS(MapScreen);

// Empty until the application assigns it. OnLevelSelected tests it first, because calling an empty
// std::function throws.
std::function<void(int32_t)> MapScreen::s_showLevelInfo;

namespace {

// The map id used here for locations, friends' places and the frontier. GainFocus differs: it asks
// for the level reached on the player's current map.
constexpr int32_t kMainMap = 1;

// Null without a player. The pointer leads into the player object, so callers fetch it afresh
// instead of keeping it in a member.
WorldProgress* ProfileWorld()
{
    TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    return player != nullptr ? &player->GetWorldProgress() : nullptr;
}

bool BrindleTimeReached()
{
    TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    return player != nullptr && InfiniteLevelManager::IsBrindleTimeReached(player->GetInfiniteLevelSaveData());
}

} // namespace

// Builds one showing of the map. The order counts: the markers need the controller's view for
// their layer, and the first OnFriendsProgress call needs the markers.
MapManager::MapManager(Engine::Node* _host, MapScreen* _screen, int32_t _startMode)
    : m_host(_host), m_screen(_screen)
{
    m_camera = std::make_unique<MapCamera>(
        Engine::Vec2(float(Engine::GetScreenWidth()), float(Engine::GetScreenHeight())));
    m_camera->Reset();
    m_touchInput = Engine::SharedPtr<TouchInputManager>(new TouchInputManager());
    ProgressLogic& logic = ProgressLogic::GetInstance();
    m_controller = std::make_unique<MapViewController>(this, m_touchInput.Get(), m_host, logic.GetStreamModel(),
                                                       WorldRenderSources::FromGame(logic.GetStreamModel()),
                                                       _startMode, Hud::GetInstance().GetBottomBarCover());
    // Last child: the window offers a touch to the nodes drawn last first, and the map's
    // touches go to its handler before any node of the view.
    m_host->AddChild(m_touchInput.Get());
    m_friendMarkers = std::make_unique<FriendMarkers>(m_controller->GetView().GetLayerBelowAvatar());
    HiveletLeaderBoardManager& leaderboards = HiveletLeaderBoardManager::GetInstance();
    leaderboards.RequestCurrentLevels();
    leaderboards.FriendsProgressSignal.Connect({this, &MapManager::OnFriendsProgress});
    // Places the markers at once from the progress already held; the signal connected above moves
    // them when newer figures arrive.
    OnFriendsProgress();
    AudioManager& audio = AudioManager::GetInstance();
    audio.SetAmbience(kMapAmbience);
    audio.StartAmbience();
}

// Takes the showing apart in dependency order. The controller was given raw pointers to the touch
// handler and the host, so it goes before the handler leaves the host.
MapManager::~MapManager()
{
    // The next screen may have chosen its own ambience already.
    if (AudioManager& audio = AudioManager::GetInstance(); audio.GetAmbience() == kMapAmbience)
        audio.ClearAmbience();
    // Unlike the constructor, this must cope with a leaderboard manager that no longer exists,
    // hence the null test.
    if (HiveletLeaderBoardManager* leaderboards = HiveletLeaderBoardManager::GetExistingInstance())
        leaderboards->FriendsProgressSignal.Disconnect({this, &MapManager::OnFriendsProgress});
    // The markers hang on the view's layer: they go first.
    m_friendMarkers.reset();
    m_controller.reset();
    m_host->RemoveChild(m_touchInput.Get());
    m_camera.reset();
}

// Levels below 2 skip the unlock test, so level 1 can be chosen on a fresh profile. The current
// location changes even when another screen is in front; just the information popup is held back
// then.
void MapManager::OnLevelSelected(int32_t _level)
{
    ProgressLogic& logic = ProgressLogic::GetInstance();
    if (!logic.HasPlayer() || (_level >= 2 && !logic.IsLevelUnlocked(kMainMap, uint32_t(_level))))
        return;
    logic.SetCurrentLocation(kMainMap, _level);
    if (Hud::GetInstance().GetTopScreen() == m_screen && MapScreen::s_showLevelInfo)
        MapScreen::s_showLevelInfo(_level);
}

// Runs on the leaderboard signal and once from the constructor. Without a player the markers are
// placed around level 0.
void MapManager::OnFriendsProgress()
{
    const WorldProgress* world = ProfileWorld();
    PlaceFriendMarkers(kMainMap, world != nullptr ? world->GetLevelReached(kMainMap) : 0);
}

void MapManager::PlaceFriendMarkers(int32_t _mapId, uint32_t _reached)
{
    const Engine::Application* application = Engine::Application::s_current;
    const FriendListManager* friends = application != nullptr ? application->GetComponent<FriendListManager>() : nullptr;
    if (friends == nullptr) {
        m_friendMarkers->HideAll();
        return;
    }
    // The callback gives the marker code a picture address for an account. An account not in the
    // friend list yields no value, which differs from a friend whose address is an empty string.
    m_friendMarkers->Place(HiveletLeaderBoardManager::GetInstance().GetFriendsProgress(_mapId), _reached,
                           ProgressLogic::GetInstance().GetStreamModel(),
                           [friends](const std::string& _accountId) -> std::optional<std::string> {
                               const Friend* person = friends->GetFriendByZumelId(_accountId);
                               return person != nullptr ? std::optional<std::string>(person->picture.url)
                                                        : std::nullopt;
                           });
}

void MapManager::Update(float _dt)
{
    m_controller->Update(_dt);
    m_camera->Update(_dt);
}

// The pending action starts as eAction_Initial. A gate result stored in the progress replaces it:
// 4 queues the update popup, 3 the gate popup, and 2 the unlocked area, provided the player stands
// at the frontier.
MapScreen::MapScreen()
    : Screen(float(Engine::GetScreenWidth()), float(Engine::GetScreenHeight()), 1.0f, 0.0f, 0.0f, false)
{
    SetKind(uint32_t(ScreenId::kMap));
    m_mapHost = Engine::SharedPtr<Engine::Node>(new Engine::Node());
    AddChild(m_mapHost.Get());
    if (WorldProgress* world = ProfileWorld()) {
        switch (world->GetLastGateResult()) {
        case 4: m_pendingAction = eAction_UpdatePopup; break;
        case 3: m_pendingAction = eAction_GatePopup; break;
        case 2: QueueAreaUnlockedIfAtFrontier(world->GetPosition().areaId); break;
        default: break;
        }
        // The stored result is used up here, so it is not acted on a second time.
        world->SetLastGateResult(0);
    }
}

// A screen deleted after its transition out may still hold the event refresh block, and one
// deleted while shown is still connected to signals. Both are undone here, and both calls do
// nothing when there is nothing to undo.
MapScreen::~MapScreen()
{
    UnblockEventRefresh();
    StopListeningForSpace();
    m_mapManager.reset();
}

void MapScreen::OnTransitionInStarted()
{
    Screen::OnTransitionInStarted();
    // News is due over a popup only for a game that became active while the map was up.
    Hud::GetInstance().SetNewsPending(false);
    m_crossPromoTried = false;
    // The event managers catch up with the day first (a new day draws new endless tiers),
    // then the rewards reached in a level are granted.
    if (TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer()) {
        player->RefreshEventManagers();
        player->ConsumeEventRewards();
    }
    // Runs once a showing: m_active stays set until OnTransitionOutDone, so a repeated transition
    // in does not raise the overlay again.
    if (!m_active) {
        // The HUD's bar shows its buttons with the map, and their faces draw from its pack.
        if (!GameHelper::IsResourcePackLoaded(GameHelper::eResourcePack_Map))
            GameHelper::LoadResourcePack(GameHelper::eResourcePack_Map);
        // The win-streak counter belongs to the level's HUD, not the map's.
        Scene* hud = Hud::GetInstance().GetLayout();
        if (Widget* counter = hud != nullptr ? hud->FindWidget("game_winstreak_counter_comp") : nullptr)
            counter->SetVisible(false);
        SignInToGameServices();
        LoadingGraphics& overlay = LoadingGraphics::GetInstance();
        if (!overlay.IsShown())
            overlay.Show();
        // From here Update stays in StepStartup until that method clears the flag.
        m_overlayHeld = true;
        m_active = true;
    }
    if (const std::shared_ptr<Questbook::ChapterData> chapters = Questbook::ChapterData::GetInstance())
        chapters->RefreshCompletedCount();
}

// Called once for each new showing, so a player who stays signed out is asked again the next time
// the map opens while online.
void MapScreen::SignInToGameServices()
{
    GameServicesManager& gameServices = GameServicesManager::GetInstance();
    auto* connectivity = Crosslane_Legacy::ServiceManager::GetInstance()->GetService<Crosslane_Legacy::ConnectivityService>();
    if (connectivity != nullptr && connectivity->IsConnected() && !gameServices.IsSignedIn())
        gameServices.Authenticate();
}

// The unblocking comes before the early return because it is due after each transition in, while
// the signals must be connected just once.
void MapScreen::OnTransitionInDone()
{
    Screen::OnTransitionInDone();
    UnblockEventRefresh();
    if (m_listeningForSpace)
        return;
    AppLifecycleEvents::GetInstance()->onBecameActive->Connect({this, &MapScreen::OnApplicationActive});
    if (auto* downloader = Crosslane_Legacy::ServiceManager::GetInstance()->GetService<GameDownloader>())
        downloader->m_onNotEnoughSpace.Connect({this, &MapScreen::OnNotEnoughSpace});
    m_listeningForSpace = true;
}

// The block taken here outlasts the showing: it is released when the map is next fully shown, or
// in the destructor. The flag is set only when a block was really taken, so blocks and unblocks
// stay paired.
void MapScreen::OnTransitionOutStarted()
{
    Screen::OnTransitionOutStarted();
    EventService* events = EventService::Find();
    if (events != nullptr && !m_eventRefreshBlocked) {
        events->BlockRefresh();
        m_eventRefreshBlocked = true;
    }
}

void MapScreen::UnblockEventRefresh()
{
    if (!m_eventRefreshBlocked)
        return;
    // Cleared even if the service has gone, since there is then no block left to release.
    m_eventRefreshBlocked = false;
    if (EventService* events = EventService::Find())
        events->UnblockRefresh();
}

// Ends the showing. The manager is deleted and m_active cleared, so the next transition in starts
// over with a fresh overlay and a newly built map.
void MapScreen::OnTransitionOutDone()
{
    Screen::OnTransitionOutDone();
    StopListeningForSpace();
    if (m_active)
        HideMetaButton();
    m_mapManager.reset();
    m_active = false;
    m_focusPending = false;
    // Left before its start-up ended: the overlay is not left over the next screen.
    if (m_overlayHeld && LoadingGraphics::GetInstance().IsShown())
        LoadingGraphics::GetInstance().FadeOut();
    m_overlayHeld = false;
}

void MapScreen::StopListeningForSpace()
{
    if (!m_listeningForSpace)
        return;
    m_listeningForSpace = false;
    AppLifecycleEvents::GetInstance()->onBecameActive->Disconnect({this, &MapScreen::OnApplicationActive});
    if (auto* services = Crosslane_Legacy::ServiceManager::GetInstance()) {
        if (auto* downloader = services->GetService<GameDownloader>())
            downloader->m_onNotEnoughSpace.Disconnect({this, &MapScreen::OnNotEnoughSpace});
    }
}

// Two limits apply together. The flag holds until the application becomes active again, and a day
// must also have passed: 86399 seconds after the last warning is refused, 86400 is accepted.
// Without a map there is no controller to queue the popup, and the time is left unchanged.
void MapScreen::OnNotEnoughSpace()
{
    const uint32_t now = uint32_t(Engine::Time::Now());
    if (m_spaceWarningShown || m_mapManager == nullptr || now - m_lastSpaceWarning < kSpaceWarningSeconds)
        return;
    m_mapManager->GetController().QueueNoConnectionPopup();
    m_spaceWarningShown = true;
    m_lastSpaceWarning = now;
}

// Returns what the base class reported on each path; the map's own state does not affect it.
// Nothing past the start-up block runs until StepStartup returns true, so a pending action waits
// for the overlay.
bool MapScreen::Update()
{
    const bool alive = Screen::Update();
    if (!m_active)
        return alive;
    if (m_mapManager == nullptr || m_overlayHeld) {
        if (!StepStartup())
            return alive;
        // What of the view the overlay's frames did not decode is needed now.
        m_mapManager->GetController().GetView().DecodeTilesInView();
        // The map's first own frame follows at once, so it is never seen idle.
        AudioManager::GetInstance().PlayMusic(kMapMusic);
        // Still in front, it now takes touches; under a popup, the popup's close brings the
        // focus back, and after a transition the window gives it.
        Engine::Window* window = Engine::Window::s_instance;
        // The exchange clears the flag whatever the other tests say, so a focus put off during
        // start-up is retried here at most once.
        if (std::exchange(m_focusPending, false) && window != nullptr && window->GetTopScreen() == this
            && !window->IsTransitioning())
            GainFocus();
    }
    // Checked each frame because the leaderboard's entries can come or go while the button is on
    // screen.
    if (const Button* meta = Hud::GetInstance().GetMetaMapButton(); meta != nullptr && meta->IsVisible())
        RefreshMetaButton();
    RunPendingAction();
    // A downloaded cross-promotion sheet loads once a showing; a broken archive leaves
    // the HUD's button hidden.
    const CrossPromoTextureManager* promo = CrossPromoTextureManager::Find();
    if (!m_crossPromoTried && promo != nullptr && promo->GetState() == CrossPromoTextureManager::eState_Available) {
        m_crossPromoTried = true;
        GameHelper::LoadCrossPromoTextures();
    }
    // The bar slides and its buttons come and go: the map's bottom keeps to the bar's top.
    m_mapManager->GetController().SetBottomCover(Hud::GetInstance().GetBottomBarCover());
    m_mapManager->Update(Engine::GetFrameDelta());
    return alive;
}

// Advances the start-up by one frame. While the overlay's opening plays, nothing happens. Then one
// frame starts the services, builds the map and starts the outro; later frames load tiles until
// the outro and the fade are over. With no overlay held, building and finishing happen in the same
// call.
bool MapScreen::StepStartup()
{
    LoadingGraphics& overlay = LoadingGraphics::GetInstance();
    if (m_mapManager == nullptr) {
        if (m_overlayHeld && overlay.IsOpeningPlaying())
            return false;
        StartServices();
        BuildMapManager();
        // Comes after the build, so the controller's start mode is the action pending before this
        // check; what the check queues reaches it through RunPendingAction.
        CheckProgress();
        if (m_overlayHeld && overlay.IsShown())
            overlay.PlayOutro();
    } else if (m_overlayHeld) {
        // Behind the overlay the tile window fills a tile a frame, the view's first, so
        // the map's first own frame has nothing left to decode.
        m_mapManager->GetController().GetView().GetTileStreamer().LoadNext();
    }
    if (m_overlayHeld) {
        if (overlay.IsClosingPlaying())
            return false;
        // The map's own frames start once the overlay has faded away and gone.
        if (overlay.IsShown()) {
            // The fade is started once; later frames just wait until the overlay is no longer
            // shown.
            if (!overlay.IsFading())
                overlay.FadeOut();
            return false;
        }
        m_overlayHeld = false;
        Engine::LogInfo(kStartedLine);
        // The overlay has gone: the friends' places on the map are asked for anew.
        if (const WorldProgress* world = ProfileWorld())
            HiveletLeaderBoardManager::GetInstance().RequestFriendsProgress(kMainMap, world->GetLevelReached(kMainMap));
    }
    return true;
}

// Runs before the map is built, so content packs are mounted by the time the controller is made.
// The steps guarded by a null test are skipped when their service is absent.
void MapScreen::StartServices()
{
    ProgressLogic& logic = ProgressLogic::GetInstance();
    if (TQNPlayer* player = logic.GetPlayer())
        player->ListenToRemoteSettings(true);
    auto* services = Crosslane_Legacy::ServiceManager::GetInstance();
    if (auto* downloader = services->GetService<GameDownloader>(); downloader && downloader->HasPendingInstalls())
        downloader->InstallPending(0);
    auto* packs = services->GetService<DLCManager>();
    if (packs != nullptr)
        packs->Resume();
    if (auto* mapPacks = services->GetService<MapDLCManager>())
        mapPacks->Resume();
    // Mounting, and the reward sounds loaded after it, are skipped when the enabled packs are
    // already mounted from an earlier showing.
    if (packs != nullptr && !packs->AreEnabledPacksMounted()) {
        packs->MountEnabledPacks();
        AudioManager::GetInstance().LoadRewardSounds();
    }
    if (auto* challenges = DailyChallengesSettings::Find())
        challenges->UpdateState();
    if (auto* sales = SalesManager::Find())
        sales->UpdateCurrentSales();
    if (auto* events = EventService::Find())
        events->ApplyPlayerProgress();
}

// Keeps an existing manager, so a caller that wants a new one must reset it first, as SetMap does.
// The manager takes the current pending action as its start mode.
void MapScreen::BuildMapManager()
{
    // The markers' and the avatar's art.
    if (!GameHelper::IsResourcePackLoaded(GameHelper::eResourcePack_Map))
        GameHelper::LoadResourcePack(GameHelper::eResourcePack_Map);
    if (m_mapManager == nullptr)
        m_mapManager = std::make_unique<MapManager>(m_mapHost.Get(), this, m_pendingAction);
}

// Hands the pending action to the controller's queue and forgets it. A celebration flag is queued
// first so that it plays before the action; when the action is itself the celebration, the flag
// adds no second one.
void MapScreen::RunPendingAction()
{
    MapViewController& controller = m_mapManager->GetController();
    if (m_celebrateHardLevel && m_pendingAction != eAction_HardLevelCelebration)
        controller.QueueHardLevelCelebration();
    m_celebrateHardLevel = false;
    switch (m_pendingAction) {
    case eAction_MoveToNextLevel:
    case eAction_MoveToNextLevelFrom: controller.QueueMoveToNextLevel(); break;
    case eAction_GatePopup: controller.QueueGateScreen(); break;
    case eAction_AreaUnlockedThenMove: controller.QueueAreaUnlockedThenMove(m_pendingParam); break;
    case eAction_HardLevelCelebration: controller.QueueHardLevelCelebration(); break;
    case eAction_UpdatePopup: controller.QueueUpdatePopup(); break;
    case eAction_MetaScreen:
        // The time is tested when the action runs, not when it was set. If it has not come, the
        // action is dropped rather than kept for later.
        if (BrindleTimeReached())
            controller.QueueMetaScreen();
        break;
    case eAction_GuestBirdInfo: controller.QueueGuestBirdInfo(); break;
    default: break;
    }
    // Clearing makes each action run once. It also turns eAction_Initial, which queues nothing
    // above, into eAction_None, so that CheckProgress can look at the level record in later
    // showings.
    m_pendingAction = eAction_None;
    m_pendingParam = 0;
}

// With no map built, the action is just stored for the next start-up. A built map is replaced here
// without StepStartup, so neither the services nor CheckProgress run again.
void MapScreen::SetMap(int32_t _action)
{
    // The summaries' clips are not needed on the map.
    for (int32_t sound = kSummarySounds[0]; sound <= kSummarySounds[1]; ++sound)
        AudioManager::GetInstance().UnloadSound(sound);
    m_pendingAction = _action;
    m_celebrateHardLevel = false;
    if (m_mapManager != nullptr) {
        // BuildMapManager would keep the old manager, and the old one must leave the shared host
        // before the new one adds its nodes.
        m_mapManager.reset();
        BuildMapManager();
        // No overlay hides this rebuild, so the tiles in view are decoded before the next frame
        // draws.
        m_mapManager->GetController().GetView().DecodeTilesInView();
    }
}

// Turns a newly completed level into a pending action. An action already set wins: the level
// record is then left untouched, and just the stored gate result is cleared.
void MapScreen::CheckProgress()
{
    WorldProgress* world = ProfileWorld();
    if (world == nullptr)
        return;
    if (m_pendingAction == eAction_None) {
        const MapDescriptionLevel* reached =
            ProgressLogic::GetInstance().GetWorldDataModel().GetLevel(kMainMap, world->GetLevelReached(kMainMap));
        if (reached != nullptr && world->IsLevelCompleted(kMainMap, reached->GetNumber())) {
            switch (world->UpdateLevelRecord(*reached)) {
            // A level won since the map was last shown opened the next one: walk there.
            case 1: QueueMoveIfAtFrontier(); break;
            // The area is read after UpdateLevelRecord has run, so it reflects whatever that call
            // changed in the progress.
            case 2: QueueAreaUnlockedIfAtFrontier(world->GetPosition().areaId); break;
            case 3: m_pendingAction = eAction_GatePopup; break;
            default: break;
            }
        }
    }
    world->SetLastGateResult(0);
}

// The player may stand one level behind the level reached, since a win can raise that level before
// the avatar walks on: at level 10 with 11 reached, 10 >= 10 holds. The signed cast makes a
// reached level of 0 give -1 instead of wrapping to a huge number.
bool MapScreen::IsAtFrontier() const
{
    const WorldProgress* world = ProfileWorld();
    return world != nullptr
           && world->GetPosition().levelNumber >= int32_t(world->GetLevelReached(kMainMap)) - 1;
}

void MapScreen::QueueMoveIfAtFrontier()
{
    if (IsAtFrontier())
        m_pendingAction = eAction_MoveToNextLevel;
}

void MapScreen::RefreshWantedPigMarker()
{
    if (m_mapManager != nullptr)
        m_mapManager->GetController().RefreshWantedPigMarker();
}

// The area id is stored together with its action, and RunPendingAction clears both. Away from the
// frontier, whatever was pending stays.
void MapScreen::QueueAreaUnlockedIfAtFrontier(int32_t _areaId)
{
    if (!IsAtFrontier())
        return;
    m_pendingAction = eAction_AreaUnlockedThenMove;
    m_pendingParam = _areaId;
}

// Clearing the flag does not lift the one-day limit in OnNotEnoughSpace. The button is only ever
// hidden here; GainFocus is what brings it up.
void MapScreen::OnApplicationActive()
{
    m_spaceWarningShown = false;
    if (!BrindleTimeReached())
        HideMetaButton();
}

// Offers one thing per focus, in order: the guest-bird tutorial, then the endless mode's button or
// its opening. After the opening the button is not shown yet; the next focus finds the tutorial
// seen and shows it.
void MapScreen::GainFocus()
{
    Screen::GainFocus();
    TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    if (player == nullptr)
        return;
    // Its popup would take no press until the loading overlay has gone.
    if (IsGuestBirdTutorialDue() && IsStartingUp()) {
        // Update calls GainFocus again when the start-up ends, if the map is still in front.
        m_focusPending = true;
        return;
    }
    if (ShowGuestBirdTutorial() || !BrindleTimeReached())
        return;
    if (player->IsOneTimeTutorialSeen(kMetaTutorial)) {
        ShowMetaButton();
        return;
    }
    const WorldProgress& world = player->GetWorldProgress();
    const InfiniteLevelDataManager& endless = InfiniteLevelDataManager::GetInstance();
    // With levelUnlocked at 50, a player who reached 49 stops here and one who reached 50 goes on.
    // The comparison is made in 64 bits, so the unsigned level is not mixed with a signed one.
    if (int64_t(world.GetLevelReached(world.GetCurrentMapId())) < endless.GetLevelData().levelUnlocked)
        return;
    // The mode opens: its tutorial, and a fresh stock of free tickets in place of any held.
    ShowTutorial(kMetaTutorial);
    player->MarkOneTimeTutorialSeen(kMetaTutorial);
    // Held tickets are spent first so the grant does not add to them: 2 held and 3 free tickets
    // leave 3, not 5.
    if (const int32_t held = player->GetInfiniteLevelTickets(); held > 0)
        player->SpendInfiniteLevelTickets(held);
    player->AddInfiniteLevelTickets(endless.GetTicketData().freeTickets, "unlock_free_ticket");
    // Saved last, so the seen mark and the new ticket count are stored together.
    ProgressLogic::GetInstance().SavePlayer();
}

// Decides both the button's face and the screen that opens, which keeps the two in step. A missing
// manager counts as no entries.
bool MapScreen::EndlessHasEntries()
{
    Engine::Application* application = Engine::Application::s_current;
    auto* endless = application != nullptr ? application->GetComponent<InfiniteLevelManager>() : nullptr;
    return endless != nullptr && endless->GetLeaderboard().HasEntries();
}

// Needs a player: GainFocus returns before calling this when there is none.
bool MapScreen::IsGuestBirdTutorialDue()
{
    TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    if (!GetAppToggles().localGuestBirds || player->IsOneTimeTutorialSeen(kGuestBirdTutorial))
        return false;
    // The event starts only once the player has reached its unlock level.
    const LocalEventService* events = LocalEventService::Find();
    const LocalGuestBirdManager* guestBird = LocalGuestBirdManager::Find();
    // State 1 gives 2 > 2 and fails; state 2 gives 3 > 2 and passes, so the tutorial is due from
    // state 2 on.
    return events != nullptr && events->HasEvent("Local_Guest_Bird") && guestBird != nullptr
           && guestBird->GetState() + 1 > 2;
}

// The tutorial is marked as seen right after it shows, so a later focus does not repeat it. The
// true result makes GainFocus stop there.
bool MapScreen::ShowGuestBirdTutorial()
{
    if (!IsGuestBirdTutorialDue())
        return false;
    TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    ShowTutorial(kGuestBirdTutorial);
    player->MarkOneTimeTutorialSeen(kGuestBirdTutorial);
    return true;
}

// Visibility doubles as the sign that the click is connected: a visible button returns early, so
// one press cannot open the screen twice.
void MapScreen::ShowMetaButton()
{
    Button* button = Hud::GetInstance().GetMetaMapButton();
    if (button == nullptr || button->IsVisible())
        return;
    button->SetVisible(true);
    if (auto* icon = dynamic_cast<Image*>(button->FindWidget("meta_map_icon")))
        icon->SetTexture(kMetaMapIcon, false);
    button->m_clickSignal.Connect({this, &MapScreen::OnMetaButtonClicked});
    RefreshMetaButton();
}

// The button belongs to the HUD, which stays when the map leaves, so the click connection has to
// be removed along with the button. May be called when the button is already hidden.
void MapScreen::HideMetaButton()
{
    Button* button = Hud::GetInstance().GetMetaMapButton();
    if (button == nullptr)
        return;
    button->SetVisible(false);
    if (auto* icon = dynamic_cast<Image*>(button->FindWidget("meta_map_icon")))
        icon->SetTexture(0, false);
    button->m_clickSignal.Disconnect({this, &MapScreen::OnMetaButtonClicked});
}

// One face shows at a time. While the leaderboard has entries it is the one named deactive, and a
// press then opens the results screen.
void MapScreen::RefreshMetaButton()
{
    Button* button = Hud::GetInstance().GetMetaMapButton();
    if (button == nullptr)
        return;
    const bool hasEntries = EndlessHasEntries();
    if (Widget* inactive = button->FindWidget("button_meta_deactive"))
        inactive->SetVisible(hasEntries);
    if (Widget* active = button->FindWidget("button_meta_active"))
        active->SetVisible(!hasEntries);
}

void MapScreen::OnMetaButtonClicked(const Engine::String& /*_button*/)
{
    OpenMetaScreen();
}

Engine::Screen* MapScreen::OpenMetaScreen()
{
    // An ended week's results come first: the end-of-tour screen in place of the hub.
    const char* name = EndlessHasEntries() ? "InfiniteLevelCompleteScreen" : "InfiniteLevelInfoScreen";
    return Hud::GetInstance().ShowScreenByClassName(name);
}

} // namespace Kelvane::Fizzgrove
