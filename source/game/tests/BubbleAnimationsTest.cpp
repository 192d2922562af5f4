/*
 * Creates animators over a running level's board, advances them frame by frame with Update and
 * checks where they are, how many remain and which pops they report. The fixture owns a
 * BubbleAnimations that draws into m_layer but borrows its geometry from the game, so SetUp starts
 * the level before creating it and TearDown drops it before the base class cleans up. Pops arrive
 * through a signal and collect in m_pops. The row scroll test uses the game's own animations
 * instead, because the scroll callback is the game's.
 */
#include "engine/Scenegraph/Node.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "source/game/base/BoardGeometry.h"
#include "source/game/BubbleAnimations.h"
#include "source/game/Game.h"
#include "source/game/base/BubbleGraphicsNode.h"
#include "source/game/hud/CollectionAnimationManager.h"
#include "source/game/hud/TopLevelIndicatorView.h"
#include "source/game/tests/LevelTesting.h"

#include <gtest/gtest.h>

namespace Kelvane::Fizzgrove {
namespace {

using BubbleType = BubbleBase::BubbleType;
using Cell = PositionTemplate<short>;

const BubbleType kAqua{1, 1, 0, 0};

// Animations over a real level's board geometry, in layers of their own.
class BubbleAnimationsTest : public Testing::LevelTest {
protected:
    void SetUp() override
    {
        LevelTest::SetUp();
        Game& game = Start(LoadDetails("level_0001", 1));
        m_geometry = game.GetBoardGeometry();
        m_animations = std::make_unique<BubbleAnimations>(m_geometry, m_layer.Get(), m_layer.Get());
        m_animations->m_popStarted.Connect({this, &BubbleAnimationsTest::OnPop});
    }
    void TearDown() override
    {
        m_animations.reset();
        LevelTest::TearDown();
    }

    // Stores a copy of the cell, so m_pops does not depend on the pointer after the signal
    // returns.
    void OnPop(const Cell* _cell, const BubbleType*) { m_pops.push_back(*_cell); }

