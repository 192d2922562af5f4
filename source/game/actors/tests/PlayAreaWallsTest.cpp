/*
 * Checks the side walls, the movable ceiling and its guard body in a real physics world, without
 * graphics. PlayAreaWalls puts its bodies into the fixture's world, and the tests examine them by
 * ray cast, by reading polygon edges or by letting a circle bounce. Positions are given in screen
 * pixels with y down, while Box2D works in metres with y up, so values pass through the
 * conversions of PhysicsWorld before they are compared.
 */
#include "source/game/base/Box2DCompat.h"
#include "source/game/base/PhysicsWorld.h"
#include "source/game/actors/ActorCeiling.h"
#include "source/game/actors/ActorWall.h"
#include "source/game/actors/PlayAreaWalls.h"

#include <gtest/gtest.h>

namespace Kelvane::Fizzgrove {
namespace {

using Engine::Vec2;

// The nearest fixture of some categories along a ray.
struct NearestHit : b2RayCastCallback {
    uint16_t categories;
    // Stays null when nothing matched. Point and normal have no value until then, so check this
    // first.
    b2Fixture* fixture = nullptr;
    b2Vec2 point;
    b2Vec2 normal;
    explicit NearestHit(uint16_t _categories) : categories(_categories) {}
    float ReportFixture(b2Fixture* _fixture, const b2Vec2& _point, const b2Vec2& _normal, float _fraction) override
    {
        // Returning -1 tells Box2D to ignore this fixture and carry on with the ray unchanged.
        if ((_fixture->GetFilterData().categoryBits & categories) == 0)
            return -1.0f;
        fixture = _fixture;
        point = _point;
        normal = _normal;
        // Clips the ray to this hit. Box2D reports fixtures in no fixed order, but after clipping
        // it reports only nearer ones, so the last one stored is the nearest.
        return _fraction;
    }
};

class PlayAreaWallsTest : public ::testing::Test {
protected:
    static constexpr float kTopY = 150.0f;

    // Screen y of a body's polygon's lowest edge.
    float LowerEdge(const b2Body* _body) const
    {
        // Valid only for a body whose first fixture is a polygon, since the cast isn't checked.
        const b2PolygonShape* box = static_cast<const b2PolygonShape*>(_body->GetFixtureList()->GetShape());
        // Screen y grows downwards, so the lowest edge has the greatest y and the search starts
        // from a very small value.
        float lowest = -1e9f;
        for (int32_t i = 0; i < box->m_count; ++i)
            lowest = std::max(lowest, m_world.WorldToScreen(_body->GetWorldPoint(box->m_vertices[i])).y);
        return lowest;
    }

