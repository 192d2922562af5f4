#pragma once
#include "engine/Core/Vector.h"
#include "engine/Scenegraph/Screen.h"
#include "engine/Signals/SignalListener.h"
#include "source/maphud/IMapEntry.h"
#include "source/screens/Map/MapCamera.h"
#include "source/screens/Map/MapViewController.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace Kelvane::Fizzgrove {

class FriendMarkers;
class MapScreen;
class TouchInputManager;

// One showing of the map: its camera, its touch input (the host's last child), its
// view controller and the friends' markers. Made when the map screen shows, deleted
// when it has gone.
class MapManager : public IMapController, public Crosslane_Legacy::SignalListener {
public:
    // The jungle ambience plays while the map is shown.
    static constexpr int32_t kMapAmbience = 191;
    // _startMode: the screen's pending action when the map is built.
    MapManager(Engine::Node* _host, MapScreen* _screen, int32_t _startMode);
    ~MapManager() override;
    MapManager(const MapManager&) = delete;
    MapManager& operator=(const MapManager&) = delete;

    // A chosen level that may be played becomes the current one and, while the map
    // is the front screen, its information opens.
    void OnLevelSelected(int32_t _level) override;
    // _dt in milliseconds.
    void Update(float _dt);
    // Shows the friends' progress on the map around the level the player reached.
    void PlaceFriendMarkers(int32_t _mapId, uint32_t _reached);

    MapViewController& GetController() const { return *m_controller; }
    MapCamera& GetCamera() const { return *m_camera; }
    TouchInputManager* GetTouchInput() const { return m_touchInput.Get(); }
    FriendMarkers& GetFriendMarkers() const { return *m_friendMarkers; }

private:
    void OnFriendsProgress();

    std::unique_ptr<MapCamera> m_camera;
    Engine::Node* m_host;
    MapScreen* m_screen;
    Engine::SharedPtr<TouchInputManager> m_touchInput;
    std::unique_ptr<MapViewController> m_controller;
    std::unique_ptr<FriendMarkers> m_friendMarkers;
};

// The full screen of the world map, shown through the HUD whenever the player is on
// the map and the screen the level's end returns to. Each showing builds a map
// manager on its first update and each hiding deletes it. Other screens steer what
// the map does next through its pending action. Cached by the HUD for the process.
class MapScreen : public Engine::Screen, public IMapEntry, public Crosslane_Legacy::SignalListener {
    KELVANE_CLASS(MapScreen, Screen)

public:
    // What the map does on its next update; each runs once.
    enum eAction : int32_t {
        eAction_None = 0,
        eAction_MoveToNextLevel = 1,
        eAction_MoveToNextLevelFrom = 2,
        eAction_GatePopup = 3,
        eAction_AreaUnlockedThenMove = 4,
        eAction_HardLevelCelebration = 5,
        eAction_UpdatePopup = 6,
        eAction_Initial = 7,
        eAction_MetaScreen = IMapEntry::kEndlessModeAction,
        eAction_GuestBirdInfo = 9,
    };
    static constexpr int32_t kMapMusic = 6;
    // The first and last clip of the level summaries.
    static constexpr int32_t kSummarySounds[2] = {338, 342};
    // The storage-space warning shows at most once a day.
    static constexpr uint32_t kSpaceWarningSeconds = 86400;
    // The first guest-bird tutorial, the endless mode's tutorial, and the mode's button icon.
    static constexpr int32_t kGuestBirdTutorial = 66;
    static constexpr int32_t kMetaTutorial = 61;
    static constexpr uint32_t kMetaMapIcon = 0xB68CBC9A;

    // Opens the level information of a chosen level; the application sets it (the
    // level's information popup lives above the screens).
    static std::function<void(int32_t)> s_showLevelInfo;

    MapScreen();
    ~MapScreen() override;

