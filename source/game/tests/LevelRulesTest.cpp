#include "source/game/tests/LevelRulesRig.h"

#include "platform/audio/tests/WaveOutput.h"
#include "source/SpecialEvent/EventService.h"
#include "source/SpecialEvent/LocalEventService.h"
#include "source/game/BubblePopInfo.h"
#include "source/game/Cannon.h"
#include "source/game/PhysicsWorld.h"
#include "source/game/PuzzleBoardManager.h"
#include "source/game/Score.h"
#include "source/game/actors/ActorFallingBubble.h"
#include "source/game/actors/ActorPackBubble.h"
#include "source/game/actors/ActorShot.h"
#include "source/game/hud/AngerMeter.h"
#include "source/game/hud/LevelHud.h"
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

BubblePopInfo ScoringPop(Cell _cell)
{
    BubblePopInfo pop;
    pop.awardsScore = true;
    pop.cell = _cell;
    pop.bubble = Plain(2);
    return pop;
}

class LevelRulesTest : public ::testing::Test {
protected:
    // Sounds go to a wave file rather than a device this machine may lack.
    static void SetUpTestSuite() { AudioKit::Tests::UseWaveOutput(); }

    LevelRulesRig m_rig;
};

TEST_F(LevelRulesTest, MatchesScoreBySizeAndStreakAndMissesResetTheStreak)
{
    Game& game = *m_rig.game;
    struct Step {
        int32_t size;
        uint32_t points;
    };
    // A match of n scores n x (15 + 5 x the matches in a row before it).
    const Step streak[] = {{3, 45}, {3, 60}, {4, 100}, {3, 90}, {3, 105}, {3, 120}, {3, 135}, {3, 150}};
    for (size_t i = 0; i < std::size(streak); ++i) {
        const uint32_t before = m_rig.GetScore().GetScore();
        game.OnMatch(Vec2(320.0f, 300.0f), Plain(2), streak[i].size, 0, 0);
        EXPECT_EQ(m_rig.GetScore().GetScore() - before, streak[i].points) << "match " << i + 1;
        // The eighth in a row is the one made after seven.
        EXPECT_EQ(m_rig.MatchCounter(0), i == 7 ? 1 : 0) << "match " << i + 1;
    }
    EXPECT_EQ(m_rig.GetScore().m_consecutiveMatches, 8u);

    for (int32_t miss = 1; miss <= 5; ++miss) {
        game.OnShotWithoutMatch(false);
        EXPECT_EQ(m_rig.GetScore().m_consecutiveMatches, 0u);
        EXPECT_EQ(m_rig.GetScore().m_consecutiveMisses, uint32_t(miss));
        EXPECT_EQ(m_rig.Hud().IsRainbowHintOn(), miss == 5) << "miss " << miss;
    }
    game.OnMatch(Vec2(320.0f, 300.0f), Plain(2), 3, 0, 0);
    EXPECT_EQ(m_rig.GetScore().m_consecutiveMisses, 0u);
    EXPECT_FALSE(m_rig.Hud().IsRainbowHintOn());
}

TEST_F(LevelRulesTest, MatchSizesRaiseTheirStatistics)
{
    for (const int32_t size : {2, 9, 12, 6})
        m_rig.game->OnMatch(Vec2(320.0f, 300.0f), Plain(3), size, 0, 0);
    EXPECT_EQ(m_rig.Stats().GetStat(24), 1);
    EXPECT_EQ(m_rig.Stats().GetStat(31), 1);
    EXPECT_EQ(m_rig.Stats().GetStat(32), 1);
    EXPECT_EQ(m_rig.Stats().GetStat(28), 1);
    // Matches of more than five bubbles.
    EXPECT_EQ(m_rig.MatchCounter(1), 3);
}

