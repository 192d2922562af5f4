/*
 * Casts rays through a Box2D world and checks what RayCast reports: the kind of the nearest hit,
 * where the shot's centre stops, and whether and how its path reflects. The first fixture holds
 * only walls and a ceiling and takes its inputs in screen pixels, converting to metres for the
 * cast and back for the checks. The second loads bubbles through BoardRig and must switch their
 * colliders on before a ray can meet them.
 */
#include "source/game/base/GameHelper.h"
#include "source/game/base/PhysicsWorld.h"
#include "source/game/base/RayCast.h"
#include "source/game/base/ActorPackBubble.h"
#include "source/game/actors/PlayAreaWalls.h"
#include "source/game/tests/BoardTesting.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Kelvane::Fizzgrove {
namespace {

using Engine::Vec2;

// The level's walls and ceiling; rays of 5000 pixels as the aim prediction casts them.
class RayCastTest : public ::testing::Test {
protected:
    static constexpr float kTopY = 150.0f;
    static constexpr float kRadius = 29.0f / 32.0f;
    static constexpr float kInnerRadius = 0.5f;

    // The ray object is itself the Box2D callback: the world's RayCast fills it in, and it is then
    // returned by value with the result. The end point uses the direction held by the ray, scaled
    // to 5000 pixels in metres.
    RayCast Cast(const Vec2& _startPixel, const Vec2& _direction, bool _passSpecial)
    {
        const b2Vec2 start = m_world.ScreenToWorld(_startPixel);
        const b2Vec2 d = m_world.ScreenToWorldVector(_direction);
        RayCast ray(Vec2(start.x, start.y), Vec2(d.x, d.y), false, false, _passSpecial, kRadius, kInnerRadius);
        ray.Ignore(nullptr);
        const Vec2 unit = ray.GetDirection();
        const float length = 5000.0f / PhysicsWorld::kPixelsPerMetre;
        m_world.GetB2World()->RayCast(&ray, start, start + b2Vec2(unit.x * length, unit.y * length));
        return ray;
    }
    Vec2 Pixel(const Vec2& _metres) const { return m_world.WorldToScreen(b2Vec2(_metres.x, _metres.y)); }

