#pragma once
#include "engine/Core/Vector.h"
#include "source/TQNUsers/Save/PendingEventReward.h"
#include "source/map/view/PlayerImageAvatar.h"
#include "source/map/view/WorldRenderView.h"
#include "source/screens/Map/MapStateMachine.h"
#include "source/screens/Map/MapTouchHandler.h"
#include "source/screens/Map/MapViewCommandQueue.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace Kelvane::Fizzgrove {

class MapStreamModel;
class MapWidget;
class MovablePlayerAvatar;
class PlayerImageAvatar;
class WantedPigMapMarker;
class TouchInputManager;

// The map screen's side the controller calls: a level was chosen on the map.
class IMapController {
public:
    virtual ~IMapController() = default;
    virtual void OnLevelSelected(int32_t _level) = 0;
};

// The brain of one shown world map: owns its render view, state machine, touch
// handler, the player's avatar and the command queue. Whenever the machine is idle
// it runs the next queued command or lets the player interact. Made and deleted by
// the map manager; main thread only.
class MapViewController : public IWorldRenderViewController, public IMapViewStateOwner {
public:
    // Priority of the map's touch handler in the manager's touch input.
    static constexpr int32_t kTouchPriority = 100;
    // The avatar's picture, of the map's pack.
    static constexpr uint32_t kAvatarPictureId = 0x6A7A3E11;
    static constexpr int32_t kAvatarWalkMs = 1100;
    // Map units the start level sits above the bottom of the view.
    static constexpr float kStartLevelMargin = 200.0f;
    // The one-off animations: the gate opening and the hard-level celebration.
    static constexpr uint32_t kGateUnlockedAnimationId = 0x5C7E21A4;
    static constexpr uint32_t kHardLevelAnimationId = 0x2B94D6E3;
    static constexpr int32_t kGatePanMs = 800;

    // _startMode is the map screen's pending action when the map was built: 0 starts
    // at the current level, any other at the highest reached. _bottomCover: screen
    // pixels a bar covers at the bottom, which the map may be scrolled above.
    MapViewController(IMapController* _mapManager, TouchInputManager* _touchInput, Engine::Node* _host,
                      const MapStreamModel& _model, const WorldRenderSources& _sources, int32_t _startMode,
                      float _bottomCover = 0.0f);
    ~MapViewController() override;
    MapViewController(const MapViewController&) = delete;
    MapViewController& operator=(const MapViewController&) = delete;

    // _dt in milliseconds.
    void Update(float _dt);
    void NextCommand() override;
    void OnLevelNodeClicked(int32_t _mapId, uint32_t _areaId, uint32_t _levelNumber) override;
    MovablePlayerAvatar* GetPlayerAvatar() const override;
    PlayerImageAvatar& GetPlayerImageAvatar() const { return *m_avatar; }

    void OnTouchDown(const Engine::Vec2& _position) override;
    void OnTouchDragged(const Engine::Vec2& _position) override;
    void OnTouchReleased(const Engine::Vec2& _position) override;
    void ScrollBy(float _delta) override { m_view->ScrollBy(_delta); }
    // Screen pixels a bar covers at the bottom now, which the map may be scrolled above.
    void SetBottomCover(float _pixels);
    // Scrolls the view so that the map's offset is _offset.y (clamped as the view clamps).
    void SetViewOffset(const Engine::Vec2& _offset) override;
    void SetLocation(int32_t _mapId, int32_t _level) override;
    bool ShowQueuedScreen(int32_t _kind, const int32_t* _data) override;
    eSpecialResult OpenSpecialScreen(int32_t _kind, Engine::Screen*& _shown) override;
    bool ShowInterstitialAdvert() override;
    void OnInterstitialFinished() override;
    Engine::Vec2 GetViewOffset() const override { return Engine::Vec2(0.0f, -m_view->GetScroll()); }
    bool PlayMapAnimation(eAnimation _animation, int32_t _subject) override;
    void StopMapAnimation() override;
    void OnGateUnlockedShown(int32_t _areaId) override;
    void OnGatePopupClosed(int32_t _areaId) override;

    float GetScrollPosition() const { return m_view->GetScroll(); }
    float GetScale() const { return m_view->GetScale(); }
    bool IsInUserInteraction() const { return m_machine->IsInUserInteraction(); }
    bool IsPolling() const { return m_polling; }

    // The avatar walks to the level after the current one, then its information opens.
    void QueueMoveToNextLevel();
    void QueueAreaUnlockedThenMove(int32_t _areaId);
    void QueueGateScreen();
    void QueueHardLevelCelebration() { m_commands->PushHardLevelCelebration(); }
    void QueueUpdatePopup() { m_commands->PushUpdatePopup(); }
    void QueueNoConnectionPopup() { m_commands->PushNoConnectionPopup(); }
    void QueueMetaScreen() { m_commands->PushMetaScreen(); }
    void QueueGuestBirdInfo() { m_commands->PushGuestBirdInfo(); }
    // The gate of the area has opened: the view pans to the first level behind it, the
    // gate opens there, then the avatar walks on.
    void QueueGateOpened(int32_t _areaId);
    // Marks the level of the current wanted pig, or takes the mark away without one.
    void RefreshWantedPigMarker();
    WantedPigMapMarker* GetWantedPigMarker() const { return m_wantedPigMarker.get(); }
    Engine::Node* GetMapAnimation() const { return m_animation.Get(); }

    WorldRenderView& GetView() const { return *m_view; }
    MapStateMachine& GetMachine() const { return *m_machine; }
    MapViewCommandQueue& GetCommands() const { return *m_commands; }
    // The level's point on the map; (0, 0) for a level no tile holds.
    Engine::Vec2 GetLevelPoint(uint32_t _level) const;

private:
    // The player's current level: the position's on map 1, else 1.
    int32_t GetCurrentLevel() const;
    // The first pending reward, unless no screen could show it last time.
    bool HasShowablePendingReward() const;
    // Opens the screen of the first pending reward; one no screen shows stays in the
    // profile and is not asked for again by this map.
    eSpecialResult OpenPendingRewardScreen(Engine::Screen*& _shown);
    // The ended screen of the current event past its time, else of the oldest ended local
    // event, which leaves the local events' queue.
    eSpecialResult OpenEventCompleteScreen(Engine::Screen*& _shown);
    void OnLevelUnlocked(int32_t _mapId, uint32_t _level);
    // The avatar's social picture: none, then the signed-in user's when there is one.
    void LoadAvatarPicture();
    void OnSignInChanged(int32_t _state, int32_t _friendsFetched);
    // The first level behind the gate of the area; 0 when the map has none.
    uint32_t GetLevelBehindGate(int32_t _areaId) const;
    // The offset that shows the level as the start shows its level.
    Engine::Vec2 GetOffsetShowing(uint32_t _level) const;

    const MapStreamModel& m_model;
    std::unique_ptr<WorldRenderView> m_view;
    std::unique_ptr<MapStateMachine> m_machine;
    std::unique_ptr<MapTouchHandler> m_touchHandler;
    std::unique_ptr<PlayerImageAvatar> m_avatar;
    std::unique_ptr<MapViewCommandQueue> m_commands;
    std::unique_ptr<WantedPigMapMarker> m_wantedPigMarker;
    Engine::SharedPtr<Engine::Node> m_animation;
    std::optional<PendingEventReward> m_unshowableReward;
    IMapController* m_mapManager;
    TouchInputManager* m_touchInput;
    MapWidget* m_pressedNode = nullptr;
    bool m_polling = true;
};

} // namespace Kelvane::Fizzgrove
