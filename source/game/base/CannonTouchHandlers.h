#pragma once
#include "engine/Core/Vector.h"
#include "engine/Signals/Signal.h"
#include "source/gui/TouchInputManager.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

class Cannon;

// An aiming handler of the launcher: it turns touches into an aim vector and
// a pull vector, and fires the launcher on a valid release. Positions are
// screen pixels, y down.
class ICannonTouchHandler : public ITouchHandler {
public:
    using AimChangedSignal = Crosslane_Legacy::Signal1<uint32_t>;

    virtual Engine::Vec2 GetPullVector() = 0;
    virtual Engine::Vec2 GetAimVector() = 0;
    virtual void ResetAim() = 0;
    // Emitted (with 0) each time a held aim moves.
    virtual AimChangedSignal& GetAimChangedSignal() = 0;
};

// Point aiming: touch where to shoot above the launcher, or drag below it; the
// aim fires on release. A resting finger builds the pull. It consumes every
// touch it is offered.
class CannonPointTouchHandler : public ICannonTouchHandler {
public:
    CannonPointTouchHandler(Cannon* _launcher, const Engine::Vec2& _anchor, int32_t _originOffset);

    bool OnTouchBegin(const Engine::Vec2& _position) override;
    bool OnTouchMove(const Engine::Vec2& _position) override;
    bool OnTouchEnd(const Engine::Vec2& _position) override;
    // The pull grows by 3 pixels for every full 10 ms past the first 10 a valid aim is held.
    void Update(uint32_t _dtMs) override;

    Engine::Vec2 GetPullVector() override { return m_pullVector; }
    Engine::Vec2 GetAimVector() override { return m_aimVector; }
    void ResetAim() override;
    AimChangedSignal& GetAimChangedSignal() override { return m_aimChanged; }

private:
    // Starts an aim in the upper or the lower band; false when the touch is in neither.
    bool BeginAim(const Engine::Vec2& _touch);
    // From the origin towards the touch, mirrored in the lower band.
    Engine::Vec2 AimFrom(const Engine::Vec2& _touch) const;
    bool IsBandTouch(const Engine::Vec2& _touch, bool _lowerBand) const;

    Cannon* m_launcher;
    bool m_aimValid = false;
    bool m_lowerBand = false;
    Engine::Vec2 m_anchor;
    Engine::Vec2 m_origin;
    Engine::Vec2 m_touchPoint;
    Engine::Vec2 m_aimVector{0.0f, 0.0f};
    Engine::Vec2 m_pullVector;
    uint32_t m_chargeTimerMs = 0;
    AimChangedSignal m_aimChanged;
};

// Sling-shot aiming: grab the launcher and pull it back; it shoots opposite
// the pull on a long enough release below the launcher.
class CannonSlingShotTouchHandler : public ICannonTouchHandler {
public:
    CannonSlingShotTouchHandler(Cannon* _launcher, const Engine::Vec2& _anchor, int32_t _restOffset);

    // Takes only touches within 64 pixels of the rest point.
    bool OnTouchBegin(const Engine::Vec2& _position) override;
    bool OnTouchMove(const Engine::Vec2& _position) override;
    bool OnTouchEnd(const Engine::Vec2& _position) override;

    // Both are the rest point less the grab point.
    Engine::Vec2 GetPullVector() override { return m_restPoint - m_grabPoint; }
    Engine::Vec2 GetAimVector() override { return m_restPoint - m_grabPoint; }
    void ResetAim() override { m_grabPoint = m_restPoint; }
    AimChangedSignal& GetAimChangedSignal() override { return m_aimChanged; }

private:
    bool IsRelease() const;

    Cannon* m_launcher;
    Engine::Vec2 m_anchor;
    Engine::Vec2 m_restPoint;
    Engine::Vec2 m_grabPoint;
    bool m_grabbed = false;
    AimChangedSignal m_aimChanged;
};

// A handler of the same shape that takes no touch; its aim stays (0, 0).
class CannonAITouchHandler : public ICannonTouchHandler {
public:
    CannonAITouchHandler(Cannon* _launcher, const Engine::Vec2& _position)
        : m_launcher(_launcher)
        , m_position(_position)
    {
    }

    bool OnTouchBegin(const Engine::Vec2&) override { return false; }
    bool OnTouchMove(const Engine::Vec2&) override { return false; }
    bool OnTouchEnd(const Engine::Vec2&) override { return false; }
    Engine::Vec2 GetPullVector() override { return m_aimVector; }
    Engine::Vec2 GetAimVector() override { return m_aimVector; }
    void ResetAim() override {}
    AimChangedSignal& GetAimChangedSignal() override { return m_aimChanged; }

private:
    [[maybe_unused]] Cannon* m_launcher;
    [[maybe_unused]] Engine::Vec2 m_position;
    AimChangedSignal m_aimChanged;
    Engine::Vec2 m_aimVector{0.0f, 0.0f};
};

} // namespace Kelvane::Fizzgrove
