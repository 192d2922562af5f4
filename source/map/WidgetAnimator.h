#pragma once
#include "engine/Core/SharedPtr.h"
#include "engine/Core/Class.h"

#include <cstdint>

namespace Kelvane::Engine {
class Node;
}

namespace Kelvane::Fizzgrove {

// Slides a node: y runs from where the node stands to a target at a speed in
// units per millisecond, never overshooting.
class WidgetAnimator : public Engine::Object {
    KELVANE_CLASS(WidgetAnimator, Object)

public:
    struct Value {
        float current = 0.0f;
        float target = 0.0f;
        bool done = true;
    };

    explicit WidgetAnimator(Engine::Node* _node) : m_node(_node) {}

    // y runs from the node's y to _target over _durationMs; done at once when
    // already there.
    void MoveY(float _target, float _durationMs);
    void Update(uint32_t _frameTime);

    const Value& GetY() const { return m_y; }
    bool IsDone() const { return m_y.done; }

private:
    static bool Advance(Value& _value, float _step);

    Engine::Node* m_node; // the widget that owns the animator
    Value m_y;
    float m_ySpeed = 0.0f;
};

} // namespace Kelvane::Fizzgrove
