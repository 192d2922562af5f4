/*
 * Checks the Box2D colliders that the simulation layer creates for board bubbles and how they are
 * taken down again. On a flat level each collider is a kinematic body of its own; on a spinning
 * level no body is returned, and the caller gets an array of fixtures on one shared body together
 * with their offset from the rotation centre. A table of shapes runs through both modes, and
 * further tests cover materials and sizes, collision filtering, and what is destroyed when an
 * actor or its collider goes. Fixtures on the shared body are removed through the actor's
 * simulation, so they must be handed to it with SetBodies.
 */
#include "source/game/base/Box2DCompat.h"
#include "source/game/base/GameSimulationLayer.h"
#include "source/game/base/PhysicsWorld.h"
#include "source/game/actors/EntityManager.h"
#include "source/game/actors/tests/ProbeActor.h"

#include <gtest/gtest.h>


namespace Kelvane::Fizzgrove {
namespace {

using Engine::Vec2;

using BoardCollider = b2Body* (IPackColliderFactory::*)(ActorPackBubble*, const Vec2&, ColliderFixture**, int32_t*);

// One row per factory method. The same expectations are used for flat and spinning levels, so they
// may depend only on the shape and not on which body carries it.
struct ShapeCase {
    const char* name;
    // Called through the factory interface, so the layer's own implementation is the one that
    // runs.
    BoardCollider create;
    int32_t fixtures;
    uint16_t category;
    b2Shape::Type type;
    // Centre of the newest fixture's shape (a chevron's lower box), screen pixels from the position.
    Vec2 centre;
};

constexpr float kHeight = 100.45895f; // of the triangle pieces
// A triangle's centroid is the mean of its corners: two at 0.65 and one at -0.35 of the height
// give 0.95 / 3 * 100.459, about 31.8 pixels below the position. The triangle pointing down has
// the same value with the sign turned.
const ShapeCase kShapes[] = {
    {"circle", &IPackColliderFactory::CreateBubbleCircle, 1, 0x2, b2Shape::e_circle, Vec2(0, 0)},
    {"circle alt", &IPackColliderFactory::CreateBubbleCircleAlt, 1, 0x2, b2Shape::e_circle, Vec2(0, 0)},
    {"empty", &IPackColliderFactory::CreateEmptyCollider, 1, 0x0, b2Shape::e_polygon, Vec2(0, 0)},
    {"two cells", &IPackColliderFactory::CreateTwoCellBox, 1, 0x2, b2Shape::e_polygon, Vec2(29, 0)},
    {"three cells", &IPackColliderFactory::CreateThreeCellBox, 1, 0x2, b2Shape::e_polygon, Vec2(0, 0)},
    {"triangle up", &IPackColliderFactory::CreateTriangleUp, 1, 0x1000, b2Shape::e_polygon,
     Vec2(0, (0.65f + 0.65f - 0.35f) * kHeight / 3.0f)},
    {"triangle down", &IPackColliderFactory::CreateTriangleDown, 1, 0x1000, b2Shape::e_polygon,
     Vec2(0, (-0.65f - 0.65f + 0.35f) * kHeight / 3.0f)},
    {"two cells down", &IPackColliderFactory::CreateTwoCellBoxDown, 1, 0x2, b2Shape::e_polygon, Vec2(16, 26)},
    {"two cells up", &IPackColliderFactory::CreateTwoCellBoxUp, 1, 0x2, b2Shape::e_polygon, Vec2(-16, 26)},
    {"three cells down", &IPackColliderFactory::CreateThreeCellBoxDown, 1, 0x2, b2Shape::e_polygon, Vec2(0, 0)},
    {"three cells up", &IPackColliderFactory::CreateThreeCellBoxUp, 1, 0x2, b2Shape::e_polygon, Vec2(0, 0)},
    {"chevron left", &IPackColliderFactory::CreateChevronLeft, 2, 0x2, b2Shape::e_polygon, Vec2(-16, 26)},
    {"chevron right", &IPackColliderFactory::CreateChevronRight, 2, 0x2, b2Shape::e_polygon, Vec2(16, 26)},
};

// Works for circles and polygons only, as anything that is not a circle is cast to a polygon. Both
// centres are local to the body, so they go through the body's transform before they become screen
// pixels.
Vec2 ShapeCentre(const PhysicsWorld& _world, const b2Fixture* _fixture)
{
    const b2Shape* shape = _fixture->GetShape();
    const b2Vec2 local = shape->GetType() == b2Shape::e_circle ? static_cast<const b2CircleShape*>(shape)->m_p
                                                                : static_cast<const b2PolygonShape*>(shape)->m_centroid;
    return _world.WorldToScreen(_fixture->GetBody()->GetWorldPoint(local));
}

TEST(GameSimulationLayerColliders, OwnBodiesOnFlatLevelsFixturesOnTheSharedBodyWhenSpinning)
{
    ProbeLog log;
    ProbeActor probe(&log);
    // The factory only passes the bubble on as user data; a probe stands in for it.
    ActorPackBubble* bubble = reinterpret_cast<ActorPackBubble*>(static_cast<IActor*>(&probe));
    const Vec2 at(200.0f, 300.0f);
    for (const bool spin : {false, true}) {
        GameSimulationLayer layer(spin, nullptr);
        IPackColliderFactory& factory = layer;
        PhysicsWorld& world = *layer.GetPhysicsWorld();
        // Offsets are measured from this centre, so it is set before any collider is made. For the
        // position used here they come to (200 - 320, 300 - 400) = (-120, -100).
        world.SetRotationCentre(Vec2(320.0f, 400.0f));
        for (const ShapeCase& shape : kShapes) {
            SCOPED_TRACE(std::string(shape.name) + (spin ? " spinning" : " flat"));
            ColliderFixture* fixtures = nullptr;
            // Starts at -1 so that the 0 expected on a flat level must have been written by the
            // factory.
            int32_t count = -1;
            b2Body* body = (factory.*shape.create)(bubble, at, &fixtures, &count);
            const b2Fixture* first;
            if (spin) {
                ASSERT_EQ(body, nullptr);
                ASSERT_EQ(count, shape.fixtures);
                // Picks the newest fixture, which is the last in the array. On a flat level the
                // same one is the head of the body's list, because Box2D puts new fixtures in
                // front.
                first = fixtures[shape.fixtures - 1].fixture;
                for (int32_t i = 0; i < count; ++i) {
                    EXPECT_EQ(fixtures[i].fixture->GetBody(), world.GetRotationAnchor());
                    // Without density the fixtures add no mass to the body they share.
                    EXPECT_EQ(fixtures[i].fixture->GetDensity(), 0.0f);
                    EXPECT_EQ(Vec2(world.WorldToScreenVector(b2Vec2(fixtures[i].offset.x, fixtures[i].offset.y))),
                              at - Vec2(320.0f, 400.0f));
                }
                // The array belongs to the caller here. The fixtures it pointed to stay on the
                // shared body, so first remains valid below.
                delete[] fixtures;
            } else {
                ASSERT_NE(body, nullptr);
                EXPECT_EQ(count, 0);
                EXPECT_EQ(fixtures, nullptr);
                EXPECT_EQ(body->GetType(), b2_kinematicBody);
                EXPECT_EQ(world.WorldToScreen(body->GetPosition()), at);
                int32_t made = 0;
                for (const b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext(), ++made)
                    EXPECT_EQ(f->GetDensity(), 2.5f);
                EXPECT_EQ(made, shape.fixtures);
                first = body->GetFixtureList();
            }
            const b2Filter filter = first->GetFilterData();
            EXPECT_EQ(filter.categoryBits, shape.category);
            // The mask is the complement of the category, so colliders of the same category do not
            // meet: 0x2 gives 0xFFFD.
            EXPECT_EQ(filter.maskBits, uint16_t(~shape.category));
            EXPECT_EQ(first->GetType(), shape.type);
            // The empty collider has category 0 and carries no user data, so a hit could not be
            // traced to a bubble through it.
            EXPECT_EQ(Box2DCompat::GetUserData(const_cast<b2Fixture*>(first)),
                      shape.category == 0 ? nullptr : static_cast<void*>(&probe));
            const Vec2 centre = ShapeCentre(world, first) - at;
            EXPECT_NEAR(centre.x, shape.centre.x, 1e-3f);
            EXPECT_NEAR(centre.y, shape.centre.y, 1e-3f);
        }
    }
}

TEST(GameSimulationLayerColliders, ShapeMaterialsAndSizes)
{
    GameSimulationLayer layer(false, nullptr);
    ColliderFixture* none = nullptr;
    int32_t count = 0;
    const b2Fixture* circle = layer.CreateBubbleCircle(nullptr, Vec2(100, 100), &none, &count)->GetFixtureList();
    // Screen pixels become world units at 32 to 1, so a radius of 29 pixels is 0.90625.
    EXPECT_FLOAT_EQ(circle->GetShape()->m_radius, 29.0f / 32.0f);
    EXPECT_EQ(circle->GetFriction(), 1.0f);
    EXPECT_EQ(circle->GetRestitution(), 0.7f);
    const b2Fixture* small = layer.CreateCircleCollider(nullptr, Vec2(100, 100), 0x10, 3, &none, &count)->GetFixtureList();
    EXPECT_FLOAT_EQ(small->GetShape()->m_radius, 14.0f / 32.0f);
    EXPECT_EQ(small->GetFriction(), 0.5f);
    // The complement of category 0x10 in 16 bits.
    EXPECT_EQ(small->GetFilterData().maskBits, 0xFFEF);

    // Boxes: 0.9 of their width, friction 1, restitution 0.5.
    const b2Fixture* box = layer.CreateThreeCellBox(nullptr, Vec2(100, 100), &none, &count)->GetFixtureList();
    b2AABB bounds;
    box->GetShape()->ComputeAABB(&bounds, b2Transform(b2Vec2(0, 0), b2Rot(0)), 0);
    // The width is six radii of 29 pixels times 0.9, or 156.6. The 0.64 is Box2D's polygon skin of
    // 0.01 units on both sides, times 32. The height below is not reduced by the 0.9.
    EXPECT_NEAR((bounds.upperBound.x - bounds.lowerBound.x) * 32.0f, 2.0f * 3.0f * 29.0f * 0.9f + 0.64f, 1e-3f);
    EXPECT_NEAR((bounds.upperBound.y - bounds.lowerBound.y) * 32.0f, 2.0f * 29.0f + 0.64f, 1e-3f);
    EXPECT_EQ(box->GetRestitution(), 0.5f);
    const b2Fixture* square =
        layer.CreateSquareCollider(nullptr, Vec2(100, 100), 0x10, 2, &none, &count, 0.0f)->GetFixtureList();
    square->GetShape()->ComputeAABB(&bounds, b2Transform(b2Vec2(0, 0), b2Rot(0)), 0);
    // With a half size of 16 this is 28.8 pixels plus the same skin.
    EXPECT_NEAR((bounds.upperBound.x - bounds.lowerBound.x) * 32.0f, 2.0f * 16.0f * 0.9f + 0.64f, 1e-3f);

    // The lone circle body meets falling bubbles only, also on a spinning level.
    GameSimulationLayer spinning(true, nullptr);
    const b2Body* alone = spinning.CreateCircleBody(nullptr, Vec2(100, 100), 0x10, 3);
    EXPECT_NE(alone, spinning.GetPhysicsWorld()->GetRotationAnchor());
    // Unlike the board shapes, the mask here is the falling category alone and not the complement
    // of its own.
    EXPECT_EQ(alone->GetFixtureList()->GetFilterData().maskBits, PhysicsWorld::kCategoryFalling);
}

TEST(GameSimulationLayerColliders, EmptyCollidersMeetNothing)
{
    GameSimulationLayer layer(false, nullptr);
    PhysicsWorld& world = *layer.GetPhysicsWorld();
    ColliderFixture* none = nullptr;
    int32_t count = 0;
    // Box2D needs each fixture's category to be in the other's mask. Category 0 is in no mask, so
    // this collider cannot touch even a bubble that accepts everything.
    layer.CreateEmptyCollider(nullptr, Vec2(320.0f, 600.0f), &none, &count);
    layer.CreateBubbleCircle(nullptr, Vec2(500.0f, 600.0f), &none, &count);
    // Falling bubbles dropped onto each: the empty one lets its bubble fall through.
    b2Body* overEmpty = world.CreateFallingCircle(nullptr, Vec2(320.0f, 500.0f), Vec2(320.0f, 500.0f), 0xFFFF, 29.0f,
                                                  0.0f, 1.0f);
    b2Body* overCircle = world.CreateFallingCircle(nullptr, Vec2(500.0f, 500.0f), Vec2(500.0f, 500.0f), 0xFFFF,
                                                   29.0f, 0.0f, 1.0f);
    // 60 steps of 16 ms are 0.96 seconds, enough for the free bubble to fall more than 200 pixels.
    for (int i = 0; i < 60; ++i)
        layer.Update(16);
    EXPECT_GT(world.WorldToScreen(overEmpty->GetPosition()).y, 700.0f);
    EXPECT_LT(world.WorldToScreen(overCircle->GetPosition()).y, 600.0f);
    // The filtered pair makes no contact at all, so the only one belongs to the circle.
    EXPECT_EQ(world.GetB2World()->GetContactCount(), 1);
}

TEST(GameSimulationLayerColliders, AnActorsFixturesGoAndTheSharedBodyStays)
{
    GameSimulationLayer layer(true, nullptr);
    b2Body* shared = layer.GetPhysicsWorld()->GetRotationAnchor();
    // Walks the list at each call, since fixtures are added and destroyed between the checks.
    auto fixturesOnShared = [&] {
        int count = 0;
        for (const b2Fixture* f = shared->GetFixtureList(); f; f = f->GetNext())
            ++count;
        return count;
    };
    ProbeLog log;
    ProbeActor* kept = new ProbeActor(&log);
    ProbeActor* gone = new ProbeActor(&log);
    for (ProbeActor* actor : {kept, gone}) {
        ColliderFixture* fixtures = nullptr;
        int32_t count = 0;
        layer.CreateChevronLeft(nullptr, Vec2(200.0f, 200.0f), &fixtures, &count);
        actor->SetSimulation(layer.GetPhysicsWorld(), new ActorSimulation(layer.GetB2World(), nullptr));
        // Handing the fixtures to the simulation is what ties their removal to the deletion of the
        // actor.
        actor->GetSimulation()->SetBodies(fixtures, uint32_t(count));
    }
    // One fixture belongs to the shared body itself, and each of the two chevrons adds two.
    EXPECT_EQ(fixturesOnShared(), 1 + 2 + 2);
    // Kept as a raw pointer to show that the other actor's deletion leaves this fixture in place.
    const b2Fixture* keptFixture = kept->GetSimulation()->GetFixtures()[0].fixture;
    delete gone;
    EXPECT_EQ(fixturesOnShared(), 1 + 2);
    EXPECT_EQ(keptFixture->GetBody(), shared);
    // The chevrons added no bodies, so both of these are the spinning layer's own, the shared one
    // among them.
    EXPECT_EQ(layer.GetB2World()->GetBodyCount(), 2);

    // Giving a body after fixtures destroys the fixtures first, and the other way round.
    kept->AttachBody(layer.CreateCircleBody(nullptr, Vec2(10.0f, 10.0f), 2, 0));
    EXPECT_EQ(fixturesOnShared(), 1);
    EXPECT_EQ(layer.GetB2World()->GetBodyCount(), 3);
    ColliderFixture* fixtures = nullptr;
    int32_t count = 0;
    layer.CreateBubbleCircle(nullptr, Vec2(10.0f, 10.0f), &fixtures, &count);
    // The way back: taking fixtures destroys the separate body, which returns the count to 2.
    kept->GetSimulation()->SetBodies(fixtures, uint32_t(count));
    EXPECT_EQ(layer.GetB2World()->GetBodyCount(), 2);
    EXPECT_EQ(kept->GetSimulation()->GetFixtureOffset(0), fixtures[0].offset);
    delete kept;
    EXPECT_EQ(fixturesOnShared(), 1);
}

TEST(GameSimulationLayerColliders, DestroyColliderDestroysTheBodyAndDisposesTheHolder)
{
    GameSimulationLayer layer(false, nullptr);
    ActorsManager manager;
    ProbeLog log;
    ProbeActor* holder = new ProbeActor(&log);
    manager.Add(holder);
    holder->SetSimulation(layer.GetPhysicsWorld(),
                          new ActorSimulation(layer.GetB2World(), layer.CreateCircleBody(holder, Vec2(5, 5), 2, 0)));
    // Only the body goes at once. The holder is merely marked as disposed and stays allocated
    // until the manager's next update, so it can still be read on the lines below.
    layer.DestroyCollider(holder);
    EXPECT_EQ(layer.GetB2World()->GetBodyCount(), 0);
    EXPECT_TRUE(holder->IsDisposed());
    manager.Update(16.0f);
    EXPECT_EQ(log.deletions, 1);
    // The disposed holder is deleted without being updated first, so it never runs without its
    // body.
    EXPECT_EQ(log.updates, 0);
}

} // namespace
} // namespace Kelvane::Fizzgrove
