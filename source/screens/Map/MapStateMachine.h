#pragma once
#include "engine/Core/Vector.h"
#include "source/screens/Map/IMapTouchHandlerListener.h"
#include "source/screens/Map/MapViewStates.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace Kelvane::Fizzgrove {

// Runs the map's view states one at a time for its controller, which it passes to
// every state, and hands the map's touches to the state that asked for them. Only
// the idle state takes touches: any other state runs with them consumed. While a
// popup is the HUD's current screen no state updates, so a scripted step waits for
// the popup to close. Owned by the controller; main thread only.
class MapStateMachine : public IMapTouchHandlerListener {
public:
    enum eState : int32_t {
        eState_UserInteraction = 0,
        eState_EndCommand = 1,
        eState_PanAndZoom = 2,
        eState_Snap = 3,
        eState_Tutorial = 4,
        eState_SpecialScreen = 5,
        eState_MoveAvatar = 6,
        eState_GateScreen = 7,
        eState_ShowScreen = 8,
        eState_GateUnlockedAnimation = 9,
        eState_AdvertDisplaying = 10,
        eState_HardLevelCelebration = 11,
        eState_Count
    };

    // Starts in the idle state.
    explicit MapStateMachine(IMapViewStateOwner* _owner);
    ~MapStateMachine() override;
    MapStateMachine(const MapStateMachine&) = delete;
    MapStateMachine& operator=(const MapStateMachine&) = delete;

    IMapViewStateOwner* GetOwner() const { return m_owner; }
    MapViewState* GetCurrentState() const { return m_current; }
    MapViewState* GetPreviousState() const { return m_previous; }
    MapViewState* GetState(eState _id) const { return m_states[size_t(_id)].get(); }
    bool IsInUserInteraction() const { return m_current == GetState(eState_UserInteraction); }

    // Exits the current state and enters _state; nothing when it is current already.
    void ChangeState(MapViewState* _state);
    void ExitCurrentState();
    // _dt in milliseconds.
    void Update(float _dt);
    void SetTouchListener(IMapTouchHandlerListener* _listener) { m_touchListener = _listener; }

    // Each enters its state unless it is current (then only the start runs again).
    void EnterUserInteraction();
    void EndCommand();
    void SnapTo(float _x, float _y);
    void MoveAvatar(IMapAvatar* _avatar, const std::vector<Engine::Vec2>& _path, int32_t _durationMs);
    // _data (may be null) passes to the state, which deletes it.
    void ShowScreen(int32_t _kind, int32_t* _data);
    // Over the player's current level, the hard level just won.
    void PlayHardLevelCelebration();
    void PanTo(const Engine::Vec2& _offset, int32_t _durationMs);
    void PlayGateUnlockedAnimation(int32_t _areaId);
    // After the gate popup of the area.
    void FollowGatePopup(int32_t _areaId);
    void ShowMapTutorial(int32_t _tutorialId, bool _flag);
    void ShowSpecialScreen(int32_t _kind);
    void ShowInterstitialAdvert();

    bool OnTouchBegin(const Engine::Vec2& _position) override;
    bool OnTouchMove(const Engine::Vec2& _position) override;
    bool OnTouchEnd(const Engine::Vec2& _position) override;
    bool OnTwoTouchBegin(const Engine::Vec2& _first, const Engine::Vec2& _second) override;
    bool OnTwoTouchMove(const Engine::Vec2& _first, const Engine::Vec2& _second) override;
    bool OnTwoTouchEnd() override;

private:
    void Enter(eState _id);

    IMapViewStateOwner* m_owner;
    MapViewState* m_current = nullptr;
    MapViewState* m_previous = nullptr;
    IMapTouchHandlerListener* m_touchListener = nullptr;
    std::array<std::unique_ptr<MapViewState>, eState_Count> m_states;
};

} // namespace Kelvane::Fizzgrove
