/*
 * Drops bubbles into a level rig with real physics and checks how they start, fall, land, split
 * and leave. Drop makes a bubble at a screen point, pushed away from a second point, and lists it
 * in the manager; each Step then moves the world on, and the rig's board and falling records
 * collect removals, hits, scores and popups for the tests to read. One derived fixture adds a
 * bucket row to land in, the other a splitter that queues copies and makes them in its own update.
 * Timers are checked by counting frames, so the expected moments depend on the step length.
 */
#include "assets/tests/BundleApplication.h"
#include "source/game/BucketRow.h"
#include "source/game/actors/ActorBucket.h"
#include "source/game/base/BubbleGraphicsNode.h"
#include "source/game/actors/FallingBubbleSplitter.h"
#include "source/game/actors/tests/LevelActorsRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace Kelvane::Fizzgrove {
namespace {

using Engine::Vec2;
using Testing::Bubble;
using Testing::Cell;

// The frame counts in the timer checks are worked out for this step, so changing it means working
// them out again.
constexpr uint32_t kFallFrameMs = 16;

class FallingBubbleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // FAIL leaves only this function, with m_rig still null. Googletest skips the test body
        // then but still runs TearDown, so derived fixtures must check m_rig in their own SetUp
        // and TearDown.
        if (Content::Testing::BundleAssets() == nullptr)
            FAIL() << "no offscreen GL context or content bundle: the GL tests need Mesa (scripts/install-deps)";
        Content::Testing::LoadBundlePack("Pigs_Classic");
        m_rig = std::make_unique<Testing::LevelRig>();
    }
    // Compares pointers without following them, so it may be asked about a bubble that has already
    // been deleted.
    bool Listed(const ActorFallingBubble* _bubble)
    {
        const auto& bubbles = m_rig->fallingBubbles.GetEntities();
        return std::find(bubbles.begin(), bubbles.end(), _bubble) != bubbles.end();
    }
    b2Body* BodyOf(const ActorFallingBubble* _bubble) const { return _bubble->GetSimulation()->GetBody(); }
    // Asks the physics body, converted back to pixels, rather than the visual.
    Vec2 ScreenOf(const ActorFallingBubble* _bubble) const
    {
        return m_rig->layer.GetPhysicsWorld()->WorldToScreen(BodyOf(_bubble)->GetPosition());
    }

    std::unique_ptr<Testing::LevelRig> m_rig;
};

TEST_F(FallingBubbleTest, ADropLeftOfTheScreenStartsAtTheEdgeAndKeepsItsPushDirection)
{
    // The push comes from 20 left of and 20 above the requested point, so it goes equally right
    // and down. World y points up, hence x = -y. Measured from the clamped start at x = 0 the
    // offset would be 40 by 20, and the two speeds would differ.
    ActorFallingBubble* clamped = m_rig->Drop(Vec2(-20.0f, 400.0f), Bubble(1, 2), Vec2(-40.0f, 380.0f));
    EXPECT_NEAR(ScreenOf(clamped).x, 0.0f, 1e-3f);
    const b2Vec2 velocity = BodyOf(clamped)->GetLinearVelocity();
    EXPECT_GT(velocity.x, 0.0f);
    EXPECT_NEAR(velocity.x, -velocity.y, 1e-4f);
    // A push from the bubble's own position has no direction and must give no speed; the tests use
    // this to drop from rest.
    ActorFallingBubble* still = m_rig->Drop(Vec2(300.0f, 400.0f), Bubble(2, 3), Vec2(300.0f, 400.0f));
    EXPECT_EQ(BodyOf(still)->GetLinearVelocity().Length(), 0.0f);
    EXPECT_EQ(still->GetType().kind, 1) << "kind 2 falls as kind 1";
    const uint16_t mask = BodyOf(still)->GetFixtureList()->GetFilterData().maskBits;
    EXPECT_EQ(mask, FallingBubbleSpawner::kOrdinaryMask);
}

TEST_F(FallingBubbleTest, ABubbleLeavesBelowFifteenHundredPixels)
{
    // The limit itself still belongs to the level: 1500 stays and 1501 leaves.
    ActorFallingBubble* stays = m_rig->Drop(Vec2(300.0f, 1500.0f), Bubble(1, 2), Vec2(300.0f, 1500.0f));
    ActorFallingBubble* leaves = m_rig->Drop(Vec2(300.0f, 1501.0f), Bubble(1, 2), Vec2(300.0f, 1501.0f));
    EXPECT_FALSE(stays->IsDisposed());
    EXPECT_TRUE(leaves->IsDisposed());
    ASSERT_EQ(m_rig->board.removed.size(), 1u);
    // The second value is the bucket that took the bubble; null means it left without one.
    EXPECT_EQ(m_rig->board.removed[0].second, nullptr);
}