    Engine::SharedPtr<Engine::Node> m_layer{new Engine::Node()};
    BoardGeometry* m_geometry = nullptr;
    std::unique_ptr<BubbleAnimations> m_animations;
    std::vector<Cell> m_pops;
};

TEST_F(BubbleAnimationsTest, CellAnimatorsFollowTheirCellAsTheBoardShifts)
{
    const Cell cell(4, 6);
    BubbleAnimator* animator = m_animations->CreateCellAnimator(kAqua, cell, 1.0f, 1.0f, 10.0f, 1.0f, 0.0f);
    m_animations->Update(16);
    EXPECT_EQ(animator->GetPosition(), m_geometry->GridToWorld(cell, true));
    m_animations->ShiftRowsDown();
    // The shift moves the cell the animator is tied to, from row 6 to row 7. The position is
    // compared after this Update, not straight after the shift.
    m_animations->Update(16);
    EXPECT_EQ(animator->GetPosition(), m_geometry->GridToWorld(Cell(4, 7), true));
    m_animations->ShiftRowsUp();
    m_animations->Update(16);
    EXPECT_EQ(animator->GetPosition(), m_geometry->GridToWorld(cell, true));
}

// The level's scroll callback: a scroll of three rows or more carries the cell animators
// and both cells of every item in flight along; under two rows the top-row markers show,
// otherwise they hide.
TEST_F(BubbleAnimationsTest, TheLevelsRowScrollsMoveItsCellAnimatorsAndFlightsAndShowItsMarkers)
{
    Game& game = *m_game;
    BubbleAnimations& animations = *game.GetBubbleAnimations();
    TopLevelIndicatorView& markers = *game.GetTopLevelIndicator();
    BubbleAnimator* animator = animations.CreateCellAnimator(kAqua, Cell(4, 6), 1.0f, 1.0f, 10.0f, 1.0f, 0.0f);
    const CollectionAnimation* flight = game.GetCollectionAnimations()->LaunchTimed(
        0, int32_t(Cell(4, 6).Pack()), int32_t(Cell(2, 9).Pack()), 100000, 0);
    struct Case {
        int32_t rows;
        bool downward;
        int16_t row;
        bool shown;
    };
    // The steps build on one another: row 6 stays through scrolls of 1 and 2, becomes 7 after 3
    // down, stays for 1 up and returns to 6 after 4 up. A scroll of three or four rows thus moves
    // the cells by a single row.
    for (const Case c : {Case{1, true, 6, true}, Case{2, true, 6, false}, Case{3, true, 7, false},
                         Case{1, false, 7, true}, Case{4, false, 6, false}}) {
        game.OnRowsScrolled(c.rows, c.downward);
        animations.Update(16);
        EXPECT_EQ(animator->GetPosition(), m_geometry->GridToWorld(Cell(4, c.row), true)) << c.rows << c.downward;
        EXPECT_EQ(markers.IsShown(), c.shown) << c.rows << c.downward;
        EXPECT_EQ(flight->GetSettings().startCell, Cell(4, c.row)) << c.rows << c.downward;
        // The flight ends three rows below its start, 9 against 6, and keeps that distance: with
        // the start at row 7 the end is at row 10.
        EXPECT_EQ(flight->GetSettings().endCell, Cell(2, short(c.row + 3))) << c.rows << c.downward;
    }
}

TEST_F(BubbleAnimationsTest, OnlyKind45KeepsItsDirection)
{
    const Engine::Quaternion none(0.0f, 0.0f, 0.0f, 1.0f);
    for (const auto& [kind, turned] : {std::pair{45, false}, std::pair{1, true}}) {
        BubbleAnimator* animator =
            m_animations->CreateAnimator({kind, 1, 0, 0}, Engine::Vec2(100.0f, 100.0f), 1.0f, 1.0f, 0.0f, 1.0f, 0.5f);
        const Engine::NodeTransform* transform = animator->GetGraphic()->GetTransform();
        // A graphic without a transform counts as not rotated. Both kinds get the same last
        // argument, 0.5f, so the kind alone makes the difference.
        const bool rotated = transform != nullptr && !(transform->GetRotation() == none);
        EXPECT_EQ(rotated, turned) << kind;
    }
}

TEST_F(BubbleAnimationsTest, FinishedAnimatorsCountUntilTheNextFrame)
{
    EXPECT_EQ(m_animations->GetActiveCount(), 0u);
    m_animations->CreateFlightAnimator(kAqua, Engine::Vec2(0.0f, 0.0f), Engine::Vec2(100.0f, 0.0f), 1.0f, 1.0f, 0.0f,
                                       0.1f);
    EXPECT_EQ(m_animations->GetActiveCount(), 1u);
    // This update runs past the end of the flight, yet the animator is still counted; the next
    // Update takes it out. Code that waits for a count of 0 waits one frame longer than the flight
    // lasts.
    m_animations->Update(200);
    EXPECT_EQ(m_animations->GetActiveCount(), 1u);
    m_animations->Update(16);
    EXPECT_EQ(m_animations->GetActiveCount(), 0u);
}

TEST_F(BubbleAnimationsTest, OnlyAnimatorsWithAPopReportItOnceAfterTheirDelay)
{
    m_animations->CreateFlightAnimator(kAqua, Engine::Vec2(0.0f, 0.0f), Engine::Vec2(100.0f, 0.0f), 1.0f, 1.0f, 0.0f,
                                       0.05f);
    m_animations->CreateSparkleAnimator(kAqua, Cell(2, 3), 0.0f, 0.05f);
    m_animations->CreateCellAnimator(kAqua, Cell(5, 5), 1.0f, 1.0f, 0.1f, 0.05f, 0.0f);
    m_animations->Update(50);
    EXPECT_TRUE(m_pops.empty());
    // A hundred frames go far past the times given above, so a pop from the flight or the sparkle,
    // or a second one from the cell, would show up in m_pops.
    for (int frame = 0; frame < 100; ++frame)
        m_animations->Update(16);
    EXPECT_EQ(m_pops, std::vector<Cell>{Cell(5, 5)});
    // Destroying the animations must not report the pop a second time.
    m_animations.reset();
    EXPECT_EQ(m_pops.size(), 1u);
}

TEST_F(BubbleAnimationsTest, ATrailWithoutParticlesHasNoAttachment)
{
    // With a count of 0 GetTrail gives null, so a caller has to check it. The cell version takes
    // no such count and has a trail here.
    EXPECT_EQ(m_animations->CreateTrailAnimator(kAqua, Engine::Vec2(0.0f, 0.0f), 0, 0.0f, 1.0f)->GetTrail(), nullptr);
    EXPECT_NE(m_animations->CreateCellTrailAnimator(kAqua, Cell(1, 1), 0.0f, 1.0f)->GetTrail(), nullptr);
}

} // namespace
} // namespace Kelvane::Fizzgrove
