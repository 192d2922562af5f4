/*
 * Sits between the touch input manager and the map, and forwards each touch only while it is
 * enabled.
 */
#pragma once
#include "source/gui/TouchInputManager.h"
#include "source/screens/Map/IMapTouchHandlerListener.h"

namespace Kelvane::Fizzgrove {

// Passes the map's touches to its listener (the map's state machine); while
// disabled it takes none.
class MapTouchHandler : public ITouchHandler {
public:
    // The listener is neither checked nor owned: it must not be null and has to outlive this
    // handler.
    explicit MapTouchHandler(IMapTouchHandlerListener* _listener) : m_listener(_listener) {}

    void SetEnabled(bool _enabled) { m_enabled = _enabled; }
    bool OnTouchBegin(const Engine::Vec2& _position) override
    {
        // When disabled, the test stops before the listener and answers false, which differs from
        // a state machine without a listener, whose answer is true.
        return m_enabled && m_listener->OnTouchBegin(_position);
    }
    bool OnTouchMove(const Engine::Vec2& _position) override { return m_enabled && m_listener->OnTouchMove(_position); }
    bool OnTouchEnd(const Engine::Vec2& _position) override { return m_enabled && m_listener->OnTouchEnd(_position); }
    bool OnTwoTouchBegin(const Engine::Vec2& _first, const Engine::Vec2& _second) override
    {
        return m_enabled && m_listener->OnTwoTouchBegin(_first, _second);
    }
    bool OnTwoTouchMove(const Engine::Vec2& _first, const Engine::Vec2& _second) override
    {
        return m_enabled && m_listener->OnTwoTouchMove(_first, _second);
    }
    bool OnTwoTouchEnd(const Engine::Vec2& /*_first*/, const Engine::Vec2& /*_second*/) override
    {
        // The listener's version takes no positions, so both are dropped.
        return m_enabled && m_listener->OnTwoTouchEnd();
    }

private:
    IMapTouchHandlerListener* m_listener;
    bool m_enabled = true;
};

} // namespace Kelvane::Fizzgrove
