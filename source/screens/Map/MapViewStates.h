#pragma once
#include "engine/Core/Vector.h"
#include "engine/Signals/SignalListener.h"
#include "source/screens/Map/IMapTouchHandlerListener.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Kelvane::Engine {
class Object;
class Screen;
} // namespace Kelvane::Engine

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
    // False while the screen cannot open yet (a transition runs): ask again later.
    virtual bool ShowQueuedScreen(int32_t _kind, const int32_t* _data) = 0;
    // Opens the special screen of _kind as a popup; the answer is what the state does
    // next: wait for _shown to close, try again, or hand back at once.
    enum eSpecialResult : int32_t { eSpecial_Retry = 0, eSpecial_Shown = 1, eSpecial_Nothing = 3 };
    virtual eSpecialResult OpenSpecialScreen(int32_t _kind, Engine::Screen*& _shown) = 0;
    // Shows the interstitial advert after a quit level when the settings, the advert
    // and the connection allow it; false when none shows.
    virtual bool ShowInterstitialAdvert() = 0;
    // The interstitial has closed: the map's music comes back and the script goes on.
    virtual void OnInterstitialFinished() = 0;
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

// Walks the avatar along a path and hands control back when it arrives. A second
// start during a walk is ignored. Its link to the avatar's arrival goes with either.
class MapMoveAvatarState : public MapViewState, public Crosslane_Legacy::SignalListener {
public:
    using MapViewState::MapViewState;
    void Start(IMapAvatar* _avatar, const std::vector<Engine::Vec2>& _path, int32_t _durationMs);
    void Update(float _dt) override;

private:
    void OnArrived() { m_arrived = true; }
    void StopListening();

    IMapAvatar* m_avatar = nullptr;
    bool m_moving = false;
    bool m_arrived = false;
};

// Opens a queued screen at its first update (again each update while the HUD
// refuses it), then hands control back at the next update the machine runs, which
// is once the screen has closed. Its data lives until the screen opened.
class MapShowScreenState : public MapViewState {
public:
    using MapViewState::MapViewState;
    void Start(int32_t _kind, int32_t* _data);
    void Update(float _dt) override;

private:
    std::unique_ptr<int32_t> m_data;
    bool m_shown = false;
    int32_t m_kind = 0;
};

// The map names no tutorial of its own, so Start keeps neither the id nor the flag
// and the state goes straight to its last phase: it hands control back at its first
// update.
class MapTutorialState : public MapViewState {
public:
    using MapViewState::MapViewState;
    void Start(int32_t /*_tutorialId*/, bool /*_flag*/) {}
    void Update(float _dt) override;
};

// Opens one special screen, waits until it has closed and screens may be shown
// again, then hands control back.
class MapSpecialScreenState : public MapViewState {
public:
    enum ePhase : int32_t { ePhase_Open = 0, ePhase_WaitClose = 1, ePhase_WaitScreens = 2, ePhase_HandBack = 3 };

    using MapViewState::MapViewState;
    void Start(int32_t _kind);
    void Update(float _dt) override;
    int32_t GetKind() const { return m_kind; }
    int32_t GetPhase() const { return m_phase; }

private:
    Engine::Screen* m_shownScreen = nullptr;
    int32_t m_kind = 0;
    int32_t m_phase = ePhase_HandBack;
};

// Shows the interstitial advert after a quit level and waits for its end; with
// none to show it hands control back at once.
class MapAdvertDisplayingState : public MapViewState {
public:
    using MapViewState::MapViewState;
    ~MapAdvertDisplayingState() override { StopListening(); }
    void Enter() override;
    void Update(float _dt) override;
    void Exit() override { StopListening(); }

private:
    void OnAdFinished(Engine::Object* _provider);
    void StopListening();
    bool m_listening = false;
    bool m_handingBack = false;
};

} // namespace Kelvane::Fizzgrove
