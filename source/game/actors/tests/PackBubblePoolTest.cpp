/*
 * Checks the life of a pooled bubble and its collider. A bubble is acquired for a packed cell,
 * given type, position and shape, switched on, and handed back by ReturnToPool followed by
 * Release. The parameterised tests run once for flat and once for spinning levels, with FixtureOf
 * and IsColliderOff hiding the difference in how the collider is held. The last test counts heap
 * allocations over that whole cycle and is skipped in builds without the address sanitizer.
 */
#include "source/game/base/Box2DCompat.h"
#include "source/game/base/GameSimulationLayer.h"
#include "source/game/base/PhysicsWorld.h"
#include "source/game/base/ActorPackBubble.h"
#include "source/game/actors/PackBubblePool.h"

#include <gtest/gtest.h>

#include <atomic>

// GCC announces the address sanitizer with a macro, Clang through a feature test.
#if defined(__SANITIZE_ADDRESS__)
#define PACK_BUBBLE_POOL_TEST_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The feature test has an #if of its own, because a compiler without __has_feature could not parse
// it on the same line as the defined() check.
#define PACK_BUBBLE_POOL_TEST_HOOKS 1
#endif
#endif

#if defined(PACK_BUBBLE_POOL_TEST_HOOKS)
// The sanitizer runtime's allocation hooks (GCC ships no header for them).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*_malloc)(const volatile void*, size_t),
                                                         void (*_free)(const volatile void*));
#endif

namespace Kelvane::Fizzgrove {
namespace {

using BubbleType = BubbleBase::BubbleType;
using Cell = PositionTemplate<short>;
using Engine::Vec2;

const BubbleType kBlue{1, 2, 0};

int32_t Packed(Cell _cell)
{
    return int32_t(_cell.Pack());
}

// The one fixture of a bubble's collider.
b2Fixture* FixtureOf(const ActorPackBubble* _bubble)
{
    // A simulation without a body of its own has its fixture on the shared one, where the body's
    // list would mix in other bubbles, so its own list is read instead. Fetch the fixture again
    // after a forced move or a shape change, which can replace it.
    PackBubbleSimulation* simulation = _bubble->GetSimulation();
    if (b2Body* body = simulation->GetBody())
        return body->GetFixtureList();
    EXPECT_EQ(simulation->GetFixtureCount(), 1u);
    return simulation->GetFixtures()[0].fixture;
}

// A collider on a body of its own in flat levels, fixtures on the board's body in spinning ones.
class PackBubblePoolTest : public ::testing::TestWithParam<bool> {
protected:
    bool Spinning() const { return GetParam(); }

    // Off: an own body disabled, fixtures on the shared body meeting nothing.
    bool IsColliderOff(const ActorPackBubble* _bubble) const
    {
        const b2Fixture* fixture = FixtureOf(_bubble);
        if (!Spinning())
            return !Box2DCompat::IsBodyActive(fixture->GetBody());
        return fixture->GetFilterData().categoryBits == 0 && fixture->GetFilterData().maskBits == 0;
    }