    // Must stay declared before m_walls, which takes its address on construction and is destroyed
    // first.
    PhysicsWorld m_world{false, kPhysicsScreenSize};
    PlayAreaWalls m_walls{&m_world, kPhysicsScreenSize, kTopY};
};

TEST_F(PlayAreaWallsTest, AShotTracedAtASideWallLeavesMirrored)
{
    for (const float direction : {-1.0f, 1.0f}) {
        const Vec2 start(320.0f, 700.0f);
        // Unit length, 0.6 and 0.8. From x 320 the ray meets a side wall after about 533 pixels,
        // at y 273, well below the ceiling at 150.
        const Vec2 travel(direction * 0.6f, -0.8f);
        NearestHit hit(PhysicsWorld::kCategoryWall);
        m_world.GetB2World()->RayCast(&hit, m_world.ScreenToWorld(start), m_world.ScreenToWorld(start + travel * 2000.0f));
        ASSERT_NE(hit.fixture, nullptr);
        // Void pointers compare by bare address, so the wall has to be converted to IActor first,
        // the type under which the user data was stored.
        EXPECT_EQ(Box2DCompat::GetUserData(hit.fixture), static_cast<void*>(static_cast<IActor*>(m_walls.GetWall())));
        EXPECT_NEAR(m_world.WorldToScreen(hit.point).x, direction < 0.0f ? 0.0f : 640.0f, 1e-3f);
        const b2Vec2 d = m_world.ScreenToWorldVector(travel);
        // Mirrors d at the contact normal. With d (-0.6, 0.8) and normal (1, 0) the dot product is
        // -0.6 and the result (0.6, 0.8): x flips, y stays.
        const b2Vec2 reflected = d - 2.0f * b2Dot(d, hit.normal) * hit.normal;
        EXPECT_FLOAT_EQ(reflected.x, -d.x);
        EXPECT_FLOAT_EQ(reflected.y, d.y);
    }
    // The walls reach 200 pixels above the screen.
    NearestHit high(PhysicsWorld::kCategoryWall);
    m_world.GetB2World()->RayCast(&high, m_world.ScreenToWorldXY(320.0f, -190.0f), m_world.ScreenToWorldXY(-50.0f, -190.0f));
    EXPECT_NE(high.fixture, nullptr);
}

TEST_F(PlayAreaWallsTest, TheCeilingMovesBetweenTwoHeightsAndTheGuardStays)
{
    ActorCeiling* ceiling = m_walls.GetCeiling();
    b2Body* main = ceiling->GetSimulation()->GetBody();
    b2Body* guard = ceiling->GetSimulation()->GetGuardBody();
    EXPECT_EQ(main->GetType(), b2_staticBody);
    EXPECT_EQ(guard->GetType(), b2_kinematicBody);
    EXPECT_EQ(main->GetFixtureList()->GetFilterData().categoryBits, PhysicsWorld::kCategoryCeiling);
    EXPECT_EQ(guard->GetFixtureList()->GetFilterData().categoryBits, ActorCeiling::kCategoryGuard);
    EXPECT_NEAR(LowerEdge(main), kTopY, 1e-3f);
    EXPECT_NEAR(LowerEdge(guard), kTopY, 1e-3f);

    // Only the main body moves, from 150 to 130. The guard keeps its own height until PlaceBody is
    // called for it.
    m_walls.RaiseCeiling();
    EXPECT_NEAR(LowerEdge(main), kTopY - 20.0f, 1e-3f);
    EXPECT_EQ(m_walls.GetCurrentCeilingY(), kTopY - 20.0f);
    EXPECT_NEAR(LowerEdge(guard), kTopY, 1e-3f);
    m_walls.LowerCeiling();
    EXPECT_NEAR(LowerEdge(main), kTopY, 1e-3f);
    EXPECT_EQ(m_walls.GetCurrentCeilingY(), kTopY);

    // The board manager keeps the guard above the board.
    ceiling->PlaceBody(guard, 300.0f);
    EXPECT_NEAR(LowerEdge(guard), 300.0f, 1e-3f);
    EXPECT_EQ(ceiling->GetGuardScreenPosition(), Vec2(0.0f, 300.0f));
}

TEST_F(PlayAreaWallsTest, FallingBubblesBounceOffTheGuardWithoutLosingSpeed)
{
    b2Body* bubble = m_world.CreateFallingCircle(nullptr, Vec2(320.0f, 260.0f), Vec2(320.0f, 260.0f),
                                                 ActorCeiling::kCategoryGuard, 29.0f, 0.0f, 1.0f);
    // World y points up, so +10 sends the circle from screen y 260 towards the guard's edge at
    // 150.
    bubble->SetLinearVelocity(b2Vec2(0.0f, 10.0f));
    float before = 0.0f;
    for (int frame = 0; frame < 40 && bubble->GetLinearVelocity().y > 0.0f; ++frame) {
        // Saved ahead of the step, so after the loop it holds the speed just before the bounce.
        before = bubble->GetLinearVelocity().y;
        m_world.Step(16);
    }
    ASSERT_LT(bubble->GetLinearVelocity().y, 0.0f);
    // Restitution 1: it leaves as fast as it came, less one step of gravity.
    EXPECT_NEAR(-bubble->GetLinearVelocity().y, before, 16.0f * 0.016f + 0.05f);
}

} // namespace
} // namespace Kelvane::Fizzgrove
