/*
 * Checks how a dragon reacts to bubbles: scoring, splitting, chasing and being sent away. Each
 * test gets a fresh rig with one dragon already entering, and most hand bubbles straight to
 * OnCollide, so no real contact is needed and the spacing of bounces is exact. The tests of the
 * chase first let the dragon settle, then set its target by hand. The last two drop a bubble
 * through the physics world instead, to cover the contact itself. The rig's score and the bubble's
 * model numbers are where the effects are read back.
 */
#include "assets/tests/BundleApplication.h"
#include "source/game/base/Box2DCompat.h"
#include "source/game/actors/pegdragons/PegDragonGraphics.h"
#include "source/game/actors/pegdragons/tests/PegDragonRig.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace Kelvane::Fizzgrove {
namespace {

using Engine::Vec2;

class ActorPegDragonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (Content::Testing::BundleAssets() == nullptr)
            FAIL() << "no offscreen GL context or content bundle: the GL tests need Mesa (scripts/install-deps)";
        // The seed comes before the rig is built, so that the random choices made while it is set
        // up and run repeat from test to test.
        std::srand(8);
        m_rig = std::make_unique<Testing::PegDragonRig>();
        // With no dragon in yet, level -1 stands for level 0, which the scores of 25 below depend
        // on.
        m_rig->manager->ActivateFromSide(0, -1);
        m_dragon = m_rig->Dragon(0);
    }
    // World y points up, so a velocity of -1 is a fall. Each call makes a new bubble, which
    // matters where a test tells a repeated bounce of one bubble from bounces of several.
    ActorFallingBubble* Plain() { return m_rig->Falling(Vec2(300, 300), b2Vec2(0.0f, -1.0f)); }
    Vec2 Screen(b2Body* _body) const { return m_rig->level.layer.GetPhysicsWorld()->WorldToScreen(_body->GetPosition()); }

    std::unique_ptr<Testing::PegDragonRig> m_rig;
    ActorPegDragon* m_dragon = nullptr;
};

TEST_F(ActorPegDragonTest, BouncesScoreByTheComboThatTheirSpacingBuilds)
{
    struct Case {
        int32_t level;
        float gapMs;
        std::vector<int32_t> points;
    };
    // The nth bounce of an unbroken combo scores n times the base, which is 50 at level 1 and 25
    // at levels 0 and 2. Gaps of 100, 400 and 499 ms keep the combo going; after 1000 ms it starts
    // over, so the second bounce scores 25 again.
    const Case cases[] = {
        {0, 400.0f, {25, 50}},
        {0, 1000.0f, {25, 25}},
        {1, 100.0f, {50, 100, 150, 200}},
        {2, 499.0f, {25, 50, 75}},
    };
    for (const Case& c : cases) {
        // A new rig for each case keeps the combo and the level of the one before from leaking
        // into the points.
        m_rig = std::make_unique<Testing::PegDragonRig>();
        m_rig->manager->ActivateFromSide(0, c.level);
        ActorPegDragon* dragon = m_rig->Dragon(0);
        for (size_t i = 0; i < c.points.size(); ++i) {
            // The time passes between bounces only: three points mean two gaps. Only the dragon is
            // updated, so the bubbles stay where they were made.
            if (i > 0)
                dragon->Update(c.gapMs);
            const int32_t before = m_rig->score;
            dragon->OnCollide(Plain());
            EXPECT_EQ(m_rig->score - before, c.points[i]) << "level " << c.level << " gap " << c.gapMs << " #" << i;
        }
    }
}

TEST_F(ActorPegDragonTest, BouncesGrowTheRunningPopupUntilItsHoldEnds)
{
    m_dragon->OnCollide(Plain());
    m_dragon->Update(100.0f);
    // The second bounce comes 100 ms after the first and scores 50, so the one popup shows 25 + 50
    // = 75 instead of a second popup appearing.
    m_dragon->OnCollide(Plain());
    ASSERT_EQ(m_rig->popups.GetAnimations().size(), 1u);
    ScoreAnimation* popup = m_dragon->GetScorePopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetValue(), 75);

    // The dragon lets go of its popup when the hold ends; a bounce after that has to start another
    // one, which the differing pointers show.
    ASSERT_TRUE(m_rig->StepUntil([&] { return m_dragon->GetScorePopup() == nullptr; }));
    m_dragon->OnCollide(Plain());
    EXPECT_NE(m_dragon->GetScorePopup(), nullptr);
    EXPECT_NE(m_dragon->GetScorePopup(), popup);

    // A collection-event bubble raises the combo but scores nothing.
    const int32_t score = m_rig->score;
    const int32_t combo = m_dragon->GetBounce().GetCombo();
    ActorFallingBubble* event = m_rig->level.Drop(Vec2(300, 300), Testing::Bubble(50, 0), Vec2(300, 300));
    m_dragon->OnCollide(event);
    EXPECT_EQ(m_rig->score, score);
    EXPECT_EQ(m_dragon->GetBounce().GetCombo(), combo + 1);
}