TEST_F(FallingBubbleTest, APigOfKindNineteenBreaksASecondAfterItsCreation)
{
    ActorFallingBubble* pig = m_rig->Drop(Vec2(320.0f, 100.0f), Bubble(19, 2), Vec2(320.0f, 100.0f));
    // 62 frames: 992 ms.
    for (int32_t i = 0; i < 62; ++i)
        m_rig->Step(kFallFrameMs);
    EXPECT_TRUE(m_rig->falling.destroyed.empty());
    // The 63rd frame brings the total to 1008 ms, past the full second.
    m_rig->Step(kFallFrameMs);
    ASSERT_EQ(m_rig->falling.destroyed.size(), 1u);
    EXPECT_EQ(m_rig->falling.destroyed[0].second.kind, 19);
    EXPECT_FALSE(Listed(pig));
}

TEST_F(FallingBubbleTest, EndOfLevelShotsMeetNoOtherFallingBubble)
{
    ActorFallingBubble* plain = m_rig->Drop(Vec2(200.0f, 300.0f), Bubble(1, 2), Vec2(200.0f, 300.0f));
    ActorFallingBubble* other = m_rig->Drop(Vec2(400.0f, 300.0f), Bubble(1, 3), Vec2(400.0f, 300.0f));
    ActorFallingBubble* shot = m_rig->spawner.LaunchRemainingShot(m_rig->scene.Get(), Vec2(320.0f, 900.0f),
                                                                  Bubble(1, 4), 500, Vec2(0.0f, -1.0f), 10.0f);
    // LaunchRemainingShot only makes the bubble, so the test lists it itself.
    m_rig->fallingBubbles.Add(shot);
    EXPECT_EQ(shot->GetModel()->GetNumber(0), 500);
    EXPECT_EQ(BodyOf(shot)->GetFixtureList()->GetFilterData().categoryBits, PhysicsWorld::kCategoryThrown);
    EXPECT_TRUE(plain->ShouldCollide(other, 0, 0, nullptr, nullptr));
    // Asked both ways round, because the answer must not depend on which of the two bubbles is
    // asked.
    EXPECT_FALSE(plain->ShouldCollide(shot, 0, 0, nullptr, nullptr));
    EXPECT_FALSE(shot->ShouldCollide(plain, 0, 0, nullptr, nullptr));
    // The switch also reaches bubbles that are already falling, so the pair that could meet above
    // no longer does.
    m_rig->fallingBubbles.IgnoreCollisionsBetweenBubbles();
    EXPECT_FALSE(plain->ShouldCollide(other, 0, 0, nullptr, nullptr));
}

TEST_F(FallingBubbleTest, TheManagerAnswersForCellsAndPigs)
{
    const Cell cell(4, 6);
    const Vec2 centre = m_rig->board.geometry.GridToWorldUnrotated(cell);
    // Dropped exactly on the cell's centre, the bubble tracks that cell from the start, before it
    // has moved.
    ActorFallingBubble* bubble = m_rig->Drop(centre, Bubble(1, 2), centre);
    EXPECT_EQ(bubble->GetTrackedCell(), m_rig->board.GetBubbleAt(cell));
    std::vector<ActorFallingBubble*> over;
    EXPECT_TRUE(m_rig->fallingBubbles.CollectAt(cell, over));
    EXPECT_EQ(over, std::vector<ActorFallingBubble*>{bubble});
    over.clear();
    EXPECT_FALSE(m_rig->fallingBubbles.CollectAt(Cell(9, 9), over));
    EXPECT_TRUE(over.empty());
    EXPECT_EQ(m_rig->fallingBubbles.PlayAnimationOnRandomBubble(7), nullptr);
    // Falling from rest, it follows the cells below it.
    ASSERT_TRUE(m_rig->StepUntil([&] { return bubble->GetTrackedCell() != m_rig->board.GetBubbleAt(cell); }));
    // Rows count downwards, so a larger y is a lower cell.
    EXPECT_GT(bubble->GetTrackedCell()->m_cell.y, cell.y);
    EXPECT_TRUE(m_rig->fallingBubbles.IsAnyFasterThan(0.6f));
}

