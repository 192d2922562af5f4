#pragma once
#include "engine/Core/Vector.h"
#include "engine/Signals/Signal.h"
#include "source/gui/TouchInputManager.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

class ISwapTargetTouchCB;

// The circle beside the launcher whose tap swaps the loaded and next bubbles.
// A touch that begins inside it is swallowed until it ends, so the launcher
// below never sees it.
class SwapTargetTouch : public ITouchHandler {
public:
    SwapTargetTouch(ISwapTargetTouchCB* _callback, const Engine::Vec2& _centre, float _radius);

    bool OnTouchBegin(const Engine::Vec2& _position) override;
    bool OnTouchMove(const Engine::Vec2&) override { return m_consumed; }
    bool OnTouchEnd(const Engine::Vec2&) override { return m_consumed; }

    const Engine::Vec2& GetCentre() const { return m_centre; }

    // Emitted after each tap inside the circle has been passed on.
    Crosslane_Legacy::Signal0 m_touched;

private:
    // Whole-pixel centre and squared distance, so a tap exactly on the rim counts.
    bool IsInside(const Engine::Vec2& _position) const;

    ISwapTargetTouchCB* m_callback;
    uint32_t m_squaredRadius;
    bool m_consumed = false;
    Engine::Vec2 m_centre;
};

} // namespace Kelvane::Fizzgrove
