/*
 * Tests way point claims, the prediction of where a bubble lands, and the dragon's flight states,
 * without graphics or a level. A provider with a fixed round of three way points replaces the
 * manager, so the next way point is known from the current one. Flights are run in 16 ms frames
 * until a state is reached, and the claims left on the way points show whether each move gave back
 * the old one. The prediction is compared with a real body stepped through the physics world.
 */
#include "source/game/base/PhysicsWorld.h"
#include "source/game/actors/pegdragons/PegDragonBehaviour.h"
#include "source/game/actors/pegdragons/PegPathFollower.h"
#include "source/game/actors/pegdragons/WayPoint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace Kelvane::Fizzgrove {
namespace {

using Engine::Vec2;

// The level's three way points, visited in turn.
class RoundWayPoints : public IWayPointProvider {
public:
    RoundWayPoints()
    {
        const Vec2 points[3] = {Vec2(600, 670), Vec2(40, 670), Vec2(480, 630)};
        for (int32_t i = 0; i < 3; ++i) {
            m_owned[i].position = points[i];
            m_owned[i].id = i;
            // The list points into this object's own array, so a copy would hold pointers to the
            // way points of the object it was copied from.
            m_list.push_back(&m_owned[i]);
        }
    }
    std::vector<WayPoint*>& GetWayPoints() override { return m_list; }
    // Goes 0, 1, 2, 0 and ignores usage, so a dragon made with index 2 enters to 0. The tests rely
    // on this order for the way points they expect.
    int32_t GetNextWayPoint(int32_t _current) override { return (_current + 1) % 3; }
    int32_t GetWayPointCount() override { return 3; }

    WayPoint& At(int32_t _index) { return m_owned[_index]; }

private:
    WayPoint m_owned[3];
    std::vector<WayPoint*> m_list;
};

// Updates in 16 ms frames until the state is reached; false after a minute of frames.
bool RunUntilState(PegDragonBehaviour& _dragon, int32_t _state)
{
    // The state is checked before each update, so a dragon already in it is not moved at all. 4000
    // frames of 16 ms make 64 seconds, well over the longest idle wait of 7.
    for (int i = 0; i < 4000; ++i) {
        if (_dragon.GetState() == _state)
            return true;
        _dragon.Update(16.0f);
    }
    return false;
}

TEST(WayPoint, FirstClaimIsThePointAndLaterOnesLieNearIt)
{
    std::srand(7);
    // The fields are position, id, usage and claims, so the point starts with nobody at it.
    WayPoint point{Vec2(600, 670), 0, 0, {}};
    EXPECT_EQ(point.Claim(), Vec2(600, 670));
    const Vec2 second = point.Claim();
    EXPECT_EQ(point.usage, 2u);
    // Together with the upper limit of 620 this leaves x at 620 exactly or at 580 and below, as
    // the way point is only 20 pixels from that limit. In y the claim lies 20 to 60 pixels above
    // or below 670.
    EXPECT_GE(std::fabs(second.x - 600.0f), 20.0f);
    EXPECT_LE(second.x, 620.0f);
    EXPECT_GE(std::fabs(second.y - 670.0f), 20.0f);
    EXPECT_LE(std::fabs(second.y - 670.0f), 60.0f);

    // Releasing the exact position leaves the nearby claim in the list, so the next claim is not
    // simply the first one of an empty list.
    point.Release(Vec2(600, 670));
    EXPECT_EQ(point.usage, 1u);
    ASSERT_EQ(point.claims.size(), 1u);
    // The point itself is free again: the next claim gets it.
    EXPECT_EQ(point.Claim(), Vec2(600, 670));
}

TEST(PegDragonBehaviour, RandomPointNearStaysOnTheLowerScreen)
{
    std::srand(3);
    // The first start lies outside the allowed area on both axes and the second on its x axis, so
    // the result has to be brought inside and not just offset from the start.
    for (const Vec2& from : {Vec2(0, 0), Vec2(640, 1040), Vec2(320, 700)}) {
        for (int i = 0; i < 50; ++i) {
            const Vec2 p = PegDragonBehaviour::RandomPointNear(from);
            EXPECT_GE(p.x, 20.0f);
            EXPECT_LE(p.x, 620.0f);
            EXPECT_GE(p.y, 400.0f);
            EXPECT_LE(p.y, 1040.0f);
        }
    }
}

// Falling circles of the bubble radius between the level's elastic side walls.
class CatchPrediction : public ::testing::Test {
protected:
    CatchPrediction() : world(false, kPhysicsScreenSize)
    {
        // The walls reach 3000 pixels above and below the origin, so a bubble thrown upwards still
        // meets them.
        world.CreateEdge(nullptr, false, b2_staticBody, Vec2(0, -3000), Vec2(0, 3000));
        world.CreateEdge(nullptr, false, b2_staticBody, Vec2(640, -3000), Vec2(640, 3000));
    }