TEST_F(FallingBubbleTest, ClearingTakesTheBubblesOutOfTheWorldAndTheCellsWithoutRemovalReports)
{
    const Cell cell(4, 6);
    const Vec2 centre = m_rig->board.geometry.GridToWorldUnrotated(cell);
    b2World* world = m_rig->layer.GetB2World();
    // The count is taken before the drops, so Clear must bring the world back to exactly this
    // number.
    const int32_t bodies = world->GetBodyCount();
    m_rig->Drop(centre, Bubble(1, 2), centre);
    // This bubble is disposed but still waiting to be purged, so Clear has to deal with both
    // states.
    m_rig->Drop(centre, Bubble(1, 3), centre)->Dispose();
    // Asked once, the cell index is built and would be kept until the next update.
    ASSERT_TRUE(m_rig->fallingBubbles.HasBubbleAt(cell));
    m_rig->fallingBubbles.Clear();
    EXPECT_FALSE(m_rig->fallingBubbles.HasBubbleAt(cell));
    std::vector<ActorFallingBubble*> over;
    EXPECT_FALSE(m_rig->fallingBubbles.CollectAt(cell, over));
    EXPECT_EQ(world->GetBodyCount(), bodies);
    // Each cell keeps its own list of the bubbles over it. An entry left there would point at a
    // deleted actor.
    EXPECT_EQ(m_rig->board.GetBubbleAt(cell)->m_fallingActors.GetCount(), 0u);
    EXPECT_TRUE(m_rig->board.removed.empty());
    // One more step runs the world and the manager over what is left, where a body or contact
    // still tied to a deleted bubble would be used.
    m_rig->Step(kFallFrameMs);
}

// Drops into the bucket row of a level kind, each from rest above a bucket's centre.
class FallingIntoBuckets : public FallingBubbleTest {
protected:
    // The row is built on the rig's layer and scene, so it must go before the rig does.
    void MakeRow(int32_t _set, int32_t _objective)
    {
        m_row = std::make_unique<BucketRow>(kPhysicsScreenSize, &m_rig->layer, m_rig->scene.Get(), m_rig->scene.Get(),
                                            _set, _objective);
    }
    // Bubbles go first, while the buckets they may be touching still exist. Left to the
    // destructors, the row would go before the rig and its bubbles, because derived members are
    // destroyed before those of the base.
    void TearDown() override
    {
        if (m_rig)
            m_rig->fallingBubbles.Clear();
        m_row.reset();
    }
    // Start and push source are the same point, so the bubble falls straight down onto the
    // bucket's centre line.
    ActorFallingBubble* DropOver(int32_t _bucket, const Testing::BubbleType& _type)
    {
        const Vec2 above(m_row->GetBucketPoint(_bucket).x, 800.0f);
        return m_rig->Drop(above, _type, above);
    }
    // The rig does not know the row, so the row is updated here, after the physics step that may
    // have brought a bubble into a bucket.
    void Step(uint32_t _ms)
    {
        m_rig->Step(_ms);
        m_row->Update(float(_ms));
    }

    std::unique_ptr<BucketRow> m_row;
};

TEST_F(FallingIntoBuckets, BouncingBucketsScoreOnceAndBreakTheBubbleAQuarterSecondLater)
{
    MakeRow(0, 0);
    // Buckets 1 (outer right), 3 (inner right) and 4 (centre).
    const struct {
        int32_t bucket;
        int32_t points;
    } cases[] = {{1, 100}, {3, 250}, {4, 500}};
    for (const auto& entry : cases) {
        // Score and breaks start afresh for each bucket, so the exact checks below count one
        // bubble only.
        m_rig->falling.score = 0;
        m_rig->falling.destroyed.clear();
        ActorFallingBubble* bubble = DropOver(entry.bucket, Bubble(1, 2));
        int32_t frames = 0;
        while (m_rig->falling.hits.empty() && frames++ < 500)
            Step(kFallFrameMs);
        ASSERT_FALSE(m_rig->falling.hits.empty());
        EXPECT_EQ(m_rig->falling.hits.back(), m_row->GetBucket(entry.bucket));
        EXPECT_TRUE(bubble->IsTimerRunning());
        // Contact in frame k, 16 ms counted in it: 240 ms after 14 more frames, 256 after 15.
        for (int32_t i = 0; i < 14; ++i)
            Step(kFallFrameMs);
        EXPECT_TRUE(m_rig->falling.destroyed.empty());
        Step(kFallFrameMs);
        EXPECT_EQ(m_rig->falling.destroyed.size(), 1u);
        // An exact match here, a quarter of a second after the contact, shows that further touches
        // of the bucket added nothing.
        EXPECT_EQ(m_rig->falling.score, entry.points) << entry.bucket;
        // The removal list is not cleared between buckets, so only its last entry belongs to this
        // bubble.
        ASSERT_FALSE(m_rig->board.removed.empty());
        EXPECT_EQ(m_rig->board.removed.back().second, m_row->GetBucket(entry.bucket));
        // The wait at the top of the loop ends as soon as there is a hit, so an old one left here
        // would end the next wait before the bubble lands.
        m_rig->falling.hits.clear();
        for (int32_t i = 0; i < 30; ++i)
            Step(kFallFrameMs);
    }
}

