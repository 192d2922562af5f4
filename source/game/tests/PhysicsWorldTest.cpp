/*
 * Checks the game's layer over Box2D: how frame time is sliced, how pixels map to metres, and what
 * bodies are made for shots, falling bubbles, the turning board and the buckets. World space has
 * its origin at the screen centre, 32 px to the metre and y pointing up, so expected y values
 * change sign against the screen. Most expected speeds are an impulse divided by the body's mass.
 * Several tests never step the world, so they read a body just as it was created or pushed.
 */
#include "source/game/base/Box2DCompat.h"
#include "source/game/base/GameSimulationLayer.h"
#include "source/game/base/PhysicsWorld.h"
#include "source/game/actors/tests/ProbeActor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace Kelvane::Fizzgrove {
namespace {

using Engine::Vec2;

// Box2D's semi-implicit Euler fall from rest under (0, -16) through the given slices.
float FallAfter(const std::vector<float>& _slices)
{
    float v = 0.0f;
    float y = 0.0f;
    for (const float h : _slices) {
        // Velocity is updated before position, as Box2D does, so the result depends on the
        // slicing. For 40 ms as 16 + 16 + 8 the fall is 0.004096 + 0.008192 + 0.00512 = 0.017408
        // m, while a single 40 ms step would give 0.0256 m.
        v += h * -16.0f;
        y += h * v;
    }
    return y;
}

TEST(PhysicsWorldStep, RunsWholeSlicesThenOnePartialOne)
{
    struct Case {
        uint32_t dtMs;
        std::vector<float> slices;
    };
    // Covers no time, less than a slice, exactly one, two with a remainder, and a whole multiple,
    // which must not add an extra partial slice.
    const Case cases[] = {
        {0, {}},
        {15, {0.015f}},
        {16, {0.016f}},
        {40, {0.016f, 0.016f, 0.008f}},
        {48, {0.016f, 0.016f, 0.016f}},
    };
    for (const Case& c : cases) {
        // Stepped through the level's physics layer, which forwards to the world.
        GameSimulationLayer layer(false, nullptr);
        PhysicsWorld& world = *layer.GetPhysicsWorld();
        // This point is the screen centre, so the body starts at world y = 0 and its position is
        // the fall itself. The push point is the same spot, so no push is added.
        b2Body* body = world.CreateFallingCircle(nullptr, Vec2(320.0f, 520.0f), Vec2(320.0f, 520.0f), 0, 29.0f,
                                                 0.0f, 1.0f);
        layer.Update(c.dtMs);
        EXPECT_NEAR(body->GetPosition().y, FallAfter(c.slices), 1e-6f) << c.dtMs << " ms";
        // Nothing is carried into the next frame: a further 0 ms changes nothing.
        const b2Vec2 before = body->GetPosition();
        layer.Update(0);
        EXPECT_EQ(body->GetPosition(), before);
    }
}

TEST(PhysicsWorldUnits, MapPixelsThroughTheScreenCentre)
{
    // The odd size shows where the two directions differ: 481 px wide puts world zero at 240.5 on
    // the way in but at 240 on the way back.
    for (const Vec2& size : {Vec2(640.0f, 1040.0f), Vec2(481.0f, 801.0f)}) {
        const PhysicsWorld world(false, size);
        const b2Vec2 centre = world.ScreenToWorld(Vec2(size.x / 2.0f, size.y / 2.0f));
        EXPECT_FLOAT_EQ(centre.x, 0.0f);
        EXPECT_FLOAT_EQ(centre.y, 0.0f);
        const b2Vec2 corner = world.ScreenToWorldXY(0.0f, 0.0f);
        // Half the size divided by 32 px per metre, hence 64.
        EXPECT_FLOAT_EQ(corner.x, -size.x / 64.0f);
        EXPECT_FLOAT_EQ(corner.y, size.y / 64.0f);
        // Back to the screen the half sizes are whole pixels.
        const Vec2 origin = world.WorldToScreen(b2Vec2(0.0f, 0.0f));
        EXPECT_EQ(origin, Vec2(float(int32_t(size.x) / 2), float(int32_t(size.y) / 2)));
        EXPECT_EQ(world.WorldToScreen(b2Vec2(1.0f, 2.0f)), origin + Vec2(32.0f, -64.0f));
        // Vectors take the scale and the flip of y but not the shift to the centre, so they
        // survive the round trip even at odd sizes.
        const b2Vec2 vector = world.ScreenToWorldVector(Vec2(64.0f, 32.0f));
        EXPECT_EQ(vector, b2Vec2(2.0f, -1.0f));
        EXPECT_EQ(world.WorldToScreenVector(vector), Vec2(64.0f, 32.0f));
        // x goes in the low 16 bits and y in the high 16. At 640 x 1040 that is 48 + 320 = 368 and
        // 64 + 520 = 584.
        EXPECT_EQ(world.WorldToScreenPacked(b2Vec2(1.5f, -2.0f)),
                  uint32_t(48 + int32_t(size.x) / 2) | uint32_t(64 + int32_t(size.y) / 2) << 16);
        // Both parts come to -32, which is 0xFFE0 in 16 bits. Each half has to be masked, or the
        // sign bits of x would run into y.
        EXPECT_EQ(world.WorldToScreenPackedVector(b2Vec2(-1.0f, 1.0f)), 0xFFE0FFE0u);
    }
    const PhysicsWorld world(false, kPhysicsScreenSize);
    const b2Vec2 corner = world.ScreenToWorldXY(0.0f, 0.0f);
    // 640 / 64 = 10 and 1040 / 64 = 16.25.
    EXPECT_EQ(corner, b2Vec2(-10.0f, 16.25f));
    // A body point turned by a quarter: the offset (1, 0) m lands 32 px up on screen.
    const Vec2 point = world.BodyPointToScreen(b2Vec2(0.0f, 0.0f), b2Vec2(1.0f, 0.0f), 1.5707964f);
    // The quarter turn takes (1, 0) to (0, 1) in the world, so x stays at 320 and y becomes 520 -
    // 32 = 488.
    EXPECT_NEAR(point.x, 320.0f, 1e-4f);
    EXPECT_NEAR(point.y, 488.0f, 1e-4f);
}

float ShotMass()
{
    // Area of the disc times its density: 3.1416 x 0.90625 squared is 2.580, and 32/29 x 12 x 0.25
    // is 3.310, giving about 8.54.
    const float r = 29.0f / 32.0f;
    return 3.14159265f * r * r * (32.0f / 29.0f) * 12.0f * 0.25f;
}

TEST(PhysicsWorldShot, IsLaunchedWithAnImpulseGrowingWithSpeed)
{
    PhysicsWorld world(false, kPhysicsScreenSize);
    for (const float speed : {0.0f, 0.5f, 1.0f}) {
        // The direction has length 5, and the checks below show that only its heading counts: it
        // becomes (0.6, 0.8) once y is flipped.
        b2Body* shot = world.CreateShotBody(nullptr, Vec2(320.0f, 900.0f), Vec2(3.0f, -4.0f), speed);
        EXPECT_NEAR(shot->GetMass(), ShotMass(), 1e-3f);
        EXPECT_NEAR(shot->GetMass(), 8.54f, 0.01f);
        // Runs from 160 at speed 0 to 360 at speed 1, so even the slowest shot leaves with a push.
        const float impulse = (speed * 100.0f + 80.0f) * 2.0f;
        const b2Vec2 velocity = shot->GetLinearVelocity();
        EXPECT_NEAR(velocity.Length() * shot->GetMass(), impulse, 1e-2f) << speed;
        EXPECT_NEAR(velocity.x / velocity.Length(), 0.6f, 1e-5f);
        EXPECT_NEAR(velocity.y / velocity.Length(), 0.8f, 1e-5f);
        // The outer circle (all the mass) is the newest fixture; neither meets anything.
        const b2Fixture* outer = shot->GetFixtureList();
        // Box2D puts new fixtures at the head of the list, so the core, made first, comes second.
        const b2Fixture* core = outer->GetNext();
        EXPECT_EQ(outer->GetFilterData().categoryBits, PhysicsWorld::kCategoryShot);
        EXPECT_FLOAT_EQ(outer->GetShape()->m_radius, 29.0f / 32.0f);
        EXPECT_EQ(core->GetFilterData().categoryBits, PhysicsWorld::kCategoryShotCore);
        // The core shrinks as the shot gets faster: the full radius at speed 0, 0.6 of it at 0.5
        // and 0.2 of it at 1.
        EXPECT_FLOAT_EQ(core->GetShape()->m_radius, ((1.0f - speed) * 0.8f + 0.2f) * 29.0f / 32.0f);
        // The OR is zero only if both masks are.
        EXPECT_EQ(outer->GetFilterData().maskBits | core->GetFilterData().maskBits, 0);
        EXPECT_TRUE(shot->IsBullet());
        // Without gravity the shot keeps to a straight line.
        EXPECT_EQ(shot->GetGravityScale(), 0.0f);
    }
}

TEST(PhysicsWorldShot, KeepsItsSpeedThroughWallBounces)
{
    PhysicsWorld world(false, kPhysicsScreenSize);
    for (const float x : {0.0f, 640.0f})
        world.CreateEdge(nullptr, false, b2_staticBody, Vec2(x, -200.0f), Vec2(x, 1040.0f));
    b2Body* shot = world.CreateShotBody(nullptr, Vec2(320.0f, 500.0f), Vec2(-1.0f, -0.2f), 1.0f);
    // As a shot that got stuck: its outer circle now meets the walls.
    b2Fixture* outer = shot->GetFixtureList();
    // This is a copy; the changes take effect once SetFilterData hands it back to the fixture.
    b2Filter filter = outer->GetFilterData();
    filter.categoryBits = PhysicsWorld::kCategoryFalling;
    filter.maskBits = 0xFFB1;
    outer->SetFilterData(filter);

    // Full speed gives an impulse of 360, and 360 / 8.54 is 42.15 m/s, or about 1349 px/s.
    EXPECT_NEAR(shot->GetLinearVelocity().Length(), 42.15f, 0.01f);
    EXPECT_NEAR(world.WorldToScreenVector(shot->GetLinearVelocity()).Length(), 1349.0f, 1.0f);
    int bounces = 0;
    float lastX = shot->GetLinearVelocity().x;
    // 120 frames make 1.92 s. At about 1320 px/s sideways the shot covers some 2500 px, enough for
    // several crossings between the walls.
    for (int frame = 0; frame < 120; ++frame) {
        world.Step(16);
        const float x = shot->GetLinearVelocity().x;
        // A change of sign in x counts as one bounce.
        if ((x > 0.0f) != (lastX > 0.0f))
            ++bounces;
        lastX = x;
        const Vec2 screen = world.WorldToScreen(shot->GetPosition());
        // A fast body that slipped through a wall would be caught here in the same frame.
        ASSERT_GT(screen.x, 0.0f);
        ASSERT_LT(screen.x, 640.0f);
    }
    EXPECT_GE(bounces, 3);
    EXPECT_NEAR(shot->GetLinearVelocity().Length(), 42.15f, 0.05f);
}

TEST(PhysicsWorldFalling, BodiesArePushedAwayFromThePushPoint)
{
    PhysicsWorld world(false, kPhysicsScreenSize);
    const Vec2 at(300.0f, 400.0f);
    struct Case {
        Vec2 pushFrom;
        b2Vec2 direction;
    };
    // The push runs from the given point towards the body. A point 100 px lower on the screen
    // therefore pushes up, which is +y in the world, and a point on the body itself gives no
    // direction and no speed.
    const Case cases[] = {
        {Vec2(200.0f, 400.0f), b2Vec2(1.0f, 0.0f)},
        {Vec2(300.0f, 500.0f), b2Vec2(0.0f, 1.0f)},
        {at, b2Vec2(0.0f, 0.0f)},
    };
    for (const Case& c : cases) {
        const b2Body* circle = world.CreateFallingCircle(nullptr, at, c.pushFrom, 0xFFFF, 29.0f, 0.0f, 2.0f);
        const b2Body* box = world.CreateFallingBox(nullptr, at, 0x4, Vec2(29.0f, 20.0f), c.pushFrom, 0xFFFF, 0.0f, 2.0f);
        for (const b2Body* body : {circle, box}) {
            // Circle and box get the same impulse of 100, so their speeds differ by mass alone.
            const b2Vec2 expected = (100.0f / body->GetMass()) * c.direction;
            EXPECT_NEAR(body->GetLinearVelocity().x, expected.x, 1e-4f);
            EXPECT_NEAR(body->GetLinearVelocity().y, expected.y, 1e-4f);
            EXPECT_EQ(body->GetType(), b2_dynamicBody);
            EXPECT_EQ(body->GetAngularDamping(), 1.0f);
        }
        EXPECT_EQ(circle->GetFixtureList()->GetFilterData().categoryBits, PhysicsWorld::kCategoryFalling);
        EXPECT_EQ(circle->GetFixtureList()->GetRestitution(), 0.5f);
    }
}

TEST(PhysicsWorldFalling, ChevronKeepsTheMassOfItsBoardDensity)
{
    PhysicsWorld world(false, kPhysicsScreenSize);
    const b2Body* chevron = world.CreateFallingChevron(nullptr, Vec2(300.0f, 300.0f), false, Vec2(300.0f, 300.0f),
                                                       0xFFFF, 1.0f);
    float area = 0.0f;
    int fixtures = 0;
    for (const b2Fixture* f = chevron->GetFixtureList(); f; f = f->GetNext(), ++fixtures) {
        EXPECT_EQ(f->GetDensity(), 5.0f);
        EXPECT_EQ(f->GetFriction(), 0.07f);
        EXPECT_EQ(f->GetFilterData().categoryBits, PhysicsWorld::kCategoryFalling);
        b2MassData unit;
        // With a density of 1 the computed mass is the area of the shape.
        f->GetShape()->ComputeMass(&unit, 1.0f);
        area += unit.mass;
    }
    EXPECT_EQ(fixtures, 2);
    // The fixtures report a density of 5 but the body weighs as if it were 2.5. Box2D does not
    // recompute a body's mass when a fixture's density is set, and a call to ResetMassData on this
    // body would double it.
    EXPECT_NEAR(chevron->GetMass(), 2.5f * area, 1e-4f);
}

TEST(PhysicsWorldFalling, ThrownBubblesNeverSleepAndFollowTheirVelocity)
{
    PhysicsWorld world(false, kPhysicsScreenSize);
    b2Body* thrown = world.CreateThrownBubble(nullptr, Vec2(320.0f, 900.0f), Vec2(0.0f, -10.0f), 30.0f, 29.0f);
    EXPECT_FALSE(thrown->IsSleepingAllowed());
    // A strength of 30 gives an impulse of 60. The direction's length of 10 plays no part, and up
    // on the screen is positive y here.
    EXPECT_NEAR(thrown->GetLinearVelocity().y * thrown->GetMass(), 60.0f, 1e-3f);
    EXPECT_EQ(thrown->GetFixtureList()->GetFilterData().categoryBits, PhysicsWorld::kCategoryThrown);
    EXPECT_EQ(thrown->GetFixtureList()->GetFilterData().maskBits, 0xF7EF);
}

TEST(PhysicsWorldFalling, PushAwayTurnsTheDirectionAtMostThirtyDegrees)
{
    PhysicsWorld world(false, kPhysicsScreenSize);
    b2Body* from = world.CreatePackCircleAlone(nullptr, Vec2(320.0f, 520.0f), 2, 3);
    // A fixed seed makes std::rand give the same sequence on every run with the same C library.
    std::srand(7);
    for (int i = 0; i < 50; ++i) {
        // 64 px to the right of the other body, so the push without any turn would point along +x.
        b2Body* body = world.CreateFallingCircle(nullptr, Vec2(384.0f, 520.0f), Vec2(384.0f, 520.0f), 0, 29.0f, 0.0f,
                                                 1.0f);
        world.PushAwayRandom(body, from, 10.0f);
        const b2Vec2 velocity = body->GetLinearVelocity();
        EXPECT_NEAR(velocity.Length() * body->GetMass(), 20.0f, 1e-3f);
        // The x share of the velocity is the cosine of the turn, which bounds turns to either side
        // at once. Half a degree of slack is allowed over the thirty.
        EXPECT_GE(velocity.x / velocity.Length(), std::cos(30.5f * 3.14159265f / 180.0f));
        // The pointer is dead after this, and the next round starts with a new body on the same
        // spot.
        world.DestroyBody(body);
    }
    // A body on the same spot, or one that is not dynamic, is not pushed.
    b2Body* same = world.CreateFallingCircle(nullptr, Vec2(320.0f, 520.0f), Vec2(320.0f, 520.0f), 0, 29.0f, 0.0f,
                                             1.0f);
    world.PushAwayRandom(same, from, 10.0f);
    EXPECT_EQ(same->GetLinearVelocity(), b2Vec2(0.0f, 0.0f));
    // This one stands 80 px away and so has a clear direction; its type is what keeps it from
    // being pushed.
    b2Body* still = world.CreatePackCircleAlone(nullptr, Vec2(400.0f, 520.0f), 2, 0);
    world.PushAwayRandom(still, from, 10.0f);
    EXPECT_EQ(still->GetLinearVelocity(), b2Vec2(0.0f, 0.0f));
}

TEST(PhysicsWorldRotation, TheAnchorFollowsTheSpunDriver)
{
    // The first argument asks for the board's rotation bodies; with false there is no anchor, as
    // the last check shows.
    PhysicsWorld world(true, kPhysicsScreenSize);
    b2Body* anchor = world.GetRotationAnchor();
    b2Body* driver = world.GetRotationDriver();
    ASSERT_NE(anchor, nullptr);
    EXPECT_EQ(anchor->GetType(), b2_kinematicBody);
    EXPECT_EQ(driver->GetType(), b2_dynamicBody);
    // With empty masks neither body collides with anything, so the board's turn is not disturbed
    // by contacts.
    EXPECT_EQ(anchor->GetFixtureList()->GetFilterData().maskBits, 0);
    EXPECT_EQ(driver->GetFixtureList()->GetFilterData().maskBits, 0);

    world.SetRotationCentre(Vec2(320.0f, 400.0f));
    EXPECT_EQ(world.WorldToScreen(anchor->GetPosition()), Vec2(320.0f, 400.0f));

    world.SpinBoard(3.0f);
    // Spinning by 3 gives an angular impulse of 6, and dividing by the inertia gives the speed.
    EXPECT_NEAR(driver->GetAngularVelocity(), 6.0f / driver->GetInertia(), 1e-5f);
    for (int i = 0; i < 10; ++i) {
        world.Step(16);
        // The anchor turns at the driver's speed of the slice before (damping slows the driver).
        EXPECT_GT(anchor->GetAngularVelocity(), driver->GetAngularVelocity());
    }
    EXPECT_GT(anchor->GetAngle(), 0.0f);
    // The sign flips because the world's y points up and the screen's down.
    EXPECT_EQ(world.GetBoardAngle(), -anchor->GetAngle());
    EXPECT_EQ(world.WorldToScreen(anchor->GetPosition()), Vec2(320.0f, 400.0f));
    EXPECT_EQ(PhysicsWorld(false, kPhysicsScreenSize).GetRotationAnchor(), nullptr);
}

TEST(PhysicsWorldFixtures, MoveFixtureCopiesAShapeToANewOffset)
{
    PhysicsWorld world(true, kPhysicsScreenSize);
    ProbeLog log;
    ProbeActor probe(&log);
    ColliderFixture* circle = nullptr;
    ColliderFixture* box = nullptr;
    int32_t count = 0;
    // The array comes back through the pointer argument and is the caller's to free, as at the end
    // of this test.
    world.CreatePackCircle(&probe, Vec2(320.0f, 520.0f), 2, 0, &circle, &count);
    world.CreatePackBox(&probe, Vec2(320.0f, 520.0f), 2, Vec2(29.0f, 29.0f), Vec2(0.0f, 0.0f), 0.0f, &box, &count);
    const b2Vec2 to(1.0f, -2.0f);
    b2Fixture* movedCircle = world.MoveFixture(circle[0].fixture, to, b2Vec2(0.0f, 0.0f));
    b2Fixture* movedBox = world.MoveFixture(box[0].fixture, to, b2Vec2(0.0f, 0.0f));
    // A circle keeps its offset in m_p, while a polygon has it worked into its vertices, so its
    // centroid is compared instead.
    EXPECT_EQ(static_cast<b2CircleShape*>(movedCircle->GetShape())->m_p, to);
    EXPECT_EQ(static_cast<b2PolygonShape*>(movedBox->GetShape())->m_centroid, to);
    // The old fixtures are still read here, so moving must leave them in place: it adds a copy and
    // removes nothing.
    for (const auto& [moved, old] : {std::pair{movedCircle, circle[0].fixture}, std::pair{movedBox, box[0].fixture}}) {
        EXPECT_EQ(moved->GetBody(), world.GetRotationAnchor());
        EXPECT_EQ(moved->GetFriction(), old->GetFriction());
        EXPECT_EQ(moved->GetRestitution(), old->GetRestitution());
        EXPECT_EQ(moved->GetFilterData().categoryBits, old->GetFilterData().categoryBits);
        EXPECT_EQ(moved->GetFilterData().maskBits, old->GetFilterData().maskBits);
        // Contacts find their actor through this pointer, so the copy has to carry it too.
        EXPECT_EQ(Box2DCompat::GetUserData(moved), &probe);
    }
    delete[] circle;
    delete[] box;
}

TEST(PhysicsWorldBuckets, BodiesSitAtTheBucketWithItsRect)
{
    PhysicsWorld world(false, kPhysicsScreenSize);
    const Vec2 at(200.0f, 980.0f);
    // Relative to the bucket's position, in pixels with y down: minY is the top edge and maxY the
    // bottom.
    const Engine::Rect rect{-60.0f, -40.0f, 60.0f, 40.0f};
    // The screen-space box of a fixture's corners, or of all a body's, relative to the bucket.
    auto cornersOf = [&](const b2Fixture* _fixture, Engine::Rect& _box) {
        // The cast is unchecked, so this helper may only be given polygon fixtures.
        const b2PolygonShape* polygon = static_cast<const b2PolygonShape*>(_fixture->GetShape());
        for (int32_t i = 0; i < polygon->m_count; ++i) {
            // Vertices are local to the body, so they go through world space to the screen before
            // the bucket's position is taken off.
            const Vec2 p = world.WorldToScreen(_fixture->GetBody()->GetWorldPoint(polygon->m_vertices[i])) - at;
            _box = {std::min(_box.minX, p.x), std::min(_box.minY, p.y), std::max(_box.maxX, p.x),
                    std::max(_box.maxY, p.y)};
        }
        EXPECT_EQ(_fixture->GetFilterData().maskBits, 0x2804);
    };
    auto bounds = [&](const b2Body* _body) {
        // Starts inside out so that the first corner sets all four sides. A body without fixtures
        // would keep these values and fail the comparison.
        Engine::Rect box{1e9f, 1e9f, -1e9f, -1e9f};
        for (const b2Fixture* f = _body->GetFixtureList(); f; f = f->GetNext())
            cornersOf(f, box);
        return box;
    };
    auto expectBox = [](const Engine::Rect& _box, const Engine::Rect& _expected) {
        EXPECT_NEAR(_box.minX, _expected.minX, 1e-3f);
        EXPECT_NEAR(_box.minY, _expected.minY, 1e-3f);
        EXPECT_NEAR(_box.maxX, _expected.maxX, 1e-3f);
        EXPECT_NEAR(_box.maxY, _expected.maxY, 1e-3f);
    };

    // Walls 10 px thick: the left rises 5 px above the top, the right sits 15 px below it.
    const b2Body* walls = world.CreateBucketWalls(nullptr, at, rect, 10.0f, 5.0f, -15.0f);
    // The newest fixture comes first, so the right wall was added after the left.
    const b2Fixture* right = walls->GetFixtureList();
    const b2Fixture* left = right->GetNext();
    EXPECT_EQ(left->GetFilterData().categoryBits, PhysicsWorld::kCategoryBucketBorder);
    EXPECT_EQ(left->GetRestitution(), 0.2f);
    // The wall tops lie one pixel above the plain sum: -40 - 5 - 1 = -46 for the left and -40 + 15
    // - 1 = -26 for the right.
    expectBox(bounds(walls), {-60.0f, -46.0f, 60.0f, 40.0f});
    Engine::Rect rightBox{1e9f, 1e9f, -1e9f, -1e9f};
    cornersOf(right, rightBox);
    // The right wall's 10 px go inwards from the edge of the rect, from 60 back to 50.
    expectBox(rightBox, {50.0f, -26.0f, 60.0f, 40.0f});

    const b2Body* floor = world.CreateBucketFloor(nullptr, at, rect, 8.0f);
    // The floor is centred on the bottom edge at 40, with half of its 8 px on each side.
    expectBox(bounds(floor), {-60.0f, 36.0f, 60.0f, 44.0f});
    EXPECT_EQ(floor->GetFixtureList()->GetFilterData().categoryBits, PhysicsWorld::kCategoryBucket);

    const b2Body* slope = world.CreateBucketSlope(nullptr, at, rect, 10.0f, 30.0f);
    // The slope spans the full width, and its highest corner is 10 px below the top of the rect.
    expectBox(bounds(slope), {-60.0f, -30.0f, 60.0f, 40.0f});
    EXPECT_EQ(slope->GetFixtureList()->GetRestitution(), 0.75f);
    for (const b2Body* body : {walls, floor, slope})
        EXPECT_EQ(body->GetType(), b2_staticBody);
}

} // namespace
} // namespace Kelvane::Fizzgrove
