/*
 * Tests how the manager picks way points, brings dragons in, sends them away and hands them
 * falling bubbles. Every test gets a fresh rig from SetUp and reads the outcome from the dragons
 * and from the levels the rig records as added and removed. Tests about bubbles settle the dragons
 * first and then call Update with zero time, so the choice is seen before physics moves a bubble.
 */
#include "assets/tests/BundleApplication.h"
#include "source/game/base/Box2DCompat.h"
#include "source/game/actors/pegdragons/tests/PegDragonRig.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace Kelvane::Fizzgrove {
namespace {

using Engine::Vec2;

class PegDragonsManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // FAIL returns from SetUp and gtest then skips the test body, so no test runs with a null
        // rig.
        if (Content::Testing::BundleAssets() == nullptr)
            FAIL() << "no offscreen GL context or content bundle: the GL tests need Mesa (scripts/install-deps)";
        // A fixed seed makes anything drawn from std::rand repeat from run to run.
        std::srand(21);
        m_rig = std::make_unique<Testing::PegDragonRig>();
    }
    PegDragonsManager& Manager() { return *m_rig->manager; }
    std::vector<int32_t> Levels()
    {
        std::vector<int32_t> levels;
        for (ActorPegDragon* dragon : Manager().GetDragons())
            levels.push_back(dragon->GetLevel());
        return levels;
    }
    std::vector<ActorPegDragon*> Chasing(const ActorFallingBubble* _bubble)
    {
        std::vector<ActorPegDragon*> chasing;
        // Compares by address, so a dragon counts only if it targets this very bubble and not one
        // like it.
        for (ActorPegDragon* dragon : Manager().GetDragons())
            if (dragon->GetBehaviour()->GetTarget() == _bubble)
                chasing.push_back(dragon);
        return chasing;
    }

    std::unique_ptr<Testing::PegDragonRig> m_rig;
};

TEST_F(PegDragonsManagerTest, NextWayPointIsTheLeastUsedOtherOneFirstMetAfterTheCurrent)
{
    struct Case {
        uint32_t usage[3];
        int32_t current;
        int32_t next;
    };
    // The search starts after the current point and wraps round. With usage 0, 2, 1 and current 0,
    // point 2 wins with 1 against 2. With all at zero and current 2 it wraps to 0, and with 0, 0,
    // 5 and current 1 it passes over point 2 and also ends at 0.
    const Case cases[] = {{{1, 0, 0}, 0, 1}, {{0, 2, 1}, 0, 2}, {{0, 0, 0}, 2, 0}, {{0, 0, 5}, 1, 0}};
    for (const Case& c : cases) {
        for (int32_t i = 0; i < 3; ++i)
            Manager().GetWayPoints()[size_t(i)]->usage = c.usage[i];
        EXPECT_EQ(Manager().GetNextWayPoint(c.current), c.next) << c.usage[0] << c.usage[1] << c.usage[2];
    }
    const Vec2 single(300, 700);
    Manager().SetWayPoints(1, &single);
    // With a single way point there is no other to go to, so the current one comes back. An empty
    // list gives index 0 as well, which must not be used to look up a point.
    EXPECT_EQ(Manager().GetNextWayPoint(0), 0);
    Manager().SetWayPoints(0, nullptr);
    EXPECT_EQ(Manager().GetNextWayPoint(0), 0);
    EXPECT_FALSE(Manager().ActivateFromSide(0, -1)) << "no way points, no dragons";
}

TEST_F(PegDragonsManagerTest, MatchesBringDragonsInThenRaiseTheirLevelsInListOrder)
{
    // All three dragons exist from the start and wait with inactive bodies; activating one
    // switches an existing dragon on.
    ASSERT_EQ(Manager().GetDragons().size(), 3u);
    for (ActorPegDragon* dragon : Manager().GetDragons()) {
        EXPECT_FALSE(dragon->IsActive());
        EXPECT_FALSE(Box2DCompat::IsBodyActive(dragon->GetSimulation()->GetBody()));
    }
    EXPECT_TRUE(Manager().ActivateFromSide(0, -1));
    EXPECT_TRUE(Manager().ActivateFromSide(1, -1));
    EXPECT_TRUE(Manager().ActivateFromSide(1, -1));
    EXPECT_EQ(m_rig->added, (std::vector<int32_t>{0, 0, 0}));
    EXPECT_EQ(Manager().GetActiveCount(), 3u);
    EXPECT_TRUE(Box2DCompat::IsBodyActive(m_rig->Dragon(2)->GetSimulation()->GetBody()));
    EXPECT_FALSE(Manager().ActivateFromSide(0, 1)) << "all in: an explicit level changes nothing";

    // Each call raises the first dragon of the lowest level, so a whole round reaches level 1
    // before any dragon gets to 2. After six raises all stand at 2 and the next call returns
    // false.
    const std::vector<std::vector<int32_t>> raised = {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {2, 1, 1},
                                                      {2, 2, 1}, {2, 2, 2}};
    for (const std::vector<int32_t>& levels : raised) {
        EXPECT_TRUE(Manager().ActivateFromSide(0, -1));
        EXPECT_EQ(Levels(), levels);
    }
    EXPECT_FALSE(Manager().ActivateFromSide(0, -1));
    EXPECT_EQ(m_rig->added.size(), 3u) << "raising a level reports no new dragon";
    EXPECT_EQ(m_rig->Dragon(0)->GetDragonView()->GetGraphics()->GetMode(), 2) << "the look changes at once";
}