TEST_F(ActorPegDragonTest, ALevelTwoDragonSplitsThreeBubblesThenDropsBackToLevelZero)
{
    m_dragon->SetLevelAndMode(2);
    ActorFallingBubble* first = Plain();
    m_dragon->OnCollide(first);
    // The repeat with the same bubble still counts on both of its numbers, bringing each to 2, but
    // leaves the split count at 1.
    m_dragon->OnCollide(first);
    EXPECT_EQ(m_dragon->GetSplitCount(), 1) << "a bubble is split once";
    EXPECT_EQ(first->GetModel()->GetNumber(1), 2);
    EXPECT_EQ(first->GetModel()->GetNumber(2), 2);
    m_dragon->OnCollide(Plain());
    EXPECT_EQ(m_dragon->GetLevel(), 2);
    // This is the third different bubble. It uses up the level, and level, split count and look
    // all go back to 0 within the same call.
    m_dragon->OnCollide(Plain());
    EXPECT_EQ(m_dragon->GetLevel(), 0);
    EXPECT_EQ(m_dragon->GetSplitCount(), 0);
    EXPECT_EQ(m_dragon->GetDragonView()->GetGraphics()->GetMode(), 0);

    // The split-off bubbles appear during the next step, not inside OnCollide, so the count taken
    // here still lacks all three.
    const size_t before = m_rig->level.fallingBubbles.GetEntities().size();
    m_rig->Step(16);
    EXPECT_EQ(m_rig->level.fallingBubbles.GetEntities().size(), before + 3);

    // Back at level 0 a bounce counts on the bubble's second number only.
    ActorFallingBubble* later = Plain();
    m_dragon->OnCollide(later);
    EXPECT_EQ(later->GetModel()->GetNumber(1), 1);
    EXPECT_EQ(later->GetModel()->GetNumber(2), 0);
}

TEST_F(ActorPegDragonTest, TheFifthCatchOfItsTargetGivesItUp)
{
    ASSERT_TRUE(m_rig->SettleDragons());
    PegDragonBehaviour* behaviour = m_dragon->GetBehaviour();
    ActorFallingBubble* target = Plain();
    behaviour->SetTarget(target);
    ASSERT_EQ(behaviour->GetTarget(), target);
    EXPECT_EQ(behaviour->GetState(), PegDragonBehaviour::kChasing);
    m_dragon->OnCollide(Plain());
    EXPECT_EQ(behaviour->GetCatchCount(), 0) << "another bubble is no catch";
    // Every catch short of the fifth keeps the target and leaves the catch height somewhere from
    // 600 up to, but not including, 800. The height is random, hence a range and not a value.
    for (int32_t catches = 1; catches <= 4; ++catches) {
        m_dragon->OnCollide(target);
        EXPECT_EQ(behaviour->GetCatchCount(), catches);
        EXPECT_GE(behaviour->GetCatchY(), 600.0f);
        EXPECT_LT(behaviour->GetCatchY(), 800.0f);
    }
    EXPECT_EQ(behaviour->GetTarget(), target);
    m_dragon->OnCollide(target);
    EXPECT_EQ(behaviour->GetTarget(), nullptr);
    EXPECT_EQ(behaviour->GetState(), PegDragonBehaviour::kHovering);
    // Just released, it takes no new target for half a second.
    behaviour->SetTarget(target);
    EXPECT_EQ(behaviour->GetTarget(), nullptr);
}

