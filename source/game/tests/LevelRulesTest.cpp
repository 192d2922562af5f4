#include "source/game/tests/LevelRulesRig.h"

#include "platform/audio/tests/WaveOutput.h"
#include "source/SpecialEvent/EventService.h"
#include "source/game/PhysicsWorld.h"
#include "source/game/PuzzleBoardManager.h"
#include "source/game/Score.h"
#include "source/game/actors/ActorShot.h"
#include "source/map/ProgressLogic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace Kelvane::Fizzgrove {

namespace {

using namespace Testing;
using Engine::Vec2;

BubbleType Plain(int32_t _colour)
{
    return BubbleType{1, _colour, 0};
}

class LevelRulesTest : public ::testing::Test {
protected:
    // Sounds go to a wave file rather than a device this machine may lack.
    static void SetUpTestSuite() { AudioKit::Tests::UseWaveOutput(); }

    LevelRulesRig m_rig;
};

TEST_F(LevelRulesTest, AFireballBurnsEightDistinctCellsAndEndsAtTheNinth)
{
    ASSERT_TRUE(m_rig.LoadLevel("level_0901", 901));
    const int32_t placed = m_rig.Board().CountBubbles();
    const Vec2 column = m_rig.Board().GetGeometry().GridToWorld(Cell(5, 0), true);
    ActorShot* fireball = m_rig.Fire(BubbleType{6, 0, 0}, Vec2(column.x, 900.0f), Vec2(0.0f, -1.0f));
    ASSERT_TRUE(m_rig.StepUntil([&] { return fireball->IsFinished(); }));
    // The ninth cell is kept; the shot goes once its trail fades.
    EXPECT_EQ(fireball->GetHitCellCount(), 9);
    // Nothing more is queued for it.
    for (int32_t i = 0; i < 30; ++i)
        m_rig.Step();
    std::vector<int32_t> types;
    std::vector<uint32_t> cells;
    for (const PackHitEvent& hit : m_rig.handed) {
        types.push_back(hit.type);
        if (hit.type == 0)
            cells.push_back(hit.touchedCell.Pack());
    }
    EXPECT_EQ(types, (std::vector<int32_t>{0, 0, 0, 0, 0, 0, 0, 0, 4}));
    std::sort(cells.begin(), cells.end());
    EXPECT_EQ(std::unique(cells.begin(), cells.end()), cells.end());
    EXPECT_EQ(m_rig.Board().CountBubbles(), placed - 8);
    // Resolved once, by its end.
    EXPECT_EQ(m_rig.ShotsInFlight(), 0);
    EXPECT_EQ(m_rig.GetScore().m_consecutiveMisses, 0u);
}

TEST(SuperFireballEvent, SetsEveryPowerShotsBurnLimitAndAFinishingKind7Blasts)
{
    struct Case {
        int32_t kind;
        int32_t eventState;
        size_t burnt;
        bool blasts;
    };
    // Running, the event allows six cells to every power shot; merely current, kind 7 keeps
    // its own four, and still blasts the board around its last cell when it ends.
    const Case cases[] = {
        {7, EventProperties::kStateActive, 6, true},
        {6, EventProperties::kStateActive, 6, false},
        {7, EventProperties::kStateCountdown, 4, true},
    };
    AudioKit::Tests::UseWaveOutput();
    for (const Case& c : cases) {
        LevelRulesRig rig;
        auto* service = new EventService();
        rig.own->app.AddComponent(service);
        auto* event = new EventProperties();
        event->SetEventType("Super_Fireball");
        event->SetState(c.eventState);
        service->AddEvent(event);
        ASSERT_TRUE(rig.LoadLevel("level_0901", 901));
        const int32_t placed = rig.Board().CountBubbles();
        const Vec2 column = rig.Board().GetGeometry().GridToWorld(Cell(5, 0), true);
        ActorShot* fireball = rig.Fire(BubbleType{c.kind, 0, 0}, Vec2(column.x, 900.0f), Vec2(0.0f, -1.0f));
        ASSERT_TRUE(rig.StepUntil([&] { return fireball->IsFinished(); })) << c.kind;
        for (int32_t i = 0; i < 60; ++i)
            rig.Step();
        std::vector<int32_t> types;
        for (const PackHitEvent& hit : rig.handed)
            types.push_back(hit.type);
        std::vector<int32_t> expected(c.burnt, 0);
        expected.push_back(4);
        EXPECT_EQ(types, expected) << c.kind << " in state " << c.eventState;
        const size_t removed = size_t(placed - rig.Board().CountBubbles());
        if (c.blasts)
            EXPECT_GT(removed, c.burnt) << c.kind << " in state " << c.eventState;
        else
            EXPECT_EQ(removed, c.burnt) << c.kind << " in state " << c.eventState;
    }
}

TEST_F(LevelRulesTest, AFireballEndsAtItsThirdWallBounceAndEveryBounceCounts)
{
    TQNPlayer& player = *ProgressLogic::GetInstance().GetPlayer();
    const int32_t bounces = player.GetStat(11);
    const int32_t daily = player.GetDailyStat(DailyChallengesSaveData::eChallenge(41));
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
    ActorShot* shot = m_rig.Fire(Plain(2), Vec2(320.0f, 900.0f), Vec2(0.0f, -1.0f));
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
    AudioKit::Tests::UseWaveOutput();
    LevelRulesRig turning(PuzzleBoardManager::kRotatingObjective);
    PhysicsWorld& world = *turning.game->GetPhysicsWorld();
    const Cell centre(6, 7);
    turning.game->OnBossCellFound(centre);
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
    flat.game->SpinBoard(Vec2(0.0f, 0.0f), Vec2(0.0f, -1.0f), 3.0f, 1.0f, 0.0f, 0.0f);
    flat.Step();
    EXPECT_EQ(flat.game->GetBoardAngle(), 0.0f);
}

} // namespace
} // namespace Kelvane::Fizzgrove
