#pragma once
#include "engine/Core/Vector.h"
#include "source/game/base/IActorSimulation.h"

#include <cstdint>

class b2Body;
class b2World;

namespace Kelvane::Fizzgrove {

class ActorPackBubble;
class PhysicsWorld;

// Builds the collider of each board-bubble shape (1-13) at a screen position,
// with the bubble as the fixtures' user data. On a spinning level the collider
// is fixtures on the shared board body: the call returns null and a new array
// of them (two for the chevrons); otherwise it returns a kinematic body of its
// own and no array (count 0).
class IPackColliderFactory {
public:
    // Shapes 1 and 13: a bubble circle.
    virtual b2Body* CreateBubbleCircle(ActorPackBubble* _bubble, const Engine::Vec2& _position,
                                       ColliderFixture** _fixtures, int32_t* _count) = 0;
    virtual b2Body* CreateBubbleCircleAlt(ActorPackBubble* _bubble, const Engine::Vec2& _position,
                                          ColliderFixture** _fixtures, int32_t* _count) = 0;
    // Shape 2: a one-pixel box that meets nothing and carries no user data.
    virtual b2Body* CreateEmptyCollider(ActorPackBubble* _bubble, const Engine::Vec2& _position,
                                        ColliderFixture** _fixtures, int32_t* _count) = 0;
    // Shapes 3 and 4: boxes over two cells (centred one radius right) and three cells.
    virtual b2Body* CreateTwoCellBox(ActorPackBubble* _bubble, const Engine::Vec2& _position,
                                     ColliderFixture** _fixtures, int32_t* _count) = 0;
    virtual b2Body* CreateThreeCellBox(ActorPackBubble* _bubble, const Engine::Vec2& _position,
                                       ColliderFixture** _fixtures, int32_t* _count) = 0;
    // Shapes 5 and 6: triangles pointing up and down.
    virtual b2Body* CreateTriangleUp(ActorPackBubble* _bubble, const Engine::Vec2& _position,
                                     ColliderFixture** _fixtures, int32_t* _count) = 0;
    virtual b2Body* CreateTriangleDown(ActorPackBubble* _bubble, const Engine::Vec2& _position,
                                       ColliderFixture** _fixtures, int32_t* _count) = 0;
    // Shapes 7-10: the two- and three-cell boxes turned by -60 and +60 degrees.
    virtual b2Body* CreateTwoCellBoxDown(ActorPackBubble* _bubble, const Engine::Vec2& _position,
                                         ColliderFixture** _fixtures, int32_t* _count) = 0;
    virtual b2Body* CreateTwoCellBoxUp(ActorPackBubble* _bubble, const Engine::Vec2& _position,
                                       ColliderFixture** _fixtures, int32_t* _count) = 0;
    virtual b2Body* CreateThreeCellBoxDown(ActorPackBubble* _bubble, const Engine::Vec2& _position,
                                           ColliderFixture** _fixtures, int32_t* _count) = 0;
    virtual b2Body* CreateThreeCellBoxUp(ActorPackBubble* _bubble, const Engine::Vec2& _position,
                                         ColliderFixture** _fixtures, int32_t* _count) = 0;
    // Shapes 11 and 12: chevrons moved left and right.
    virtual b2Body* CreateChevronLeft(ActorPackBubble* _bubble, const Engine::Vec2& _position,
                                      ColliderFixture** _fixtures, int32_t* _count) = 0;
    virtual b2Body* CreateChevronRight(ActorPackBubble* _bubble, const Engine::Vec2& _position,
                                       ColliderFixture** _fixtures, int32_t* _count) = 0;
    virtual b2World* GetB2World() = 0;
    virtual PhysicsWorld* GetPhysicsWorld() = 0;

protected:
    ~IPackColliderFactory() = default;
};

} // namespace Kelvane::Fizzgrove
