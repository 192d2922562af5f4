#pragma once
#include "engine/Core/Vector.h"

#include <cstdint>

namespace Kelvane::Engine {
class Node;
}

namespace Kelvane::Fizzgrove {

// Shakes a node about the position it had when the shaker was made: each cycle
// moves it out to +offset, back, out to -offset and back, in four equal linear
// legs. The node is borrowed; deleting the shaker puts it back at rest.
class ShakeNode {
public:
    explicit ShakeNode(Engine::Node* _target);
    virtual ~ShakeNode();
    ShakeNode(const ShakeNode&) = delete;
    ShakeNode& operator=(const ShakeNode&) = delete;

    virtual void Restart(bool _loop);
    // _repeats cycles of _periodMs each (without end with _loop), at most _offset away.
    virtual void Start(uint32_t _repeats, uint32_t _periodMs, bool _loop, const Engine::Vec3& _offset);
    // After the last cycle the node is exactly at rest.
    void Update(uint32_t _dtMs);

    bool IsActive() const { return m_active; }

private:
    Engine::Node* m_target;
    uint32_t m_repeats = 1;
    uint32_t m_period = 1000;
    uint32_t m_elapsed = 0;
    uint32_t m_cycle = 1;
    bool m_active = false;
    bool m_loop = false;
    Engine::Vec3 m_offset{1.0f, 0.0f, 0.0f};
    Engine::Vec3 m_restPosition{0.0f, 0.0f, 0.0f};
    Engine::Vec3 m_position{0.0f, 0.0f, 0.0f};
};

} // namespace Kelvane::Fizzgrove
