/*
 * Checks wall bounces, attaching at the top and board rotation by running real frames through the
 * rig. The shot tests fire, step until a condition holds and then read the hits kept in handed.
 * The rotation test spins two boards and compares their angles.
 */
#include "source/game/tests/LevelRulesRig.h"

#include "platform/audio/tests/WaveOutput.h"
#include "source/game/base/PhysicsWorld.h"
#include "source/game/PuzzleBoardManager.h"
#include "source/game/actors/ActorShot.h"
#include "source/map/ProgressLogic.h"

#include <gtest/gtest.h>

#include <vector>

namespace Kelvane::Fizzgrove {

namespace {

using namespace Testing;
using Engine::Vec2;

BubbleType Plain(int32_t _colour)
{
    return BubbleType{1, _colour, 0};
}

// Shots flying over an empty board or a turning one, on a Game the rig fits
// with its components; the rules on a level the Game sets up are in GameRulesTest.
class LevelRulesTest : public ::testing::Test {
protected:
    // Sounds go to a wave file rather than a device this machine may lack.
    static void SetUpTestSuite() { AudioKit::Tests::UseWaveOutput(); }

    // GoogleTest builds a new fixture for each test, so handed starts empty every time.
    LevelRulesRig m_rig;
};

TEST_F(LevelRulesTest, AFireballEndsAtItsThirdWallBounceAndEveryBounceCounts)
{
    TQNPlayer& player = *ProgressLogic::GetInstance().GetPlayer();
    // The player comes from a singleton that outlives the rig, so the test compares differences,
    // not totals.
    const int32_t bounces = player.GetStat(11);
    const int32_t daily = player.GetDailyStat(DailyChallengesSaveData::eChallenge(41));
    // On a straight path, ignoring the ball's size, the 640-wide area puts the bounces 320, 640
    // and 640 across. At 0.3 up per unit that climbs 96 + 192 + 192 = 480, from 900 to 420, still
    // short of the top.
    ActorShot* fireball = m_rig.Fire(BubbleType{6, 0, 0}, Vec2(320.0f, 900.0f), Vec2(1.0f, -0.3f));
    ASSERT_TRUE(m_rig.StepUntil([&] { return fireball->IsFinished(); }));
    EXPECT_EQ(fireball->GetShotView()->GetBounceCount(), 3);
    m_rig.Step();
    ASSERT_EQ(m_rig.handed.size(), 1u);
    EXPECT_EQ(m_rig.handed[0].type, 4);
    EXPECT_EQ(player.GetStat(11) - bounces, 3);
    EXPECT_EQ(player.GetDailyStat(DailyChallengesSaveData::eChallenge(41)) - daily, 3);
}

TEST_F(LevelRulesTest, APlainShotAtTheTopQueuesAnAttachWithoutNegativeRows)
{
    m_rig.Fire(Plain(2), Vec2(320.0f, 900.0f), Vec2(0.0f, -1.0f));
    // StepUntil gives up after 2000 frames, so a shot that never resolves fails here instead of
    // hanging.
    ASSERT_TRUE(m_rig.StepUntil([&] { return m_rig.ShotsInFlight() == 0; }));
    ASSERT_EQ(m_rig.handed.size(), 1u);
    const PackHitEvent& hit = m_rig.handed[0];
    EXPECT_EQ(hit.type, 2);
    EXPECT_GE(hit.targetCell.y, 0);
    EXPECT_GE(hit.shotCell.y, 0);
    EXPECT_EQ(hit.bubbleType, Plain(2));
    // The frame's pass attached it.
    const ActorPackBubble* attached = m_rig.Board().GetModel().GetPackBubbleAt(hit.shotCell);
    ASSERT_NE(attached, nullptr);
    EXPECT_EQ(attached->GetType(), Plain(2));
}

TEST(TurningBoard, TurnsAroundTheBossCellWhenSpunAndAFlatBoardNever)
{
    // A plain TEST does not run the fixture's suite set-up, so the sound output is chosen here.
    AudioKit::Tests::UseWaveOutput();
    LevelRulesRig turning(PuzzleBoardManager::kRotatingObjective);
    PhysicsWorld& world = *turning.game->GetPhysicsWorld();
    const Cell centre(6, 7);
    turning.game->OnBossCellFound(centre);
    // The anchor is converted to screen coordinates before it is compared with the cell's
    // position.
    const Vec2 pivot = world.WorldToScreen(world.GetRotationAnchor()->GetPosition());
    const Vec2 expected = turning.Board().GetGeometry().GridToWorld(centre, false);
    EXPECT_NEAR(pivot.x, expected.x, 0.01f);
    EXPECT_NEAR(pivot.y, expected.y, 0.01f);
    EXPECT_EQ(turning.game->GetBoardAngle(), 0.0f);
    turning.game->SpinBoard(Vec2(0.0f, 0.0f), Vec2(0.0f, -1.0f), 3.0f, 1.0f, 0.0f, 0.0f);
    for (int32_t i = 0; i < 10; ++i)
        turning.Step();
    EXPECT_LT(turning.game->GetBoardAngle(), 0.0f);
    EXPECT_EQ(turning.game->GetBoardAngle(), world.GetBoardAngle());

    LevelRulesRig flat;
    // The same spin on the default objective 0 must leave the angle at exactly zero.
    flat.game->SpinBoard(Vec2(0.0f, 0.0f), Vec2(0.0f, -1.0f), 3.0f, 1.0f, 0.0f, 0.0f);
    flat.Step();
    EXPECT_EQ(flat.game->GetBoardAngle(), 0.0f);
}

} // namespace
} // namespace Kelvane::Fizzgrove
