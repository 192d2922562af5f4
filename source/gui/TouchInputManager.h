#pragma once
#include "engine/Collections/Array.h"
#include "engine/Scenegraph/Node.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

// Game code that takes touches by priority rather than by place in the tree.
// Positions are screen pixels; true consumes the touch.
class ITouchHandler {
public:
    virtual ~ITouchHandler() = default;
    virtual bool OnTouchBegin(const Engine::Vec2& _position) = 0;
    virtual bool OnTouchMove(const Engine::Vec2& _position) = 0;
    virtual bool OnTouchEnd(const Engine::Vec2& _position) = 0;
    virtual bool OnTwoTouchBegin(const Engine::Vec2& /*_first*/, const Engine::Vec2& /*_second*/) { return false; }
    virtual bool OnTwoTouchMove(const Engine::Vec2& /*_first*/, const Engine::Vec2& /*_second*/) { return false; }
    virtual bool OnTwoTouchEnd(const Engine::Vec2& /*_first*/, const Engine::Vec2& /*_second*/) { return false; }
    // Once a frame, with the frame time in milliseconds, by whoever owns the handler.
    virtual void Update(uint32_t /*_frameTime*/) {}
};

// A node hit at every point that hands the touches it is offered to its
// handlers, highest priority first, stopping at the first that takes them.
class TouchInputManager : public Engine::Node {
    KELVANE_CLASS(TouchInputManager, Node)

public:
    // Kept ordered by priority, highest first; equal priorities keep their order.
    void AddTouchHandler(ITouchHandler* _handler, int32_t _priority);
    // The handler's first entry goes; nothing when it has none.
    void RemoveTouchHandler(ITouchHandler* _handler);

    bool HitTest(const Engine::Vec2& /*_local*/) override { return true; }
    bool OnTouchBegin(const Engine::Vec2& _touch, const Engine::Vec2& _local) override;
    void OnTouchMove(const Engine::Vec2& _touch, const Engine::Vec2& _local) override;
    void OnTouchEnd(const Engine::Vec2& _touch, const Engine::Vec2& _local, bool _cancelled) override;

private:
    struct Entry {
        ITouchHandler* handler;
        int32_t priority;
        bool operator==(const Entry&) const = default;
    };
    Engine::Array<Entry> m_handlers;
};

} // namespace Kelvane::Fizzgrove