TEST_F(FallingIntoBuckets, ACollectingBucketTakesTheBubbleAtOnceAndGrowsItsPopup)
{
    MakeRow(3, 5);
    // Dropped half a second apart from the same height: they land half a second apart.
    ActorFallingBubble* first = DropOver(4, Bubble(1, 2));
    for (int32_t i = 0; i < 31; ++i)
        Step(kFallFrameMs);
    // No score yet means the first bubble is still in the air when the second is dropped.
    EXPECT_EQ(m_rig->falling.score, 0);
    DropOver(4, Bubble(1, 3));
    int32_t frames = 0;
    while (m_rig->falling.score == 0 && frames++ < 500)
        Step(kFallFrameMs);
    EXPECT_EQ(m_rig->falling.score, 500);
    EXPECT_FALSE(Listed(first)) << "gone in the same step";
    ASSERT_EQ(m_rig->falling.popups.size(), 1u);
    frames = 0;
    while (m_rig->falling.score == 500 && frames++ < 500)
        Step(kFallFrameMs);
    EXPECT_EQ(m_rig->falling.score, 1000);
    // The second landing raises the popup that is already there from 500 to 1000 instead of adding
    // another.
    ASSERT_EQ(m_rig->falling.popups.size(), 1u);
    EXPECT_EQ(m_rig->falling.popups[0]->GetValue(), 1000);
    EXPECT_EQ(m_rig->falling.collected.size(), 2u);
}

TEST_F(FallingIntoBuckets, AWoodPieceOnABorderBreaksATenthOfASecondLater)
{
    MakeRow(3, 5);
    const Vec2 centre = m_row->GetBucketPoint(4);
    // The centre bucket's left wall, 100 pixels wide and 10 thick.
    const Vec2 above(centre.x - 50.0f + 5.0f, 800.0f);
    ActorFallingBubble* wood = m_rig->Drop(above, Bubble(1, 2, 0x8000), above);
    int32_t frames = 0;
    while (!wood->IsTimerRunning() && frames++ < 500)
        Step(kFallFrameMs);
    ASSERT_TRUE(wood->IsTimerRunning());
    EXPECT_TRUE(m_rig->falling.hits.empty()) << "the border, not the bucket";
    // The frame of the contact already counts 16 ms, so 5 more make 96, short of 100, and the
    // sixth makes 112.
    for (int32_t i = 0; i < 5; ++i)
        Step(kFallFrameMs);
    EXPECT_TRUE(m_rig->falling.destroyed.empty());
    Step(kFallFrameMs);
    ASSERT_EQ(m_rig->falling.destroyed.size(), 1u);
    EXPECT_EQ(m_rig->falling.destroyed[0].second.flags, 0x8000u);
}

class SplitterTest : public FallingBubbleTest {
protected:
    // A failure in the base SetUp returns only from that function and this one carries on, so the
    // rig must be checked before it is used.
    void SetUp() override
    {
        FallingBubbleTest::SetUp();
        if (m_rig)
            m_splitter = std::make_unique<FallingBubbleSplitter>(&m_rig->spawner, &m_rig->fallingBubbles,
                                                                 m_rig->scene.Get());
    }
    // Holds pointers into the rig. As a member of the derived class it is destroyed before the
    // rig.
    std::unique_ptr<FallingBubbleSplitter> m_splitter;
};