    b2Body* Launch(const Vec2& _pixel, const Vec2& _velocityPixelsPerSecond)
    {
        b2Body* body = world.CreateFallingCircle(nullptr, _pixel, _pixel, 0xFFFF, 29.0f, 0.0f, 0.0f);
        // 32 pixels make a metre, and y is negated because world y points up: (600, -300) pixels
        // per second become (18.75, 9.375) metres per second.
        body->SetLinearVelocity(b2Vec2(_velocityPixelsPerSecond.x / 32.0f, -_velocityPixelsPerSecond.y / 32.0f));
        return body;
    }

    // Steps until the bubble's bottom reaches the line; the centre's x there, interpolated.
    float CrossingX(b2Body* _body, float _catchY)
    {
        Vec2 last = world.WorldToScreen(_body->GetPosition());
        for (int i = 0; i < 1000; ++i) {
            world.Step(PhysicsWorld::kStepMs);
            const Vec2 now = world.WorldToScreen(_body->GetPosition());
            // The line is tested against the bubble's bottom, 29 pixels below its centre, so for a
            // line at 700 the centre crosses at 671.
            if (now.y + 29.0f >= _catchY) {
                // The share of the last step spent before the crossing: with the centre going from
                // 660 to 680 and the line at 700 it is 11 / 20 = 0.55.
                const float f = (_catchY - 29.0f - last.y) / (now.y - last.y);
                return last.x + (now.x - last.x) * f;
            }
            last = now;
        }
        // Not a place between the walls, so a body that does not arrive within 1000 steps fails
        // the comparison.
        return -1.0f;
    }

