#pragma once
#include "engine/Core/Quaternion.h"
#include "engine/Core/Vector.h"
#include "engine/Signals/Signal.h"
#include "source/gui/IGameComponent.h"
#include "source/gui/TouchInputManager.h"
#include "source/game/levelfile/BubbleBase.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Kelvane::Fizzgrove {

class CannonAITouchHandler;
class CannonAudio;
class ICannonTouchHandler;

// One shot as the launcher fires it; valid during the callback only.
struct ShotDescription {
    // Further unit directions, each fired as a shot of its own.
    std::vector<Engine::Vec2> extraDirections;
    uint32_t extraCount = 0;
    float speed = 1.0f;
    // The player's shot: it counts against the shots left.
    bool counted = true;
    // Pixels.
    Engine::Vec2 origin{0.0f, 0.0f};
    Engine::Vec2 direction{0.0f, -1.0f};
    BubbleBase::BubbleType bubble;
};

// Where the launcher's shots go: the level.
class ICannonCB {
public:
    virtual void OnCannonFired(ShotDescription& _shot) = 0;

protected:
    ~ICannonCB() = default;
};

// The launcher at the bottom of the screen. It owns the aiming handler the
// player's setting picks (point or sling-shot aiming, swapped the frame after
// the setting changes), eases its aim angle and pull toward the handler's,
// keeps the loaded bubble and hands each valid release to its ICannonCB as a
// ShotDescription. Any part of the level locks it with a bit; while a bit is
// set the player cannot fire. Angles are radians, 0 straight up, positive to
// the right; positions pixels, y down.
class Cannon : public IGameComponent, public ITouchHandler {
public:
    static constexpr float kMaxPull = 65.0f;

    using LockChangedSignal = Crosslane_Legacy::Signal2<bool, uint32_t>;

    Cannon(ICannonCB* _callback, const Engine::Vec2& _basePosition);
    ~Cannon() override;
    Cannon(const Cannon&) = delete;
    Cannon& operator=(const Cannon&) = delete;

    // Eases the aim and pull, runs the recoil and follows the aiming setting;
    // nothing while driven externally.
    void Update(uint32_t _dtMs) override;

    // Touches go to the user's aiming handler.
    bool OnTouchBegin(const Engine::Vec2& _position) override;
    bool OnTouchMove(const Engine::Vec2& _position) override;
    bool OnTouchEnd(const Engine::Vec2& _position) override;

    // Hands the loaded bubble to the callback along the aim (power in (0, 1] only).
    void Fire();
    // Kind-42 bubbles keep within 45 degrees of straight up. The aim direction.
    Engine::Vec2 SetAimAngle(float _radians);
    // The aim takes the active handler's aim at once.
    void UpdateAimAngle();

    void AddLock(uint32_t _bits);
    void RemoveLock(uint32_t _bits);
    bool IsUnlocked() const { return m_lockMask == 0; }
    uint32_t GetLockMask() const { return m_lockMask; }
    LockChangedSignal& GetLockChangedSignal() { return m_lockChanged; }

    // Loads the bubble at full pull, so the launcher springs forward.
    void LoadBubble(const BubbleBase::BubbleType& _type);
    void SetLoadedBubble(const BubbleBase::BubbleType& _type) { m_loadedBubble = _type; }
    const BubbleBase::BubbleType& GetLoadedBubble() const { return m_loadedBubble; }
    void StartRecoil(bool _mirrored);
    void CancelAim();

    const Engine::Vec2& GetPosition() const { return m_position; }
    const Engine::Quaternion& GetAimRotation() const { return m_aimRotation; }
    float GetMaxPull() const { return kMaxPull; }
    float GetPower() const { return m_power; }
    float GetAimAngle() const { return m_aimAngle; }
    const Engine::Vec2& GetAimDirection() const { return m_aimDirection; }
    // The side shots' directions of a spread bubble: -1 left of the aim, +1 right.
    Engine::Vec2 GetSpreadDirection(int32_t _side) const;
    float GetPull() const { return m_pull; }
    float GetDisplayPull() const { return m_displayPull; }
    // 1 point aiming, 0 sling-shot aiming.
    int32_t GetAimMode() const { return m_aimMode; }
    ICannonTouchHandler* GetActiveHandler() const { return m_activeHandler; }
    bool IsTouching() const { return m_touching; }
    void SetTouching(bool _touching) { m_touching = _touching; }
    void SetDrivenExternally(bool _on) { m_drivenExternally = _on; }

    // The pull (truncated) while it exceeds 50 pixels and the aim moves.
    Crosslane_Legacy::Signal1<uint32_t> m_stretched;
    Crosslane_Legacy::Signal0 m_fired;

private:
    // Replaces the user's handler with the one the player's setting asks for.
    void CreateUserTouchHandler();
    void OnAimChanged(uint32_t _value);
    void UpdatePull(uint32_t _dtMs);
    void UpdateRecoil(uint32_t _dtMs);
    float TargetAngle();

    ICannonTouchHandler* m_activeHandler = nullptr;
    std::unique_ptr<CannonAITouchHandler> m_aiHandler;
    ICannonCB* m_callback;
    std::unique_ptr<ICannonTouchHandler> m_userHandler;
    std::unique_ptr<CannonAudio> m_audio;
    int32_t m_aimMode = 1;
    float m_aimAngle = 0.0f;
    float m_pull = 0.0f;
    float m_power = 0.0f;
    float m_displayPull = 0.0f;
    uint32_t m_recoilElapsedMs = 0;
    uint32_t m_lockMask = 0;
    bool m_touching = false;
    bool m_drivenExternally = false;
    bool m_recoiling = false;
    bool m_recoilMirrored = false;
    BubbleBase::BubbleType m_loadedBubble{1, 0, 0};
    Engine::Vec2 m_aimDirection{0.0f, -1.0f};
    Engine::Vec2 m_basePosition;
    Engine::Vec2 m_position;
    Engine::Quaternion m_aimRotation{0.0f, 0.0f, 0.0f, 1.0f};
    LockChangedSignal m_lockChanged;
};

} // namespace Kelvane::Fizzgrove