    bool Update() override;
    void OnTransitionInStarted() override;
    void OnTransitionInDone() override;
    void OnTransitionOutStarted() override;
    void OnTransitionOutDone() override;
    // The map is the front screen again: the first guest-bird tutorial, or the endless
    // mode's tutorial and free tickets once it opens, or its HUD button. While the showing's
    // start-up runs, the window takes no touches: the guest-bird tutorial waits for its end.
    void GainFocus() override;
    // The application became active again: the storage-space warning may show again, and
    // the endless mode's button goes when its time has not come.
    void OnApplicationActive();
    // The endless mode's screen, from its HUD button or the map's queue: an ended tour's
    // results while its leaderboard has entries, else the mode's information. Null while
    // screens cannot show.
    static Engine::Screen* OpenMetaScreen();

    // The action for the next update (and no celebration); a shown map is rebuilt at once with it.
    void SetMap(int32_t _action) override;
    // After a level: walk on when the player stands at the frontier.
    void QueueMoveIfAtFrontier();
    void QueueAreaUnlockedIfAtFrontier(int32_t _areaId);
    void QueueGatePopup() { m_pendingAction = eAction_GatePopup; }
    void QueueUpdatePopup() { m_pendingAction = eAction_UpdatePopup; }
    // The wanted-pig marker follows the current event; the event screens call it as they
    // close, so a marker moved by a hub or left by an ended event is right at once.
    void RefreshWantedPigMarker();
    // A hard level was won for the first time: its celebration plays before the action.
    void QueueHardLevelCelebration() { m_celebrateHardLevel = true; }
    bool IsHardLevelCelebrationQueued() const { return m_celebrateHardLevel; }

    int32_t GetPendingAction() const { return m_pendingAction; }
    MapManager* GetMapManager() const { return m_mapManager.get(); }
    Engine::Node* GetMapHost() const { return m_mapHost.Get(); }
    bool IsActive() const { return m_active; }
    // The showing's start-up still runs behind the loading overlay: the map's pending
    // action waits for it.
    bool IsStartingUp() const { return m_active && (m_mapManager == nullptr || m_overlayHeld); }
    // Logged as the start-up ends: the map's first own frame follows at once and decides what
    // comes next, so from then on a tap reaches a level unless something is on its way.
    static constexpr const char* kStartedLine = "Map: started";

private:
    bool IsAtFrontier() const;
    // The level reached, when completed, opens what follows it; the map then shows it.
    void CheckProgress();
    void RunPendingAction();
    void BuildMapManager();
    // The map's services, once a showing: settings follow, content packs install and
    // mount, sales and daily challenges refresh, events see the player's progress.
    void StartServices();
    // The start-up behind the loading overlay: once its opening has played, the map is
    // built and the overlay closes; true on the frame it is over.
    bool StepStartup();
    void OnNotEnoughSpace();
    void StopListeningForSpace();
    // Online, a player not signed in to the game services is asked to sign in.
    void SignInToGameServices();
    void UnblockEventRefresh();
    // The guest birds' event runs and its introduction was never shown.
    static bool IsGuestBirdTutorialDue();
    // True when the first guest-bird tutorial showed.
    bool ShowGuestBirdTutorial();
    void ShowMetaButton();
    void HideMetaButton();
    // Which face the endless mode's button shows.
    void RefreshMetaButton();
    static bool EndlessHasEntries();
    void OnMetaButtonClicked(const Engine::String& _button);

    Engine::SharedPtr<Engine::Node> m_mapHost;
    std::unique_ptr<MapManager> m_mapManager;
    int32_t m_pendingAction = eAction_Initial;
    int32_t m_pendingParam = 0;
    bool m_celebrateHardLevel = false;
    bool m_active = false;
    bool m_listeningForSpace = false;
    // The remote events are read again only while the map is fully shown.
    bool m_eventRefreshBlocked = false;
    bool m_spaceWarningShown = false;
    // The cross-promotion sheet was tried in this showing.
    bool m_crossPromoTried = false;
    uint32_t m_lastSpaceWarning = 0;
    // The loading overlay this showing put up covers the start-up until it has closed.
    bool m_overlayHeld = false;
    // The map came to the front during its start-up.
    bool m_focusPending = false;
};

} // namespace Kelvane::Fizzgrove
