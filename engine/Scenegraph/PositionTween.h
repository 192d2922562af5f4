#pragma once
#include "engine/Core/Vector.h"

#include <cstdint>

namespace Kelvane::Engine {

class Node;

// Moves one node's position in a straight line after a delay, optionally looping
// (the delay is waited again on every pass); advanced by its owner in ms.
struct PositionTween {
    explicit PositionTween(Node* _target) : target(_target) {}

    void Start(const Vec2& _from, const Vec2& _to, int32_t _duration, bool _loop, int32_t _delay);
    void Update(uint32_t _dt);

    Node* target; // not owned
    int32_t duration = 0;
    int32_t delay = 0;
    uint32_t elapsed = 0;
    float previousPercent = 0.0f;
    float percent = 0.0f;
    bool done = true;
    bool loop = false;
    Vec2 start;
    Vec2 end;
    Vec2 current;
    Vec2 delta;
};

} // namespace Kelvane::Engine
