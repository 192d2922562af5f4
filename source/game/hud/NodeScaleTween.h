#pragma once
#include "engine/Core/SharedPtr.h"

#include <cstdint>

namespace Kelvane::Engine {
class Node;
}

namespace Kelvane::Fizzgrove {

// Scales one node uniformly from one value to another over a time, after a
// delay; the tween holds the node until it is deleted.
class NodeScaleTween {
public:
    explicit NodeScaleTween(Engine::Node* _node);

    // The node stands at _from until the delay has passed, then scales linearly
    // to _to; with neither delay nor duration it stands at _to, finished, at once.
    void Start(uint32_t _durationMs, uint32_t _delayMs, float _from, float _to);
    void Update(uint32_t _dtMs);
    bool IsFinished() const { return m_finished; }
    // The scale last given to the node; 1 before any start.
    float GetValue() const { return m_value; }

private:
    void Apply();

    Engine::SharedPtr<Engine::Node> m_node;
    uint32_t m_durationMs = 0;
    uint32_t m_delayMs = 0;
    uint32_t m_elapsedMs = 0;
    float m_from = 1.0f;
    float m_to = 1.0f;
    float m_value = 1.0f;
    bool m_finished = true;
};

} // namespace Kelvane::Fizzgrove
