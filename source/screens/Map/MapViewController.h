#pragma once
#include "engine/Core/Vector.h"
#include "source/map/view/WorldRenderView.h"
#include "source/screens/Map/MapStateMachine.h"
#include "source/screens/Map/MapTouchHandler.h"
#include "source/screens/Map/MapViewCommandQueue.h"

#include <cstdint>
#include <memory>

namespace Kelvane::Fizzgrove {

class MapStreamModel;
class MapWidget;
class MovablePlayerAvatar;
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
    MovablePlayerAvatar* GetPlayerAvatar() const override { return m_avatar.get(); }

    void OnTouchDown(const Engine::Vec2& _position) override;
    void OnTouchDragged(const Engine::Vec2& _position) override;
    void OnTouchReleased(const Engine::Vec2& _position) override;
    void ScrollBy(float _delta) override { m_view->ScrollBy(_delta); }
    // Scrolls the view so that the map's offset is _offset.y (clamped as the view clamps).
    void SetViewOffset(const Engine::Vec2& _offset) override;
    void SetLocation(int32_t _mapId, int32_t _level) override;
    bool ShowQueuedScreen(int32_t _kind, const int32_t* _data) override;
    eSpecialResult OpenSpecialScreen(int32_t _kind, Engine::Screen*& _shown) override;
    bool ShowInterstitialAdvert() override;
    void OnInterstitialFinished() override;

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

    WorldRenderView& GetView() const { return *m_view; }
    MapStateMachine& GetMachine() const { return *m_machine; }
    MapViewCommandQueue& GetCommands() const { return *m_commands; }
    // The level's point on the map; (0, 0) for a level no tile holds.
    Engine::Vec2 GetLevelPoint(uint32_t _level) const;

private:
    // The player's current level: the position's on map 1, else 1.
    int32_t GetCurrentLevel() const;
    // True once after the player quit a level: the game screen's quit flag, cleared here.
    bool TakeLevelQuit() const;
    void OnLevelUnlocked(int32_t _mapId, uint32_t _level);

    const MapStreamModel& m_model;
    std::unique_ptr<WorldRenderView> m_view;
    std::unique_ptr<MapStateMachine> m_machine;
    std::unique_ptr<MapTouchHandler> m_touchHandler;
    std::unique_ptr<MovablePlayerAvatar> m_avatar;
    std::unique_ptr<MapViewCommandQueue> m_commands;
    IMapController* m_mapManager;
    TouchInputManager* m_touchInput;
    MapWidget* m_pressedNode = nullptr;
    bool m_polling = true;
};

} // namespace Kelvane::Fizzgrove
