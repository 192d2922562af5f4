#include "source/game/base/AimLineNode.h"
#include "source/game/base/AimPath.h"
#include "source/game/base/ICannonViewCB.h"
#include "source/game/base/PhysicsWorld.h"
#include "source/game/base/DotsNode.h"
#include "source/game/actors/PlayAreaWalls.h"
#include "source/game/tests/BoardTesting.h"

#include <gtest/gtest.h>

namespace Kelvane::Fizzgrove {
namespace {

using Engine::Vec2;
using Cell = PositionTemplate<short>;

float Length(const AimSegment& _segment)
{
    return (_segment.end - _segment.start).Length();
}

// A board whose cells above y 300 are taken; cells are 50-pixel squares.
class SquareBoard : public ICannonViewCB {
public:
    bool IsCellOccupiedAt(const Vec2& _pixel) override
    {
        ++queries;
        return _pixel.y < 300.0f;
    }
    void CellAt(const Vec2& _pixel, Cell& _cell) override
    {
        _cell = Cell(short(_pixel.x / 50.0f), short(_pixel.y / 50.0f));
    }
    void CellCentre(Cell _cell, Vec2& _pixel) override
    {
        _pixel = Vec2(float(_cell.x) * 50.0f + 25.0f, float(_cell.y) * 50.0f + 25.0f);
    }
    void SnapToCell(const Vec2& _pixel, Vec2& _centre) override
    {
        Cell cell;
        CellAt(_pixel, cell);
        CellCentre(cell, _centre);
    }
    bool HasAttachedNeighbour(Cell _cell) override { return _cell.y == 6; }
    bool IsRotatingBoard() override { return rotating; }
    Vec2 GetBoardOrigin() override { return Vec2(0.0f, 0.0f); }
    int32_t GetTopRowIndicator() override { return rayMode; }
    bool GetAimCell(const Vec2&, const Vec2&, Cell&) override { return false; }

