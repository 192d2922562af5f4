/*
 * Declares the one object through which actors and board bubbles get their physics shapes, behind
 * two factory interfaces. The first group of methods takes untyped user data and a category from
 * the caller; the second takes a pack bubble and picks the category and measurements itself. Both
 * draw on the same PhysicsWorld, which the layer owns, so colliders from either group meet in one
 * simulation.
 */
#pragma once
#include "source/game/base/IColliderBodyFactory.h"
#include "source/game/base/IPackColliderFactory.h"

#include <cstdint>

namespace Kelvane::Engine {
// Only a pointer to Node appears here, so the declaration is enough and the engine header stays
// out.
class Node;
}

namespace Kelvane::Fizzgrove {

// The level's physics layer: owns the level's PhysicsWorld on the 640 x 1040
// physics screen, steps it every frame and builds colliders for the actors.
// Made by the level set-up before the board, walls and actors, deleted after
// them. Board colliders use category 0x0002 (0x1000 for triangle pieces) and
// meet everything but their own category.
class GameSimulationLayer : public IColliderBodyFactory, public IPackColliderFactory {
public:
    // A spinning level (objective type 5) carries its board on one shared
    // body. The node is not used.
    GameSimulationLayer(bool _spinLevel, Engine::Node* _node);
    // Deletes the world, after which pointers obtained from GetPhysicsWorld or GetB2World are
    // dangling.
    ~GameSimulationLayer() override;
    // A copy would hold the same world pointer, and the second destructor would delete it again.
    GameSimulationLayer(const GameSimulationLayer&) = delete;
    GameSimulationLayer& operator=(const GameSimulationLayer&) = delete;

    // Fixed 16 ms steps, then one step for the rest.
    void Update(uint32_t _dtMs);

    // _radiusIndex selects a size from a table and is no length in pixels. _fixtures and _count
    // are outputs.
    b2Body* CreateCircleCollider(void* _userData, const Engine::Vec2& _position, int32_t _category,
                                 int32_t _radiusIndex, ColliderFixture** _fixtures, int32_t* _count) override;
    b2Body* CreateSquareCollider(void* _userData, const Engine::Vec2& _position, int32_t _category,
                                 uint32_t _radiusIndex, ColliderFixture** _fixtures, int32_t* _count,
                                 float _angle) override;
    // For sizes outside the table: the half size is given directly, in the same order of width and
    // height as the box.
    b2Body* CreateBoxCollider(void* _userData, const Engine::Vec2& _position, int32_t _category,
                              const Engine::Vec2& _halfSize, ColliderFixture** _fixtures, int32_t* _count,
                              float _angle) override;
    b2Body* CreateCircleBody(void* _userData, const Engine::Vec2& _position, int32_t _category,
                             int32_t _radiusIndex) override;
    // Works through the holder alone, so it takes the actor and not the body that a create call
    // returned.
    void DestroyCollider(IActor* _holder) override;
    // Lends the world without giving up ownership; callers must not delete it.
    PhysicsWorld* GetPhysicsWorld() override { return m_physicsWorld; }
    b2World* GetB2World() override;

    // From here on the bubble becomes the collider's user data, except in CreateEmptyCollider, so
    // a contact can be traced back to it.
    b2Body* CreateBubbleCircle(ActorPackBubble* _bubble, const Engine::Vec2& _position, ColliderFixture** _fixtures,
                               int32_t* _count) override;
    b2Body* CreateBubbleCircleAlt(ActorPackBubble* _bubble, const Engine::Vec2& _position,
                                  ColliderFixture** _fixtures, int32_t* _count) override;
    b2Body* CreateEmptyCollider(ActorPackBubble* _bubble, const Engine::Vec2& _position, ColliderFixture** _fixtures,
                                int32_t* _count) override;
    // The shapes of several cells belong to one bubble. _position is the centre of that bubble's
    // cell, not of the whole shape.
    b2Body* CreateTwoCellBox(ActorPackBubble* _bubble, const Engine::Vec2& _position, ColliderFixture** _fixtures,
                             int32_t* _count) override;
    b2Body* CreateThreeCellBox(ActorPackBubble* _bubble, const Engine::Vec2& _position, ColliderFixture** _fixtures,
                               int32_t* _count) override;
    b2Body* CreateTriangleUp(ActorPackBubble* _bubble, const Engine::Vec2& _position, ColliderFixture** _fixtures,
                             int32_t* _count) override;
    b2Body* CreateTriangleDown(ActorPackBubble* _bubble, const Engine::Vec2& _position, ColliderFixture** _fixtures,
                               int32_t* _count) override;
    // Down and Up name the two slants of 60 degrees, one with a negative angle and one with a
    // positive.
    b2Body* CreateTwoCellBoxDown(ActorPackBubble* _bubble, const Engine::Vec2& _position,
                                 ColliderFixture** _fixtures, int32_t* _count) override;
    b2Body* CreateTwoCellBoxUp(ActorPackBubble* _bubble, const Engine::Vec2& _position, ColliderFixture** _fixtures,
                               int32_t* _count) override;
    b2Body* CreateThreeCellBoxDown(ActorPackBubble* _bubble, const Engine::Vec2& _position,
                                   ColliderFixture** _fixtures, int32_t* _count) override;
    b2Body* CreateThreeCellBoxUp(ActorPackBubble* _bubble, const Engine::Vec2& _position,
                                 ColliderFixture** _fixtures, int32_t* _count) override;
    // May return a body or fill the fixtures; when a body is returned, the fixture outputs are
    // null and 0.
    b2Body* CreateChevronLeft(ActorPackBubble* _bubble, const Engine::Vec2& _position, ColliderFixture** _fixtures,
                              int32_t* _count) override;
    b2Body* CreateChevronRight(ActorPackBubble* _bubble, const Engine::Vec2& _position, ColliderFixture** _fixtures,
                               int32_t* _count) override;

private:
    // Shared by the straight and slanted boxes. _cells is the length in cells, _centreOffset the
    // way from the bubble's cell centre to the box centre, and _angle is in radians.
    b2Body* CreateBubbleBox(ActorPackBubble* _bubble, const Engine::Vec2& _position, float _cells,
                            const Engine::Vec2& _centreOffset, float _angle, ColliderFixture** _fixtures,
                            int32_t* _count);
    b2Body* CreateChevron(ActorPackBubble* _bubble, const Engine::Vec2& _position, bool _mirrored,
                          ColliderFixture** _fixtures, int32_t* _count);

    // Owned; set once in the constructor and kept until the destructor.
    PhysicsWorld* m_physicsWorld;
};

} // namespace Kelvane::Fizzgrove
