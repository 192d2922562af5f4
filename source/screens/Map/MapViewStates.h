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
    // The offset SetViewOffset would give the view as it stands.
    virtual Engine::Vec2 GetViewOffset() const = 0;
    // A one-off animation on the map: over the first level behind the gate of an area,
    // or over a level's marker. False when it cannot play (its art is not loaded).
    enum eAnimation : int32_t { eAnimation_GateUnlocked = 0, eAnimation_HardLevel = 1 };
    virtual bool PlayMapAnimation(eAnimation _animation, int32_t _subject) = 0;
    virtual void StopMapAnimation() = 0;
    // The gate of the area has opened on the map: the first level behind it is unlocked
    // (when the gate popup has not done it) and its marker shows it.
    virtual void OnGateUnlockedShown(int32_t _areaId) = 0;
    // The gate popup of the area has closed: an opened gate queues its sequence.
    virtual void OnGatePopupClosed(int32_t _areaId) = 0;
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
// releases the level marker under the finger, and a flick keeps the map gliding
// with a per-frame damping once the finger is up.
class UserInteractionState : public MapViewState, public IMapTouchHandlerListener {
public:
    // Squared movement in screen points after which a touch is a drag, not a tap.
    static constexpr float kDragThresholdSquared = 200.0f;
    // Each frame without a finger keeps this share of the glide.
    static constexpr float kGlideDamping = 0.9f;
    // The glide stops once its squared speed is no more than this.
    static constexpr float kGlideStopSquared = 1.0f;

    using MapViewState::MapViewState;
    void Enter() override;
    void Update(float _dt) override;
    bool OnTouchBegin(const Engine::Vec2& _position) override;
    bool OnTouchMove(const Engine::Vec2& _position) override;
    bool OnTouchEnd(const Engine::Vec2& _position) override;
    bool OnTwoTouchBegin(const Engine::Vec2& /*_first*/, const Engine::Vec2& /*_second*/) override { return true; }
    bool OnTwoTouchMove(const Engine::Vec2& /*_first*/, const Engine::Vec2& /*_second*/) override { return true; }
    bool OnTwoTouchEnd() override { return true; }

    bool IsDragging() const { return m_dragging; }
    // The last movement step of the drag (previous point minus new), what the glide runs on.
    const Engine::Vec2& GetVelocity() const { return m_velocity; }

private:
    Engine::Vec2 m_start{0.0f, 0.0f};
    Engine::Vec2 m_last{0.0f, 0.0f};
    Engine::Vec2 m_velocity{0.0f, 0.0f};
    bool m_touching = false;
    bool m_dragging = false;
};

// Hands control back at its first update: the end of a command that needs no state
// of its own.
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

// Pans the view from where it stands to a target offset, eased, then hands control back.
// The world view has one scale, so the zoom stays as it is.
class MapPanAndZoomState : public MapViewState {
public:
    using MapViewState::MapViewState;
    void Start(const Engine::Vec2& _target, int32_t _durationMs);
    void Update(float _dt) override;

private:
    Engine::Vec2 m_start{0.0f, 0.0f};
    Engine::Vec2 m_target{0.0f, 0.0f};
    float m_durationMs = 0.0f;
    float m_elapsedMs = 0.0f;
};

// Plays one map animation for its time, then runs what follows it once and hands
// control back. Art that cannot play costs no wait.
class MapAnimationState : public MapViewState {
public:
    MapAnimationState(MapStateMachine* _machine, IMapViewStateOwner::eAnimation _animation, float _durationMs)
        : MapViewState(_machine), m_animation(_animation), m_durationMs(_durationMs) {}
    void Start(int32_t _subject);
    void Update(float _dt) override;
    void Exit() override;
    bool IsPlaying() const { return m_playing; }

protected:
    virtual void OnFinished() {}
    int32_t m_subject = 0;

private:
    IMapViewStateOwner::eAnimation m_animation;
    float m_durationMs;
    float m_elapsedMs = 0.0f;
    bool m_started = false;
    bool m_playing = false;
    bool m_finished = false;
};

// The gate of an area opens on the map; the first level behind it ends unlocked.
class MapPlayGateUnlockedAnimationState : public MapAnimationState {
public:
    static constexpr float kDurationMs = 1500.0f;
    explicit MapPlayGateUnlockedAnimationState(MapStateMachine* _machine)
        : MapAnimationState(_machine, IMapViewStateOwner::eAnimation_GateUnlocked, kDurationMs) {}

protected:
    void OnFinished() override;
};

// The celebration over a hard level the player has just won for the first time.
class MapHardLevelCompletionCelebrationState : public MapAnimationState {
public:
    static constexpr float kDurationMs = 1200.0f;
    explicit MapHardLevelCompletionCelebrationState(MapStateMachine* _machine)
        : MapAnimationState(_machine, IMapViewStateOwner::eAnimation_HardLevel, kDurationMs) {}
};

// Follows the gate popup of an area: the machine runs it only once the popup has
// closed, so its first update is done and lets an opened gate queue its sequence.
class MapGateScreenState : public MapViewState {
public:
    using MapViewState::MapViewState;
    void Start(int32_t _areaId);
    void Update(float _dt) override;

private:
    int32_t m_areaId = 0;
    bool m_done = false;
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
// again, then hands control back in that same update.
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