TEST_F(ActorPegDragonTest, ATargetAtRestIsGivenUpOnceTenSecondsOfChaseAreCounted)
{
    ASSERT_TRUE(m_rig->SettleDragons());
    PegDragonBehaviour* behaviour = m_dragon->GetBehaviour();
    // Held still above the catch line: the chase counts it as resting.
    ActorFallingBubble* target = m_rig->Falling(Vec2(320, 300), b2Vec2(0.0f, 0.0f));
    b2Body* body = target->GetSimulation()->GetBody();
    // Without gravity, and with the velocity zeroed again in every frame below, the bubble neither
    // falls past the catch line nor drifts off.
    body->SetGravityScale(0.0f);
    behaviour->SetTarget(target);
    ASSERT_EQ(behaviour->GetState(), PegDragonBehaviour::kChasing);
    int32_t frames = 0;
    // The limit of 1500 frames is far above the 624 that still pass the last check (624 * 16 =
    // 9984 ms), so a release that is merely late fails there and not as a timeout.
    ASSERT_TRUE(m_rig->StepUntil([&] {
        ++frames;
        body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
        return behaviour->GetTarget() == nullptr;
    }, 1500));
    EXPECT_EQ(behaviour->GetState(), PegDragonBehaviour::kFlyingToWayPoint) << "back to the way points";
    EXPECT_LT(frames * 16, 10000) << "a resting target's chase counts as ten seconds at once";
}

TEST_F(ActorPegDragonTest, ClearingTheFallingBubblesLetsAChasingDragonGoOfItsTarget)
{
    ASSERT_TRUE(m_rig->SettleDragons());
    PegDragonBehaviour* behaviour = m_dragon->GetBehaviour();
    behaviour->SetTarget(Plain());
    ASSERT_EQ(behaviour->GetState(), PegDragonBehaviour::kChasing);
    // From here on the target pointer held by the dragon must not be followed, so the test looks
    // only at the dragon's own state.
    m_rig->level.fallingBubbles.Clear();
    // The chase reads its target's body every frame.
    m_rig->Step(16);
    EXPECT_EQ(behaviour->GetTarget(), nullptr);
    EXPECT_NE(behaviour->GetState(), PegDragonBehaviour::kChasing);
}

TEST_F(ActorPegDragonTest, ABubbleDroppedOnTheDragonIsKickedBackUpAndScores)
{
    ASSERT_TRUE(m_rig->SettleDragons());
    b2Body* dragonBody = m_dragon->GetSimulation()->GetBody();
    // Screen y grows downwards, so subtracting 150 puts the bubble above the dragon, in line with
    // its body.
    const Vec2 above = Screen(dragonBody) - Vec2(0.0f, 150.0f);
    ActorFallingBubble* bubble = m_rig->level.Drop(above, Testing::Bubble(1, 3), above);
    // The dragon holds still: only the physics and the falling bubbles move.
    ASSERT_TRUE(m_rig->level.StepUntil([&] { return m_rig->score > 0; }, 200));
    // One first bounce at level 0. Stepping stops as soon as any score arrives, before a second
    // bounce could add to it.
    EXPECT_EQ(m_rig->score, 25);
    EXPECT_EQ(bubble->GetModel()->GetNumber(1), 1);
    EXPECT_GT(bubble->GetSimulation()->GetBody()->GetLinearVelocity().y, 0.0f) << "kicked up";
    EXPECT_EQ(m_dragon->GetDragonView()->GetGraphics()->GetCurrentGroup(), PegDragonGraphics::kBonk);
}

TEST_F(ActorPegDragonTest, BubblesFallThroughADragonSentAway)
{
    ASSERT_TRUE(m_rig->SettleDragons());
    ASSERT_TRUE(m_rig->manager->RemoveOne());
    b2Body* dragonBody = m_dragon->GetSimulation()->GetBody();
    EXPECT_FALSE(Box2DCompat::IsBodyActive(dragonBody));
    const Vec2 above = Screen(dragonBody) - Vec2(0.0f, 60.0f);
    ActorFallingBubble* bubble = m_rig->level.Drop(above, Testing::Bubble(1, 3), above);
    b2Body* body = bubble->GetSimulation()->GetBody();
    // The dragon's body stays where it was, switched off.
    ASSERT_TRUE(m_rig->level.StepUntil([&] { return Screen(body).y > above.y + 150.0f; }, 200));
    EXPECT_EQ(m_rig->score, 0);
    // World y points up: a negative velocity shows that nothing threw the bubble back.
    EXPECT_LT(body->GetLinearVelocity().y, 0.0f);
}

} // namespace
} // namespace Kelvane::Fizzgrove
