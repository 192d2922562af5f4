#pragma once
#include "source/gui/IGameComponent.h"
#include "source/gui/TouchInputManager.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

// Where a finger bomb's tap goes: the level.
class IFingerBombTouchCB {
public:
    virtual void OnFingerBomb(const Engine::Vec2& _position) = 0;

protected:
    ~IFingerBombTouchCB() = default;
};

// A tap anywhere in its area, from (0, 0) to (width, height), once enabled:
// the touch is held from its start and reported at its end.
class FingerBombTouch : public IGameComponent, public ITouchHandler {
public:
    FingerBombTouch(IFingerBombTouchCB* _callback, int32_t _width, int32_t _height)
        : m_width(_width)
        , m_height(_height)
        , m_callback(_callback)
    {
    }

    void Update(uint32_t /*_dtMs*/) override {}
    bool OnTouchBegin(const Engine::Vec2& _position) override;
    bool OnTouchMove(const Engine::Vec2& /*_position*/) override { return m_held; }
    bool OnTouchEnd(const Engine::Vec2& _position) override;

    void SetEnabled(bool _enabled) { m_enabled = _enabled; }

private:
    bool m_enabled = false;
    bool m_held = false;
    int32_t m_width;
    int32_t m_height;
    IFingerBombTouchCB* m_callback;
};

} // namespace Kelvane::Fizzgrove