TEST_F(PegDragonsManagerTest, AMissSendsTheFirstOfTheHighestLevelAway)
{
    // With nobody in the level, removal returns false and reports nothing through the callback.
    EXPECT_FALSE(Manager().RemoveOne());
    Manager().RemoveAll(true);
    EXPECT_TRUE(m_rig->removed.empty());

    for (int i = 0; i < 3; ++i)
        Manager().ActivateFromSide(i, -1);
    // The levels are now 0, 2, 1, so the highest one is neither first nor last in the list, and
    // taking a dragon by position alone would fail.
    m_rig->Dragon(1)->SetLevel(2);
    m_rig->Dragon(2)->SetLevel(1);
    EXPECT_TRUE(Manager().RemoveOne());
    EXPECT_EQ(m_rig->removed, std::vector<int32_t>{2});
    EXPECT_FALSE(m_rig->Dragon(1)->IsActive());
    EXPECT_FALSE(Box2DCompat::IsBodyActive(m_rig->Dragon(1)->GetSimulation()->GetBody()));
    EXPECT_TRUE(m_rig->Dragon(1)->GetDragonView()->IsShown()) << "drawn flying out";
    Manager().RemoveAll(false);
    // The two left have levels 0 and 1 in list order but are reported as 1, then 0, so RemoveAll
    // also starts from the highest level.
    EXPECT_EQ(m_rig->removed, (std::vector<int32_t>{2, 1, 0}));
    EXPECT_EQ(Manager().GetActiveCount(), 0u);

    // Once off screen a dragon is hidden and no longer moves.
    ASSERT_TRUE(m_rig->StepUntil([&] {
        // Both layers are counted because the manager was given both to draw in, and a dragon
        // still flying out may be in either.
        return m_rig->entryLayer->GetChildCount() + m_rig->frontLayer->GetChildCount() == 0;
    }));
    for (ActorPegDragon* dragon : Manager().GetDragons()) {
        EXPECT_EQ(dragon->GetBehaviour()->GetState(), PegDragonBehaviour::kOutOfLevel);
        EXPECT_FALSE(dragon->GetDragonView()->IsShown());
    }
}

TEST_F(PegDragonsManagerTest, OnlyBubblesFallingFasterThanTheLimitAndOffTheCentreAreHandedOut)
{
    Manager().ActivateFromSide(0, -1);
    Manager().ActivateFromSide(1, -1);
    ASSERT_TRUE(m_rig->SettleDragons());

    struct Case {
        float x;
        float speed;
        bool handedOut;
    };
    // At x 150 a speed of 0.6 is refused and 0.61 accepted, so the limit itself does not count as
    // faster. At speed 2 the bubble at 345 is refused for its place, while the one at 370 is far
    // enough out.
    for (const Case& c : {Case{150, 0.6f, false}, Case{345, 2.0f, false}, Case{370, 2.0f, true},
                          Case{150, 0.61f, true}}) {
        ActorFallingBubble* bubble = m_rig->Falling(Vec2(c.x, 500), b2Vec2(0.0f, -c.speed));
        Manager().Update(0.0f);
        // Two dragons are hovering, yet an accepted bubble is given to just one of them.
        EXPECT_EQ(Chasing(bubble).size(), c.handedOut ? 1u : 0u) << c.x << " at " << c.speed;
        // Undoes the case: the bubble is disposed, the dragons let go of it, the list is updated
        // with zero time, and the dragons settle again so that the next case starts from hovering.
        bubble->DisposeSilently();
        for (ActorPegDragon* dragon : Manager().GetDragons())
            dragon->GetBehaviour()->ReleaseTarget();
        m_rig->level.fallingBubbles.Update(0.0f);
        ASSERT_TRUE(m_rig->SettleDragons());
    }
}

TEST_F(PegDragonsManagerTest, LeastBouncedBubblesComeFirstAndEqualOnesInTheOrderTheyWereMade)
{
    Manager().ActivateFromSide(0, -1);
    ASSERT_TRUE(m_rig->SettleDragons());
    // There is one dragon for three bubbles, so only the best is taken. This one was made first
    // and would win on order alone; losing to a later bubble shows that the bounce numbers are
    // compared before the order.
    ActorFallingBubble* bounced = m_rig->Falling(Vec2(500, 400), b2Vec2(0.0f, -2.0f));
    bounced->GetModel()->SetNumber(1, 1);
    bounced->GetModel()->SetNumber(2, 1);
    ActorFallingBubble* first = m_rig->Falling(Vec2(150, 400), b2Vec2(0.0f, -2.0f));
    ActorFallingBubble* second = m_rig->Falling(Vec2(140, 400), b2Vec2(0.0f, -2.0f));
    Manager().Update(0.0f);
    EXPECT_EQ(Chasing(first).size(), 1u);
    EXPECT_TRUE(Chasing(bounced).empty());
    EXPECT_TRUE(Chasing(second).empty());
}

} // namespace
} // namespace Kelvane::Fizzgrove