    // Declared before m_walls, which takes its address: the world is built first and destroyed
    // last.
    PhysicsWorld m_world{false, kPhysicsScreenSize};
    PlayAreaWalls m_walls{&m_world, kPhysicsScreenSize, kTopY};
};

TEST_F(RayCastTest, ASideWallStopsTheInnerCircleAndReflectsThePath)
{
    for (const float side : {-1.0f, 1.0f}) {
        const RayCast ray = Cast({320.0f, 900.0f}, {side * 0.6f, -0.8f}, false);
        ASSERT_TRUE(ray.HasHit());
        // The two points differ on purpose. hitPoint is the centre of the inner circle, which
        // stops its radius short of the wall, while contactPoint lies on the wall itself. Only the
        // x part of the direction changes sign.
        const RayCastResult& hit = ray.GetResult();
        EXPECT_EQ(hit.hitKind, RayCastResult::eHitKind_Wall);
        EXPECT_TRUE(hit.reflects);
        const float wallX = side < 0.0f ? 0.0f : 640.0f;
        EXPECT_NEAR(std::abs(Pixel(hit.hitPoint).x - wallX), kInnerRadius * PhysicsWorld::kPixelsPerMetre, 0.01f);
        EXPECT_NEAR(Pixel(hit.contactPoint).x, wallX, 0.01f);
        EXPECT_NEAR(hit.reflected.x, -ray.GetDirection().x, 1e-5f);
        EXPECT_NEAR(hit.reflected.y, ray.GetDirection().y, 1e-5f);
    }
}

TEST_F(RayCastTest, TheCeilingIsASpecialFixtureThatReflectsOnlyWhenAskedTo)
{
    for (const bool pass : {false, true}) {
        const RayCast ray = Cast({320.0f, 900.0f}, {0.0f, -1.0f}, pass);
        ASSERT_TRUE(ray.HasHit());
        EXPECT_EQ(ray.GetResult().hitKind, RayCastResult::eHitKind_Special);
        // The ceiling is hit in both cases; the flag changes only whether the path reflects there.
        EXPECT_EQ(ray.GetResult().reflects, pass);
        EXPECT_LT(Pixel(ray.GetResult().hitPoint).y, 900.0f);
    }
}

TEST_F(RayCastTest, ATracedShotMeetsAPieceBesideItsCentreLineThroughItsSideRays)
{
    // A small round piece 0.8 m right of the line straight up from the start.
    const b2Vec2 start = m_world.ScreenToWorld(Vec2(320.0f, 900.0f));
    const b2Vec2 up = m_world.ScreenToWorldVector(Vec2(0.0f, -1.0f));
    const Vec2 unitUp = Vec2(up.x, up.y).GetNormalised();
    // Perpendicular to the unit vector and equally long, so the 0.8 below is a true sideways
    // distance in metres.
    const Vec2 right(-unitUp.y, unitUp.x);
    const Vec2 centre = Vec2(start.x, start.y) + unitUp * 10.0f + right * 0.8f;
    b2BodyDef bodyDef;
    bodyDef.position.Set(centre.x, centre.y);
    b2Body* body = m_world.GetB2World()->CreateBody(&bodyDef);
    b2CircleShape circle;
    // The piece's near edge is 0.8 - 0.2 = 0.6 m from the centre line, so a single ray along that
    // line would miss it.
    circle.m_radius = 0.2f;
    b2FixtureDef fixtureDef;
    fixtureDef.shape = &circle;
    // This category is what makes the hit count as a piece.
    fixtureDef.filter.categoryBits = PhysicsWorld::kCategoryTriangle;
    body->CreateFixture(&fixtureDef);

    for (const int32_t kind : {1, 6}) {
        const std::unique_ptr<RayCast> ray =
            GameHelper::TraceShot(unitUp, m_world, Vec2(start.x, start.y), kind, false, true, {nullptr}, 0.0f);
        ASSERT_TRUE(ray->HasHit()) << kind;
        const RayCastResult& hit = ray->GetResult();
        EXPECT_EQ(hit.hitKind, RayCastResult::eHitKind_Piece);
        // Both kinds stop at the same distance from the piece, but kind 6 does not bounce off it.
        EXPECT_EQ(hit.reflects, kind != 6);
        // Touching: the shot's centre is one bubble radius plus the piece's from the piece's centre.
        EXPECT_NEAR((hit.hitPoint - centre).Length(), GameHelper::GetBubbleRadiusMetres() + 0.2f, 1e-4f);
    }
    EXPECT_NEAR(GameHelper::GetShotCoreRadius(1.0f), 0.2f * 29.0f / 32.0f, 1e-6f);
}

// Board bubbles in one column; rays straight up the column from below the board.
class BoardRayCastTest : public ::testing::Test {
protected:
    // Starts 600 pixels below the given cell, so the lowest bubble in the column is the first one
    // the ray can meet.
    RayCast CastUp(Testing::Cell _cell, bool _boostShot)
    {
        PhysicsWorld& world = *m_rig.layer.GetPhysicsWorld();
        const Vec2 pixel = m_rig.geometry.GridToWorldUnrotated(_cell);
        const b2Vec2 start = world.ScreenToWorld(Vec2(pixel.x, pixel.y + 600.0f));
        const b2Vec2 up = world.ScreenToWorldVector(Vec2(0.0f, -1.0f));
        RayCast ray(Vec2(start.x, start.y), Vec2(up.x, up.y), _boostShot, false, false, 29.0f / 32.0f, 0.5f);
        const Vec2 unit = ray.GetDirection();
        world.GetB2World()->RayCast(&ray, start, start + b2Vec2(unit.x * 150.0f, unit.y * 150.0f));
        return ray;
    }
    // The bubble's collider on at its cell, as the board manager shows a bubble.
    void Show(Testing::Cell _cell)
    {
        // A fatal assertion leaves only this helper, not the calling test.
        ActorPackBubble* bubble = m_rig.At(_cell);
        ASSERT_NE(bubble, nullptr);
        bubble->UpdateShape();
        bubble->SetPhysicsOn(true);
        bubble->SetPosition(m_rig.geometry.GridToWorldUnrotated(_cell), true);
    }
    const ActorPackBubble* HitBubble(const RayCast& _ray) const
    {
        // The cast relies on the fixture that was hit belonging to a bubble; with no hit the
        // result is null.
        return _ray.HasHit() ? static_cast<const ActorPackBubble*>(Box2DCompat::GetUserData(_ray.GetResult().hitFixture))
                             : nullptr;
    }

    Testing::BoardRig m_rig;
};

TEST_F(BoardRayCastTest, TheNearerBubbleWinsAndBoostedShotsPassBossParts)
{
    const Testing::BubbleType plain{1, 2, 0};
    for (const int32_t bossKind : {19, 67}) {
        // Both passes share one rig, so the first boss bubble has to be cleared before the second
        // is loaded.
        m_rig.model->ResetBoard();
        m_rig.Load({{{4, 2}, plain}, {{4, 4}, Testing::BubbleType{bossKind, 0, 0}}});
        Show({4, 2});
        Show({4, 4});
        const RayCast plainShot = CastUp({4, 4}, false);
        EXPECT_EQ(HitBubble(plainShot), m_rig.At({4, 4})) << bossKind;
        EXPECT_FALSE(plainShot.GetResult().reflects);
        // The boss bubble at (4, 4) is nearer but is passed over, and the hit moves on to the
        // plain one at (4, 2).
        const RayCast boosted = CastUp({4, 4}, true);
        EXPECT_EQ(HitBubble(boosted), m_rig.At({4, 2})) << bossKind;
    }
}

} // namespace
} // namespace Kelvane::Fizzgrove
