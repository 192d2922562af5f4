#pragma once
#include "engine/Core/Vector.h"

#include <cstdint>
#include <vector>

namespace Kelvane::Fizzgrove {

class ICannonViewCB;
class PhysicsWorld;

// One straight stretch of a predicted shot path, in pixels.
struct AimSegment {
    Engine::Vec2 start;
    Engine::Vec2 end;
};

// A shot's predicted path through the level's physics world, stretch by
// stretch, as the aim line draws it.
struct AimPath {
    // The line's budget: at most this many pixels, and after this many
    // reflections at most 150 pixels more.
    static constexpr float kCutLength = 150.0f;

    std::vector<AimSegment> segments;
    // The last stretch's ray met something within the length left.
    bool lastRayHit = false;
    // Where the last ray met something beyond the length left; (0, 0) otherwise.
    Engine::Vec2 farPoint{0.0f, 0.0f};
    Engine::Vec2 innerHit{0.0f, 0.0f};

    // Predicts a shot of the bubble kind from the pixel origin along the unit
    // screen direction (y down), tracing each stretch with three rays. The
    // board's rotating flag and ray mode are the ones the shot traces with, so
    // the path meets and reflects off what the shot will. The aim width (the
    // launcher's power, 0 to 1) narrows the shot's core: at 1 it is a fifth of a
    // bubble.
    void Build(PhysicsWorld& _world, ICannonViewCB& _board, const Engine::Vec2& _origin, const Engine::Vec2& _direction,
               int32_t _kind, float _maxLength, int32_t _bounceBudget, float _aimWidth);
    // The pixels the segments cover.
    float GetLength() const;
};

} // namespace Kelvane::Fizzgrove
