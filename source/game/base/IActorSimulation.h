#pragma once
#include "engine/Core/Vector.h"

#include <cstdint>

class b2Body;
class b2Fixture;
class b2World;

namespace Kelvane::Fizzgrove {

// One fixture an actor owns on a body shared with other actors (the spinning
// board's body), as the collider factories report it.
struct ColliderFixture {
    b2Fixture* fixture;
    // The fixture's position relative to the shared body's origin, in metres.
    Engine::Vec2 offset;
    // The extra offset the factory gave the shape within its cell, in metres
    // (0 for circles).
    Engine::Vec2 shapeOffset;
};

// The physics part of an actor: its own body, or fixtures on a shared body.
class IActorSimulation {
public:
    // The actor's own body; null when it only has fixtures on a shared body.
    virtual b2Body* GetBody() = 0;
    virtual ~IActorSimulation() = default;
    // Takes the body (destroying what was held before).
    virtual void SetBody(b2World* _world, b2Body* _body) = 0;
    // Takes the fixture array, allocated with new[], and its count
    // (destroying what was held before).
    virtual void SetBodies(ColliderFixture* _fixtures, uint32_t _count) = 0;
};

} // namespace Kelvane::Fizzgrove
