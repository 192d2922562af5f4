#pragma once
#include "engine/Core/Vector.h"
#include "source/screens/Map/IMapTouchHandlerListener.h"

#include <cstdint>
#include <vector>

namespace Kelvane::Fizzgrove {

class IMapAvatar;
class MapStateMachine;

// What the map's states ask of their owner, the map's view controller.
class IMapViewStateOwner {
public:
    virtual ~IMapViewStateOwner() = default;
    // The current step is done: run the next command or go idle.
    virtual void NextCommand() = 0;
    virtual void OnTouchDown(const Engine::Vec2& _position) = 0;
    virtual void OnTouchDragged(const Engine::Vec2& _position) = 0;
    virtual void OnTouchReleased(const Engine::Vec2& _position) = 0;
    // _delta in screen pixels.
    virtual void ScrollBy(float _delta) = 0;
    virtual void SetViewOffset(const Engine::Vec2& _offset) = 0;
    virtual void SetLocation(int32_t _mapId, int32_t _level) = 0;
    // Opens the queued screen of _kind (see MapViewCommandQueue); _data may be null.
    virtual void ShowQueuedScreen(int32_t _kind, const int32_t* _data) = 0;
};

// One step of the map's script. A state that has finished its step hands control
// back through the controller's NextCommand; it never switches to another state.
class MapViewState {
public:
    explicit MapViewState(MapStateMachine* _machine) : m_machine(_machine) {}
    virtual ~MapViewState() = default;
    virtual void Enter() {}
    virtual void Update(float /*_dt*/) {}
    virtual void Exit() {}

protected:
    IMapViewStateOwner& Controller() const;
    MapStateMachine* m_machine;
};

// The idle map: a drag scrolls it, a tap that did not become a drag presses and
// releases the level marker under the finger.
class UserInteractionState : public MapViewState, public IMapTouchHandlerListener {
public:
    // Movement in screen points after which a touch is a drag, not a tap.
    static constexpr float kDragThreshold = 12.0f;

    using MapViewState::MapViewState;
    void Enter() override;
    bool OnTouchBegin(const Engine::Vec2& _position) override;
    bool OnTouchMove(const Engine::Vec2& _position) override;
    bool OnTouchEnd(const Engine::Vec2& _position) override;
    bool OnTwoTouchBegin(const Engine::Vec2& /*_first*/, const Engine::Vec2& /*_second*/) override { return true; }
    bool OnTwoTouchMove(const Engine::Vec2& /*_first*/, const Engine::Vec2& /*_second*/) override { return true; }
    bool OnTwoTouchEnd() override { return true; }

    bool IsDragging() const { return m_dragging; }

private:
    Engine::Vec2 m_start{0.0f, 0.0f};
    Engine::Vec2 m_last{0.0f, 0.0f};
    bool m_touching = false;
    bool m_dragging = false;
};

// Hands control back at its first update: the end of a command that needs no state
// of its own, and the hard-level celebration, which has no animation yet.
class MapEndCommandState : public MapViewState {
public:
    using MapViewState::MapViewState;
    void Update(float _dt) override;
};

// Scrolls the view to a point, then hands control back at its first update.
class MapSnapState : public MapViewState {
public:
    using MapViewState::MapViewState;
    void Start(const Engine::Vec2& _point);
    void Update(float _dt) override;
};

// Walks the avatar along a path and hands control back once the walk's time is up.
class MapMoveAvatarState : public MapViewState {
public:
    using MapViewState::MapViewState;
    void Start(IMapAvatar* _avatar, const std::vector<Engine::Vec2>& _path, int32_t _durationMs);
    void Update(float _dt) override;

private:
    float m_remainingMs = 0.0f;
};

// Opens a queued screen; hands control back at the first update the machine runs,
// which is once no popup is in front.
class MapShowScreenState : public MapViewState {
public:
    using MapViewState::MapViewState;
    // _data (may be null) is deleted here once used.
    void Start(int32_t _kind, int32_t* _data);
    void Update(float _dt) override;
};

} // namespace Kelvane::Fizzgrove
