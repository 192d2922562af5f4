#include "engine/Core/Random.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "source/game/base/BoardGeometry.h"
#include "source/game/PackHitEvent.h"
#include "source/game/PuzzleBoardManager.h"
#include "source/game/actors/HoveringBlockerManager.h"
#include "source/game/actors/HoveringBlockerView.h"
#include "source/game/tests/PlayedLevelTest.h"

#include <gtest/gtest.h>

#include <cstdlib>

// Hovering blockers in authored levels played by the real Game.
namespace Kelvane::Fizzgrove {
namespace {

using namespace Testing;
using Cell = PositionTemplate<short>;

// One row of blue bubbles, a moving rock over (5, 0) and a jelly over (1, 0).
constexpr int32_t kBlockerLevel = 961;
// The same, with blocker cells off the board or on a cell taken already.
constexpr int32_t kBadCellsLevel = 962;
constexpr int32_t kDownLeft = 5;
constexpr int32_t kDownRight = 6;

class HoveringBlockerLevelTest : public PlayedLevelTest {
protected:
    HoveringBlockerManager& Blockers() { return Rules().Board().GetHoveringBlockerManager(); }

    // An orange shot comes to rest in a free cell under the blocker's cell, as a player's would.
    bool ShootUnder(Cell _cell)
    {
        const BoardGeometry& geometry = Rules().Board().GetGeometry();
        for (const int32_t direction : {kDownLeft, kDownRight}) {
            const Cell below = geometry.GetGrid().GetNeighbourCell(_cell, direction);
            if (below.x < 1 || below.x > 11 || Rules().Board().GetModel().GetPackBubbleAt(below) != nullptr)
                continue;
            PackHitEvent hit;
            hit.targetCell = _cell;
            hit.touchedCell = _cell;
            hit.shotCell = below;
            hit.cellCentre = geometry.GridToWorld(below, true);
            hit.direction = Engine::Vec2(0.0f, -1.0f);
            hit.bubbleType = BubbleBase::BubbleType{1, BubbleBase::eBubbleColour_Orange, 0};
            // As a launch does: the board is busy until the shot resolves.
            Rules().SetBoardIdle(false);
            Rules().QueueHit(hit);
            Run(16, 2);
            return true;
        }
        return false;
    }
};

TEST_F(HoveringBlockerLevelTest, AMovingRockJumpsTwiceThenBreaksAndTheJellyStays)
{
    // Where the rock jumps is drawn: from a seed that leaves a cell free under the jelly for the
    // last shot, whatever the tests before drew.
    Engine::SeedRandom(1);
    Play(kBlockerLevel);
    // The rock's jumps draw from rand: the same draws whatever the program ran before.
    std::srand(1);
    HoveringBlocker* rock = Blockers().GetBlockerAt({5, 0}, 0);
    ASSERT_NE(rock, nullptr);
    ASSERT_EQ(rock->GetType(), HoveringBlocker::kMovingRock);
    ASSERT_NE(Blockers().GetBlockerAt({1, 0}, 0), nullptr);
    HoveringBlockerView* view = Blockers().GetView(rock);

    for (int32_t hit = 1; hit <= 2; ++hit) {
        const Cell from = rock->GetCell();
        ASSERT_TRUE(ShootUnder(from)) << "hit " << hit;
        EXPECT_EQ(rock->GetHits(), hit);
        ASSERT_TRUE(rock->IsAlive());
        const Cell to = rock->GetCell();
        EXPECT_NE(to, from);
        // Onto another bubble of the lowest rows (the row, or the shot just placed under it),
        // never the jelly's.
        EXPECT_LE(to.y, 1);
        EXPECT_NE(Rules().Board().GetModel().GetPackBubbleAt(to), nullptr);
        EXPECT_NE(to, Cell(1, 0));
        for (int i = 0; i < 200 && rock->IsMoving(); ++i)
            Run(16, 1);
        ASSERT_FALSE(rock->IsMoving()) << "hit " << hit;
        Run(16, 1);
        const Engine::Vec3& at = view->GetNode()->GetTransform()->GetPosition();
        const Engine::Vec2 cell = Rules().Board().GetGeometry().GridToWorld(to, true);
        EXPECT_NEAR(at.x, cell.x, 0.5f);
        EXPECT_NEAR(at.y, cell.y, 0.5f);
        EXPECT_EQ(view->GetCurrentGroup(), hit == 1 ? HoveringBlockerView::kOneHit : HoveringBlockerView::kTwoHits);
    }
    ASSERT_TRUE(ShootUnder(rock->GetCell()));
    EXPECT_FALSE(rock->IsAlive());
    EXPECT_EQ(view->GetCurrentGroup(), HoveringBlockerView::kDestroyed);
    EXPECT_EQ(Blockers().CountOfType(HoveringBlocker::kMovingRock), 1);

    HoveringBlocker* jelly = Blockers().GetBlockerAt({1, 0}, 0);
    ASSERT_NE(jelly, nullptr);
    ASSERT_TRUE(ShootUnder({1, 0}));
    EXPECT_TRUE(jelly->IsAlive());
    EXPECT_EQ(jelly->GetCell(), Cell(1, 0));
}

TEST_F(HoveringBlockerLevelTest, CellsOffTheBoardOrTakenAreSkippedWithALogLine)
{
    testing::internal::CaptureStderr();
    Play(kBadCellsLevel);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Blockers().CountOfType(HoveringBlocker::kMovingRock), 1);
    EXPECT_EQ(Blockers().CountOfType(HoveringBlocker::kJelly), 1);
    EXPECT_NE(Blockers().GetBlockerAt({3, 0}, 0), nullptr);
    for (const char* line : {"\"movingRocks\" cell (12, 0) lies outside the board",
                             "\"movingRocks\" cell (0, 1) lies outside the board",
                             "\"movingRocks\" cell (-1, 3) lies outside the board",
                             "\"movingRocks\" cell (2, 40) lies outside the board",
                             "\"jellies\" cell (5, 0) already holds a blocker",
                             "\"jellies\" cell (3, 0) already holds a blocker"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
    EXPECT_NE(log.find("level level_0962"), std::string::npos) << log;
}

} // namespace
} // namespace Kelvane::Fizzgrove