    // Declared before the pool, which takes its address and is destroyed first.
    GameSimulationLayer m_layer{GetParam(), nullptr};
    PackBubblePool m_pool{&m_layer, GetParam()};
};

TEST_P(PackBubblePoolTest, BuildsTwoHundredAtTheStartAndOneMoreWhenTheyRunOut)
{
    EXPECT_EQ(m_pool.GetFreeCount(), 200u);
    std::vector<ActorPackBubble*> taken;
    // Each bubble gets a cell of its own, 13 to a row: number 199, the last, goes to (4, 15).
    for (int i = 0; i < 200; ++i)
        taken.push_back(m_pool.Acquire(Packed(Cell(short(i % 13), short(i / 13)))));
    EXPECT_EQ(m_pool.GetFreeCount(), 0u);
    // The pool is empty, so this bubble is built on demand and the free count stays 0. Once
    // released it joins the free ones. Its cell also shows that a negative column survives
    // packing.
    ActorPackBubble* extra = m_pool.Acquire(Packed(Cell(-2, 30)));
    EXPECT_EQ(m_pool.GetFreeCount(), 0u);
    EXPECT_EQ(m_pool.GetInUseCount(), 201u);
    EXPECT_EQ(extra->m_cell, Cell(-2, 30));
    EXPECT_TRUE(IsColliderOff(extra));
    m_pool.Release(extra);
    EXPECT_EQ(m_pool.GetFreeCount(), 1u);
}

TEST_P(PackBubblePoolTest, ATakenBubbleIsFreshWithItsColliderOff)
{
    ActorPackBubble* bubble = m_pool.Acquire(Packed(Cell(3, 2)));
    EXPECT_TRUE(bubble->IsFresh());
    EXPECT_EQ(bubble->GetVariant(), 0);
    EXPECT_FALSE(bubble->GetMark());
    EXPECT_FALSE(bubble->IsOnBoard());
    EXPECT_FALSE(bubble->IsDisposed());
    EXPECT_TRUE(IsColliderOff(bubble));
    // While the collider is off, the filter it will get back is kept in the simulation, already
    // set to the board category.
    EXPECT_EQ(bubble->GetSimulation()->GetSavedFilter().categoryBits, PhysicsWorld::kCategoryBoardBubble);

    bubble->SetType(kBlue);
    bubble->SetPosition(Vec2(100, 200), false);
    bubble->SetPhysicsOn(true);
    EXPECT_FALSE(IsColliderOff(bubble));
    EXPECT_EQ(FixtureOf(bubble)->GetFilterData().categoryBits, PhysicsWorld::kCategoryBoardBubble);
    EXPECT_EQ(FixtureOf(bubble)->GetFilterData().maskBits, 0xFFFF & ~PhysicsWorld::kCategoryBoardBubble);
    // A popped bubble that is not marked meets everything but the board.
    bubble->m_popped = true;
    // The mask is worked out when physics is switched on, so the call is repeated after each
    // change to m_popped or the mark.
    bubble->SetPhysicsOn(true);
    EXPECT_EQ(FixtureOf(bubble)->GetFilterData().maskBits, PackBubbleSimulation::kCollidableMask);
    bubble->SetMark(true);
    bubble->SetPhysicsOn(true);
    EXPECT_EQ(FixtureOf(bubble)->GetFilterData().maskBits, 0xFFFF & ~PhysicsWorld::kCategoryBoardBubble);

    // Values are changed from their defaults on purpose, so that the checks after the next Acquire
    // can tell a reset bubble from an untouched one.
    bubble->SetVariant(3);
    bubble->SetFresh(false);
    bubble->SetOnBoard(true);
    bubble->ReturnToPool();
    EXPECT_TRUE(IsColliderOff(bubble));
    EXPECT_FALSE(bubble->GetMark() || bubble->IsPhysicsOn() || bubble->IsOnBoard());
    m_pool.Release(bubble);
    ActorPackBubble* again = m_pool.Acquire(Packed(Cell(5, 5)));
    // The checks below need the very same bubble. The pool has other free ones, so this relies on
    // the last one released being handed out first.
    ASSERT_EQ(again, bubble);
    EXPECT_TRUE(again->IsFresh());
    EXPECT_EQ(again->GetVariant(), 0);
    EXPECT_EQ(again->GetType(), BubbleBase::kEmptyType);
    EXPECT_FALSE(again->m_popped);
    EXPECT_TRUE(IsColliderOff(again));
}

TEST_P(PackBubblePoolTest, AMoveToTheSamePlaceMovesNothingUnlessForced)
{
    PhysicsWorld& world = *m_layer.GetPhysicsWorld();
    ActorPackBubble* bubble = m_pool.Acquire(Packed(Cell(0, 0)));
    bubble->SetPhysicsOn(true);
    bubble->SetPosition(Vec2(150, 250), false);
    const b2Fixture* placed = FixtureOf(bubble);
    // Box2D keeps a fixture's box only while its body is enabled, so physics was switched on
    // before this reads it. The centre is converted back to pixels to compare with the position
    // given.
    const Vec2 centre = world.WorldToScreen(placed->GetAABB(0).GetCenter());
    EXPECT_NEAR(centre.x, 150.0f, 0.01f);
    EXPECT_NEAR(centre.y, 250.0f, 0.01f);
    bubble->SetPosition(Vec2(150, 250), false);
    EXPECT_EQ(FixtureOf(bubble), placed);
    bubble->SetPosition(Vec2(150, 250), true);
    const b2Fixture* forced = FixtureOf(bubble);
    // Fixtures on the shared body are made again in place; an own body keeps its fixture.
    EXPECT_EQ(forced != placed, Spinning());
    const Vec2 again = world.WorldToScreen(forced->GetAABB(0).GetCenter());
    EXPECT_NEAR(again.x, 150.0f, 0.01f);
    EXPECT_NEAR(again.y, 250.0f, 0.01f);
    EXPECT_EQ(forced->GetFilterData().categoryBits, PhysicsWorld::kCategoryBoardBubble);
}

TEST_P(PackBubblePoolTest, ReleasedListenersHearTheReturnOnce)
{
    struct Listener {
        void OnReleased(ActorPackBubble* _bubble) { heard.push_back(_bubble); }
        std::vector<ActorPackBubble*> heard;
    } listener;
    ActorPackBubble* bubble = m_pool.Acquire(Packed(Cell(0, 0)));
    bubble->GetReleasedSignal().Connect(
        Crosslane_Legacy::Delegate<void, ActorPackBubble*>(&listener, &Listener::OnReleased));
    bubble->ReturnToPool();
    // The second return finds the bubble already back and must not signal again.
    bubble->ReturnToPool();
    EXPECT_EQ(listener.heard, std::vector<ActorPackBubble*>{bubble});
    m_pool.Release(bubble);
}

INSTANTIATE_TEST_SUITE_P(FlatAndSpinning, PackBubblePoolTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& _info) { return _info.param ? "Spinning" : "Flat"; });

TEST(PackBubbleShape, KindTwentyOneTurnsTheCircleIntoATrianglePointingUpKeepingItsMotion)
{
    GameSimulationLayer layer(false, nullptr);
    PackBubblePool pool(&layer, false);
    PhysicsWorld& world = *layer.GetPhysicsWorld();
    for (const bool awake : {true, false}) {
        SCOPED_TRACE(awake ? "awake" : "asleep");
        ActorPackBubble* bubble = pool.Acquire(Packed(Cell(1, 1)));
        bubble->SetType(kBlue);
        bubble->SetPosition(Vec2(200, 300), false);
        bubble->UpdateShape();
        bubble->SetPhysicsOn(true);
        bubble->SetVelocity(Vec2(1.5f, -2.0f));
        b2Body* circle = bubble->GetSimulation()->GetBody();
        // In the second round the pool may hand back the bubble that ended the first as a
        // triangle, so this also shows UpdateShape making a circle again.
        ASSERT_EQ(circle->GetFixtureList()->GetType(), b2Shape::e_circle);
        // Box2D clears a body's velocity when it is put to sleep. The asleep round therefore
        // expects zero, and a triangle that has not been woken by the change.
        if (!awake)
            circle->SetAwake(false);
        // Read before UpdateShape swaps the circle for the triangle.
        const b2Vec2 velocity = circle->GetLinearVelocity();

        bubble->SetType(BubbleType{21, 0, 0});
        bubble->UpdateShape();
        EXPECT_EQ(bubble->GetSimulation()->GetShape(), PackBubbleSimulation::kShapeTriangleUp);
        const b2Body* triangle = bubble->GetSimulation()->GetBody();
        ASSERT_NE(triangle, nullptr);
        const b2Fixture* fixture = triangle->GetFixtureList();
        ASSERT_EQ(fixture->GetType(), b2Shape::e_polygon);
        const auto* polygon = static_cast<const b2PolygonShape*>(fixture->GetShape());
        ASSERT_EQ(polygon->m_count, 3);
        // One corner above the centre (y up in metres): the point at the top.
        int32_t above = 0;
        for (int32_t i = 0; i < 3; ++i)
            above += polygon->m_vertices[i].y > 0.0f ? 1 : 0;
        // A triangle pointing down would have two corners above the centre.
        EXPECT_EQ(above, 1);
        EXPECT_EQ(fixture->GetFilterData().categoryBits, PhysicsWorld::kCategoryTriangle);
        EXPECT_EQ(triangle->IsAwake(), awake);
        EXPECT_TRUE(Box2DCompat::IsBodyActive(triangle));
        if (awake) {
            EXPECT_EQ(triangle->GetLinearVelocity(), velocity);
        } else {
            EXPECT_EQ(triangle->GetLinearVelocity(), b2Vec2(0.0f, 0.0f));
        }
        const Vec2 at = world.WorldToScreen(triangle->GetPosition());
        EXPECT_NEAR(at.x, 200.0f, 0.01f);
        EXPECT_NEAR(at.y, 300.0f, 0.01f);
        // The same shape again builds nothing.
        bubble->UpdateShape();
        EXPECT_EQ(bubble->GetSimulation()->GetBody(), triangle);

        // The view follows the body.
        bubble->Update(16.0f);
        EXPECT_EQ(bubble->GetPackBubbleView()->GetPosition(), at);
        bubble->ReturnToPool();
        pool.Release(bubble);
    }
}

#if defined(PACK_BUBBLE_POOL_TEST_HOOKS)
// Atomic because the hook runs on whichever thread allocates. The flag limits counting to the
// measured loop, as the hooks stay in place for the rest of the process.
std::atomic<bool> s_counting{false};
std::atomic<uint64_t> s_allocations{0};

// Runs inside the allocation itself, so it must not allocate or it would call itself again.
void CountAllocation(const volatile void*, size_t)
{
    if (s_counting.load(std::memory_order_relaxed))
        s_allocations.fetch_add(1, std::memory_order_relaxed);
}

// Hooks are installed in pairs; frees are not counted.
void IgnoreFree(const volatile void*) {}
#endif

// One placement as the board makes it, a physics frame, and the way back.
void AttachAndRelease(PackBubblePool& _pool, GameSimulationLayer& _layer, int32_t _i)
{
    // 11 and 7 share no factor, so 77 rounds visit every cell and the 100 warm-up rounds cover
    // them all. Round 100, for example, uses cell (1, 2), pixels (90, 180) and a type with 5 as
    // its second value.
    const Cell cell(short(_i % 11), short(_i % 7));
    const Vec2 pixels(40.0f + 50.0f * float(cell.x), 80.0f + 50.0f * float(cell.y));
    const BubbleType type{1, 1 + _i % 8, 0};
    ActorPackBubble* bubble = _pool.Acquire(Packed(cell));
    bubble->SetType(type);
    bubble->SetPosition(pixels, false);
    bubble->UpdateShape();
    bubble->SetPhysicsOn(true);
    bubble->SetOnBoard(true);
    bubble->GetPackBubbleView()->GetGraphicsNode()->SetBubble(pixels, type, false, 1.0f, 1.0f);
    // The physics frame belongs to the cycle, so allocations made by the collider's step count as
    // well.
    _layer.Update(16);
    bubble->ReturnToPool();
    _pool.Release(bubble);
}

TEST(PackBubblePoolAllocations, AttachingAndReleasingAThousandTimesAllocatesNothing)
{
#if defined(PACK_BUBBLE_POOL_TEST_HOOKS)
    // Static, so a test repeated in the same process installs the hooks once. A result of 0 means
    // they were not installed, and the count would then prove nothing.
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(CountAllocation, IgnoreFree) != 0;
    ASSERT_TRUE(installed);
    GameSimulationLayer layer(false, nullptr);
    PackBubblePool pool(&layer, false);
    // Box2D's broad phase and block allocator grow once on first use.
    for (int32_t i = 0; i < 100; ++i)
        AttachAndRelease(pool, layer, i);
    // Cleared before counting starts, and counting stops before the check, so that allocations by
    // the test framework stay out of the total.
    s_allocations = 0;
    s_counting = true;
    for (int32_t i = 0; i < 1000; ++i)
        AttachAndRelease(pool, layer, i);
    s_counting = false;
    EXPECT_EQ(s_allocations.load(), 0u);
#else
    GTEST_SKIP() << "the allocation hook comes with the address sanitizer";
#endif
}

} // namespace
} // namespace Kelvane::Fizzgrove