TEST_F(SplitterTest, APlainBubbleIsCopiedOnceAndTheCopyNeverAgain)
{
    ActorFallingBubble* bubble = m_rig->Drop(Vec2(300.0f, 400.0f), Bubble(1, 2), Vec2(300.0f, 400.0f));
    // Queuing only marks the bubble; the copy is made by Update further down. A second request for
    // the same bubble is refused even while the first is still waiting.
    EXPECT_TRUE(m_splitter->QueueSplit(bubble, Vec2(250.0f, 450.0f)));
    EXPECT_FALSE(m_splitter->QueueSplit(bubble, Vec2(250.0f, 450.0f)));
    ActorFallingBubble* event = m_rig->Drop(Vec2(100.0f, 400.0f), Bubble(1, 2, 0x1000), Vec2(100.0f, 400.0f));
    ActorFallingBubble* other = m_rig->Drop(Vec2(500.0f, 400.0f), Bubble(5), Vec2(500.0f, 400.0f));
    EXPECT_FALSE(m_splitter->QueueSplit(event, Vec2(0.0f, 0.0f)));
    EXPECT_FALSE(m_splitter->QueueSplit(other, Vec2(0.0f, 0.0f)));
    const size_t before = m_rig->fallingBubbles.GetEntities().size();
    m_splitter->Update(16.0f);
    ASSERT_EQ(m_rig->fallingBubbles.GetEntities().size(), before + 1);
    // New bubbles are listed at the end, so the last entry is the copy.
    ActorFallingBubble* copy = m_rig->fallingBubbles.GetEntities().back();
    EXPECT_EQ(copy->GetType(), bubble->GetType());
    EXPECT_FALSE(m_splitter->QueueSplit(copy, Vec2(0.0f, 0.0f)));
    // Pushed straight away from the dragon's side.
    const b2Vec2 push = BodyOf(copy)->GetLinearVelocity();
    // The source lies 50 left of and 50 below the bubble, so the push goes right and up. World y
    // points up, so both speeds are positive and equal.
    EXPECT_GT(push.x, 0.0f);
    EXPECT_NEAR(push.x, push.y, 1e-4f);
}

TEST_F(SplitterTest, AKindTenBubbleReleasesItsPieceRightOfItsCentreAndTheShellFades)
{
    ActorFallingBubble* shell = m_rig->Drop(Vec2(300.0f, 300.0f), Bubble(10), Vec2(300.0f, 300.0f));
    // After 160 ms the shell has left its starting point, so the piece must be placed from where
    // the shell is now, not from where it was dropped.
    for (int32_t i = 0; i < 10; ++i)
        m_rig->Step(kFallFrameMs);
    const Vec2 at = shell->GetVisualPosition();
    m_splitter->SplitKind10(shell);
    ASSERT_EQ(m_splitter->GetQueue().size(), 1u);
    // Refers into the queue, so it must not be read after Clear below.
    const FallingBubbleSplitter::PendingPiece& piece = *m_splitter->GetQueue()[0];
    EXPECT_EQ(piece.type.kind, 35);
    EXPECT_FLOAT_EQ(piece.position.x, at.x + 20.0f);
    // The source is straight above the piece, so the push has no sideways part.
    EXPECT_FLOAT_EQ(piece.impulseSource.x, piece.position.x);
    EXPECT_LT(piece.impulseSource.y, piece.position.y) << "pushed down, the way it falls";
    EXPECT_FLOAT_EQ(piece.angle, -45.0f);
    EXPECT_TRUE(shell->IsTimerRunning());
    // 20 is 16 + 4: both bits must be gone from the mask, so the fading shell no longer meets
    // those two categories.
    EXPECT_EQ(BodyOf(shell)->GetFixtureList()->GetFilterData().maskBits & 20, 0);
    // Cleared before the update: nothing is made, the shell still fades away.
    const size_t before = m_rig->fallingBubbles.GetEntities().size();
    m_splitter->Clear();
    m_splitter->Update(16.0f);
    EXPECT_EQ(m_rig->fallingBubbles.GetEntities().size(), before);
    ASSERT_TRUE(m_rig->StepUntil([&] { return !Listed(shell); }, 30));
    // The shell's timer also runs out, but unlike the pig's or a bucket's it ends without
    // reporting a destroyed bubble.
    EXPECT_TRUE(m_rig->falling.destroyed.empty()) << "a fade is no break";
}

} // namespace
} // namespace Kelvane::Fizzgrove
