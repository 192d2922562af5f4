#pragma once
#include "engine/Core/Vector.h"
#include "source/game/base/IActorSimulation.h"

#include <cstdint>

class b2Body;

namespace Kelvane::Fizzgrove {

class IActor;
class PhysicsWorld;

// Builds bodies and colliders of a given size for the actors that need one.
// Positions are screen pixels; radius indexes pick from kBubbleSizes. On a
// spinning level a collider is a fixture on the shared board body: the call
// returns null and a new one-entry fixture array; otherwise it returns a
// kinematic body of its own and no array.
class IColliderBodyFactory {
public:
    virtual b2Body* CreateCircleCollider(void* _userData, const Engine::Vec2& _position, int32_t _category,
                                         int32_t _radiusIndex, ColliderFixture** _fixtures, int32_t* _count) = 0;
    // A box of half-extents (0.9 r, r), turned by _angle radians.
    virtual b2Body* CreateSquareCollider(void* _userData, const Engine::Vec2& _position, int32_t _category,
                                         uint32_t _radiusIndex, ColliderFixture** _fixtures, int32_t* _count,
                                         float _angle) = 0;
    // A box of half-extents (0.9 x, y) pixels, turned by _angle radians.
    virtual b2Body* CreateBoxCollider(void* _userData, const Engine::Vec2& _position, int32_t _category,
                                      const Engine::Vec2& _halfSize, ColliderFixture** _fixtures, int32_t* _count,
                                      float _angle) = 0;
    // A circle on a kinematic body of its own, always, meeting falling bubbles only.
    virtual b2Body* CreateCircleBody(void* _userData, const Engine::Vec2& _position, int32_t _category,
                                     int32_t _radiusIndex) = 0;
    // Destroys the body or fixtures the actor's simulation holds, then disposes the actor.
    virtual void DestroyCollider(IActor* _holder) = 0;
    virtual PhysicsWorld* GetPhysicsWorld() = 0;
    virtual ~IColliderBodyFactory() = default;
};

} // namespace Kelvane::Fizzgrove