TEST_F(LevelRulesTest, APopScoresByMeterLevelLoadedKindAndDoublePoints)
{
    struct Case {
        int32_t meterSteps;
        int32_t loadedKind;
        bool doublePoints;
        uint32_t points;
    };
    const Case cases[] = {
        {0, 1, false, 10}, {3, 1, false, 25}, {3, 1, true, 50}, {0, 4, false, 40}, {2, 33, true, 80},
    };
    LocalEventService* events = LocalEventService::Find();
    for (const Case& c : cases) {
        m_rig.Meter().ResetOnMiss();
        for (int32_t i = 0; i < c.meterSteps; ++i)
            m_rig.Meter().StepUp();
        m_rig.Launcher().SetLoadedBubble(BubbleType{c.loadedKind, 2, 0});
        if (c.doublePoints)
            events->StartOrExtendEvent("Double_Points", 600, 0);
        else
            events->StopEvent("Double_Points");
        const uint32_t before = m_rig.GetScore().GetScore();
        m_rig.game->OnBubblePopped(ScoringPop(Cell(4, 3)));
        EXPECT_EQ(m_rig.GetScore().GetScore() - before, c.points)
            << c.meterSteps << " steps, kind " << c.loadedKind << (c.doublePoints ? ", double" : "");
    }
    // A pop that awards nothing scores nothing.
    BubblePopInfo quiet = ScoringPop(Cell(4, 3));
    quiet.awardsScore = false;
    const uint32_t before = m_rig.GetScore().GetScore();
    m_rig.game->OnBubblePopped(quiet);
    EXPECT_EQ(m_rig.GetScore().GetScore(), before);
}

TEST_F(LevelRulesTest, ADroppedBubbleCarriesPointsByTheStreak)
{
    ASSERT_TRUE(m_rig.LoadLevel("level_0901", 901));
    const IPuzzleBoardCB::ReleasedBubble released{Plain(4), 0};
    m_rig.game->OnBubbleReleased(Cell(3, 5), Vec2(200.0f, 400.0f), Vec2(200.0f, 380.0f), released);
    for (int32_t i = 0; i < 7; ++i)
        m_rig.game->OnMatch(Vec2(320.0f, 300.0f), Plain(2), 3, 0, 0);
    m_rig.game->OnBubbleReleased(Cell(4, 5), Vec2(260.0f, 400.0f), Vec2(260.0f, 380.0f), released);
    // The empty descriptor drops nothing.
    m_rig.game->OnBubbleReleased(Cell(5, 5), Vec2(300.0f, 400.0f), Vec2(300.0f, 380.0f),
                                 IPuzzleBoardCB::ReleasedBubble{BubbleBase::kEmptyType, 0});
    ASSERT_EQ(m_rig.Falling().size(), 2u);
    EXPECT_EQ(m_rig.Falling()[0]->GetModel()->GetNumber(0), 5);
    EXPECT_EQ(m_rig.Falling()[1]->GetModel()->GetNumber(0), 40);
    EXPECT_EQ(m_rig.Stats().GetStat(59), 2);
}

TEST_F(LevelRulesTest, QueuedHitsResolveByTypeAndShotKind)
{
    ASSERT_TRUE(m_rig.LoadLevel("level_0901", 901));
    struct Case {
        const char* what;
        int32_t type;
        int32_t kind;
        bool resolved;
        uint32_t missesAfter;
    };
    // A power shot's contacts never finish it until its type 4; a plain shot's type 4 is a miss.
    const Case cases[] = {
        {"power shot touches", 0, 6, false, 0},    {"power shot meets kind 8", 1, 6, false, 0},
        {"power shot at the top", 2, 6, false, 0}, {"power shot finished", 4, 6, true, 0},
        {"plain shot lost", 4, 1, true, 1},        {"unknown type, plain shot", 9, 1, true, 1},
        {"unknown type, power shot", 9, 40, false, 1},
    };
    for (const Case& c : cases) {
        PackHitEvent hit;
        hit.type = c.type;
        hit.targetCell = hit.touchedCell = Cell(5, 9);
        hit.shotCell = Cell(5, 10);
        hit.cellCentre = m_rig.Board().GetGeometry().GridToWorld(hit.shotCell, true);
        hit.direction = Vec2(0.0f, -1.0f);
        hit.bubbleType = BubbleType{c.kind, c.kind == 1 ? 2 : 0, 0};
        EXPECT_EQ(m_rig.game->ProcessPackHitEvent(hit), c.resolved) << c.what;
        EXPECT_EQ(m_rig.GetScore().m_consecutiveMisses, c.missesAfter) << c.what;
    }
}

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
        rig.app.AddComponent(service);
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

TEST_F(LevelRulesTest, AFatalBubbleEndsPlayWithItsLossReason)
{
    ASSERT_TRUE(m_rig.LoadLevel("level_0901", 901));
    ActorPackBubble* bubble = m_rig.Board().GetModel().GetPackBubbleAt(Cell(5, 9));
    ASSERT_NE(bubble, nullptr);
    bubble->SetType(BubbleType{14, 0, 0});
    m_rig.game->OnSpecialBubbleTriggered(bubble, 0);
    EXPECT_TRUE(m_rig.IsLevelEnding());
    EXPECT_TRUE(m_rig.AreShotsDisabled());
    EXPECT_EQ(m_rig.GetLossReason(), 3);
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