    int32_t queries = 0;
    bool rotating = false;
    int32_t rayMode = 0;
};

TEST(AimLine, EachModeHasItsLengthAndReflectionBudget)
{
    SquareBoard board;
    Engine::SharedPtr<AimLineNode> line(new AimLineNode(&board));
    EXPECT_EQ(line->GetMaxAimLength(), 800.0f);
    EXPECT_EQ(line->GetBounceBudget(), 1);
    line->SetMode3(true);
    EXPECT_EQ(line->GetMaxAimLength(), 10000.0f);
    EXPECT_EQ(line->GetBounceBudget(), 2);
    EXPECT_EQ(line->GetMainDots().GetMode(), 1);
    EXPECT_EQ(line->GetSecondaryDots().GetMode(), 2);
    line->SetTargetMode(true);
    EXPECT_TRUE(line->IsTargetMode());
    EXPECT_EQ(line->GetBounceBudget(), 10);
    line->SetTargetMode(false);
    EXPECT_EQ(line->GetMode(), AimLineNode::eMode_Normal);
    EXPECT_EQ(line->GetMainDots().GetMode(), 0);
    EXPECT_EQ(line->GetSecondaryDots().GetMode(), 2);
    line->ResetMode(true);
    EXPECT_EQ(line->GetSecondaryDots().GetMode(), 0);
}

TEST(AimLine, MarkerColoursFollowTheBubbleColourAndDefaultToWhite)
{
    const Engine::Colour white(1.0f, 1.0f, 1.0f);
    for (const int32_t colour : {1, 4, 5, 0, 9})
        EXPECT_EQ(AimLineNode::MarkerColour(colour), white) << colour;
    EXPECT_EQ(AimLineNode::MarkerColour(2), Engine::Colour(0.0f, 0.533f, 0.8f));
    EXPECT_EQ(AimLineNode::MarkerColour(8), Engine::Colour(1.0f, 0.749f, 0.0f));
}

TEST(AimLine, TheLandingCellIsTheFreeCellNearestTheSegmentsEnd)
{
    SquareBoard board;
    Engine::SharedPtr<AimLineNode> line(new AimLineNode(&board));
    EXPECT_EQ(line->FindLandingCell({Vec2(100.0f, 400.0f), Vec2(100.5f, 400.0f)}), Cell(0, 0));
    EXPECT_EQ(board.queries, 0);
    // Walking back from (120, 250) the first free point is at y 300.
    EXPECT_EQ(line->FindLandingCell({Vec2(120.0f, 600.0f), Vec2(120.0f, 250.0f)}), Cell(2, 6));
    // A segment wholly inside taken cells finds none.
    EXPECT_EQ(line->FindLandingCell({Vec2(120.0f, 290.0f), Vec2(120.0f, 100.0f)}), Cell(0, 0));

    line->SetTargetMode(true);
    line->Update(BubbleBase::BubbleType{1, 3, 0}, {{Vec2(120.0f, 900.0f), Vec2(120.0f, 250.0f)}}, Vec2(0.0f, 0.0f),
                 Vec2(120.0f, 250.0f), true, Vec2(120.0f, 250.0f), 1.0f, 16);
    EXPECT_TRUE(line->HasValidTarget());
    EXPECT_EQ(line->GetTargetPosition(), Vec2(125.0f, 325.0f));
    EXPECT_EQ(line->GetSecondaryDots().GetParent(), &line->GetTargetNode());

    // Out of the target mode the second dot line goes and no target is held.
    line->SetTargetMode(false);
    line->Update(BubbleBase::BubbleType{1, 3, 0}, {{Vec2(120.0f, 900.0f), Vec2(120.0f, 250.0f)}}, Vec2(0.0f, 0.0f),
                 Vec2(120.0f, 250.0f), true, Vec2(120.0f, 250.0f), 1.0f, 16);
    EXPECT_EQ(line->GetSecondaryDots().GetParent(), nullptr);
    EXPECT_FALSE(line->HasValidTarget());
}

// The target node's visible children other than the secondary dots: the marker's sprites.
int32_t VisibleMarkerSprites(AimLineNode& _line)
{
    int32_t visible = 0;
    for (Engine::Node* child = _line.GetTargetNode().GetFirstChild(); child != nullptr;
         child = child->GetNextSibling()) {
        if (child != &_line.GetSecondaryDots() && child->IsVisible())
            ++visible;
    }
    return visible;
}

TEST(AimLine, TheTargetMarkerShowsOnlyInTargetModeAndIsNotRemadeEachFrame)
{
    SquareBoard board;
    Engine::SharedPtr<AimLineNode> line(new AimLineNode(&board));
    const std::vector<AimSegment> path = {{Vec2(120.0f, 900.0f), Vec2(120.0f, 250.0f)}};
    const auto frame = [&] {
        line->Update(BubbleBase::BubbleType{1, 3, 0}, path, Vec2(0.0f, 0.0f), Vec2(120.0f, 250.0f), true,
                     Vec2(120.0f, 250.0f), 1.0f, 16);
    };
    line->SetTargetMode(true);
    frame();
    const uint32_t children = line->GetTargetNode().GetChildCount();
    EXPECT_EQ(VisibleMarkerSprites(*line), 2);
    frame();
    EXPECT_EQ(line->GetTargetNode().GetChildCount(), children);
    line->SetTargetMode(false);
    frame();
    EXPECT_EQ(VisibleMarkerSprites(*line), 0);
}

TEST(AimLine, DotsKeepTheirSpacingAcrossJoints)
{
    SquareBoard board;
    Engine::SharedPtr<AimLineNode> line(new AimLineNode(&board));
    const std::vector<AimSegment> path = {{Vec2(0.0f, 500.0f), Vec2(0.0f, 380.0f)},
                                          {Vec2(0.0f, 380.0f), Vec2(100.0f, 380.0f)}};
    line->Update(BubbleBase::BubbleType{1, 2, 0}, path, Vec2(0.0f, 0.0f), Vec2(), false, Vec2(), 1.0f, 0);
    DotsNode& dots = line->GetMainDots();
    ASSERT_EQ(dots.GetDotCount(), 5u);
    EXPECT_EQ(dots.GetDot(2)->position, Vec2(0.0f, 400.0f));
    EXPECT_EQ(dots.GetDot(3)->position, Vec2(30.0f, 380.0f));
    EXPECT_EQ(dots.GetDot(4)->position, Vec2(80.0f, 380.0f));
}

// Paths through the level's walls and ceiling.
class AimPathTest : public ::testing::Test {
protected:
    PhysicsWorld m_world{false, kPhysicsScreenSize};
    PlayAreaWalls m_walls{&m_world, kPhysicsScreenSize, 150.0f};
    SquareBoard m_board;
};

TEST_F(AimPathTest, TheNormalModeCutsTheLineAt800PixelsOr150AfterAReflection)
{
    AimPath path;
    // Towards the left wall, reached after about 500 pixels.
    path.Build(m_world, m_board, Vec2(320.0f, 900.0f), Vec2(-0.6f, -0.8f), 1, 800.0f, 1, 1.0f);
    ASSERT_EQ(path.segments.size(), 2u);
    EXPECT_LT(Length(path.segments[0]), 800.0f);
    EXPECT_NEAR(Length(path.segments[1]), AimPath::kCutLength, 0.01f);
    EXPECT_LT(path.segments[1].end.x, 320.0f);
    EXPECT_GT(path.segments[1].end.x, path.segments[0].end.x);

    // A shallow aim meets no wall within the budget.
    path.Build(m_world, m_board, Vec2(320.0f, 1000.0f), Vec2(-0.3f, -0.9539392f), 1, 800.0f, 1, 1.0f);
    ASSERT_EQ(path.segments.size(), 1u);
    EXPECT_NEAR(path.GetLength(), 800.0f, 0.01f);
    EXPECT_FALSE(path.lastRayHit);
    // The wall it would meet beyond the budget is the far point.
    EXPECT_LT(path.farPoint.x, path.segments[0].end.x);
    EXPECT_LT(path.farPoint.y, path.segments[0].end.y);
}

// The ceiling is met as the shot meets it: with the full radius on a board of ray mode 0 (the
// inner hit lies below the core's), with the core alone otherwise.
TEST_F(AimPathTest, TheCeilingEndsThePathWithTheBoardsRayMode)
{
    AimPath path;
    for (const int32_t rayMode : {0, 1}) {
        SCOPED_TRACE(rayMode);
        m_board.rayMode = rayMode;
        path.Build(m_world, m_board, Vec2(320.0f, 900.0f), Vec2(0.0f, -1.0f), 1, 10000.0f, 10, 1.0f);
        ASSERT_EQ(path.segments.size(), 1u);
        EXPECT_TRUE(path.lastRayHit);
        EXPECT_LT(path.segments[0].end.y, 900.0f);
        // A hit within the budget leaves no far point.
        EXPECT_EQ(path.farPoint, Vec2(0.0f, 0.0f));
        if (rayMode == 0)
            EXPECT_GT(path.innerHit.y, path.segments[0].end.y + 10.0f);
        else
            EXPECT_NEAR(path.innerHit.y, path.segments[0].end.y, 0.01f);
    }
}

// On a rotating board the shot bounces off the ceiling, so its predicted path does too.
TEST(AimPathRotating, TheCeilingReflectsThePathOfARotatingBoard)
{
    PhysicsWorld world{true, kPhysicsScreenSize};
    PlayAreaWalls walls{&world, kPhysicsScreenSize, 150.0f};
    SquareBoard board;
    board.rotating = true;
    AimPath path;
    // Up the left side, clear of the turning board at the screen's centre.
    path.Build(world, board, Vec2(100.0f, 900.0f), Vec2(0.0f, -1.0f), 1, 10000.0f, 10, 1.0f);
    ASSERT_GE(path.segments.size(), 2u);
    EXPECT_LT(path.segments[0].end.y, 200.0f);
    EXPECT_GT(path.segments[1].end.y, path.segments[1].start.y);
}

} // namespace
} // namespace Kelvane::Fizzgrove