    PhysicsWorld world;
};

TEST_F(CatchPrediction, MatchesWhereTheBodyCrossesTheLineAlsoAfterAFold)
{
    struct Case {
        Vec2 from;
        Vec2 velocity; // pixels per second, y down
        const char* what;
    };
    const Case cases[] = {
        {Vec2(320, 200), Vec2(0, 0), "dropped"},
        {Vec2(300, 300), Vec2(100, -200), "thrown up and right"},
        {Vec2(200, 400), Vec2(-150, 100), "slowly left"},
        {Vec2(400, 150), Vec2(600, -300), "folded at the right wall"},
        {Vec2(250, 150), Vec2(-700, -100), "folded at the left wall"},
    };
    for (const Case& c : cases) {
        b2Body* body = Launch(c.from, c.velocity);
        Vec2 predicted;
        // The prediction has to come before CrossingX, which steps the world and moves the body
        // away from its launch state.
        ASSERT_TRUE(PegDragonBehaviour::PredictCatchPoint(body, world, 700.0f, 29, &predicted)) << c.what;
        EXPECT_EQ(predicted.y, 700.0f);
        EXPECT_NEAR(predicted.x, CrossingX(body, 700.0f), 6.0f) << c.what;
        // Removed before the next launch, so that no two bubbles of the table can meet.
        world.DestroyBody(body);
    }
}

TEST_F(CatchPrediction, GivesNoPointPastTheLineOrWithoutRoomBetweenTheMirrors)
{
    Vec2 point(1, 1);
    // The centre is still above 700, but the bottom is at 680 + 29 = 709 and so already past the
    // line.
    b2Body* below = Launch(Vec2(320, 680), Vec2(0, 0));
    EXPECT_FALSE(PegDragonBehaviour::PredictCatchPoint(below, world, 700.0f, 29, &point));
    b2Body* above = Launch(Vec2(320, 100), Vec2(0, 0));
    // A margin of 320 puts both mirrors at x = 320 with no width between them; 400 would put the
    // left one at 400 and the right one at 240. The output keeps its old value in each failing
    // case.
    EXPECT_FALSE(PegDragonBehaviour::PredictCatchPoint(above, world, 700.0f, 320, &point));
    EXPECT_FALSE(PegDragonBehaviour::PredictCatchPoint(above, world, 700.0f, 400, &point));
    EXPECT_EQ(point, Vec2(1, 1));
}

TEST(PegDragonBehaviour, EntersToTheNextWayPointAndHoversThere)
{
    std::srand(11);
    RoundWayPoints wayPoints;
    PegDragonBehaviour dragon(&wayPoints, 0);
    dragon.Enter(Vec2(-200, 600));
    EXPECT_EQ(dragon.GetState(), PegDragonBehaviour::kFlyingToWayPoint);
    EXPECT_TRUE(dragon.IsEntering());
    EXPECT_EQ(dragon.GetCurrentWayPoint(), 1);
    EXPECT_EQ(wayPoints.At(1).usage, 1u);
    // Entering sets the path but no facing; that comes with the first update, and -1 here stands
    // for flying right.
    EXPECT_EQ(dragon.GetFacing(), 0.0f);
    dragon.Update(16.0f);
    EXPECT_EQ(dragon.GetFacing(), -1.0f) << "flying towards greater x";

    ASSERT_TRUE(RunUntilState(dragon, PegDragonBehaviour::kHovering));
    EXPECT_FALSE(dragon.IsEntering());
    // The eased flight stops a few per cent short of its end at 16 ms frames.
    EXPECT_LT(dragon.GetPosition().Distance(Vec2(40, 670)), 15.0f);

    // Idle for 3 to 7 seconds, then on to the next way point, giving the claim back.
    ASSERT_TRUE(RunUntilState(dragon, PegDragonBehaviour::kFlyingToWayPoint));
    EXPECT_EQ(dragon.GetCurrentWayPoint(), 2);
    EXPECT_EQ(wayPoints.At(1).usage, 0u);
    EXPECT_EQ(wayPoints.At(2).usage, 1u);
}

TEST(PegDragonBehaviour, ExitFliesOffGivingTheClaimBackAndLeavesTheLevel)
{
    std::srand(5);
    RoundWayPoints wayPoints;
    PegDragonBehaviour dragon(&wayPoints, 2);
    dragon.Enter(Vec2(840, 600));
    ASSERT_TRUE(RunUntilState(dragon, PegDragonBehaviour::kHovering));
    dragon.Exit(1);
    // Exit gives back the claim on way point 0 at once, before the flight out begins, and sets the
    // current way point back to 2, the index the dragon was made with.
    EXPECT_EQ(dragon.GetState(), PegDragonBehaviour::kFlyingOut);
    EXPECT_TRUE(dragon.IsExiting());
    EXPECT_EQ(wayPoints.At(0).usage, 0u);
    EXPECT_EQ(dragon.GetCurrentWayPoint(), 2);
    ASSERT_TRUE(RunUntilState(dragon, PegDragonBehaviour::kOutOfLevel));
    EXPECT_FALSE(dragon.IsExiting());
    EXPECT_LT(dragon.GetPosition().Distance(Vec2(840, 600)), 15.0f);

    // Out of the level nothing moves; entering again starts from home.
    const Vec2 resting = dragon.GetPosition();
    dragon.Update(500.0f);
    EXPECT_EQ(dragon.GetPosition(), resting);
    // The next way point is counted from 2 again, which gives 0, and the dragon jumps to the new
    // entry point instead of flying there from where it rested.
    dragon.Enter(Vec2(-200, 600));
    EXPECT_EQ(dragon.GetCurrentWayPoint(), 0);
    EXPECT_EQ(dragon.GetPosition(), Vec2(-200, 600));
}

TEST(PegDragonBehaviour, LeavesTheFirstWayPointOnlyWhenThere)
{
    std::srand(9);
    RoundWayPoints wayPoints;
    PegDragonBehaviour atOne(&wayPoints, 0);
    atOne.Enter(Vec2(-200, 600));
    // This dragon is on its way to way point 1, so the call changes nothing. The other one has 0
    // as its current way point and is sent on although it has not arrived there yet.
    atOne.MoveOnFromFirstWayPoint();
    EXPECT_EQ(atOne.GetCurrentWayPoint(), 1);

    PegDragonBehaviour atZero(&wayPoints, 2);
    atZero.Enter(Vec2(840, 600));
    ASSERT_EQ(atZero.GetCurrentWayPoint(), 0);
    atZero.MoveOnFromFirstWayPoint();
    EXPECT_EQ(atZero.GetCurrentWayPoint(), 1);
    EXPECT_EQ(wayPoints.At(0).usage, 0u);
    EXPECT_EQ(atZero.GetState(), PegDragonBehaviour::kFlyingToWayPoint);
}

TEST(PegDragonBehaviour, AFlyToCloserThanTenPixelsMakesNoPathAndMovesOnAtTheNextUpdate)
{
    std::srand(3);
    RoundWayPoints wayPoints;
    PegDragonBehaviour dragon(&wayPoints, 0);
    dragon.Enter(Vec2(-200, 600));
    ASSERT_EQ(dragon.GetCurrentWayPoint(), 1);
    // Nine pixels is just under the limit of ten. The dragon hovers without a path, and the next
    // update sends it on from way point 1 to 2 instead of starting the 3 to 7 second wait.
    dragon.FlyTo(dragon.GetPosition() + Vec2(9, 0));
    EXPECT_EQ(dragon.GetPath(), nullptr) << "already there";
    EXPECT_EQ(dragon.GetState(), PegDragonBehaviour::kHovering);
    dragon.Update(16.0f);
    EXPECT_EQ(dragon.GetState(), PegDragonBehaviour::kFlyingToWayPoint) << "no idle wait";
    EXPECT_EQ(dragon.GetCurrentWayPoint(), 2);
    EXPECT_NE(dragon.GetPath(), nullptr);
}

} // namespace
} // namespace Kelvane::Fizzgrove
