#pragma once
#include "engine/Core/Vector.h"
#include "source/game/TouchInputManager.h"

namespace Kelvane::Fizzgrove {

class ISwapTargetTouchCB;

// The touch area that swaps the launcher's loaded and next bubbles. Least form: it
// holds its place among the level's touch handlers and takes no touch yet.
class SwapTargetTouch : public ITouchHandler {
public:
    SwapTargetTouch(ISwapTargetTouchCB* _callback, const Engine::Vec2& _centre, float _radius)
        : m_callback(_callback), m_centre(_centre), m_radius(_radius)
    {
    }

    bool OnTouchBegin(const Engine::Vec2&) override { return false; }
    bool OnTouchMove(const Engine::Vec2&) override { return false; }
    bool OnTouchEnd(const Engine::Vec2&) override { return false; }

    const Engine::Vec2& GetCentre() const { return m_centre; }
    float GetRadius() const { return m_radius; }

private:
    [[maybe_unused]] ISwapTargetTouchCB* m_callback;
    Engine::Vec2 m_centre;
    float m_radius;
};

} // namespace Kelvane::Fizzgrove
