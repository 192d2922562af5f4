/*
 * Checks the geometry of the hex board: cell sizes, packing, neighbours, the way from cells to
 * pixels and back, and the tracing of a straight segment through cells. Alternate rows are shifted
 * by half a cell, and the grid's parity says which ones, so neighbours and pixel lookups depend on
 * it. BoardGeometry adds origin, scroll, row shift and rotation on top of the plain grid, and
 * HexGridMath reads that geometry through a pointer, following later changes to it.
 */
#include "source/game/base/BoardGeometry.h"
#include "source/game/HexGridMath.h"

#include <gtest/gtest.h>

#include <numbers>

namespace Kelvane::Fizzgrove {
namespace {

using Engine::Vec2;
using Cell = PositionTemplate<short>;

TEST(HexGridMetrics, FollowFromTheCellWidth)
{
    const BoardGeometry geometry(64, false, Vec2(10.0f, 20.0f));
    const HexGrid<unsigned int>& grid = geometry.GetGrid();
    // The whole-number pitch is the exact one with its fraction dropped, and cells are placed with
    // it.
    EXPECT_EQ(grid.GetRowPitch(), 55);
    EXPECT_NEAR(grid.GetRowPitchF(), 55.427f, 0.001f);
    EXPECT_NEAR(grid.GetCornerHeight(), 18.476f, 0.001f);
    EXPECT_EQ(geometry.GetCellRadius(), 32.0f);
    // A centre lies half a cell in and half a pitch down, 32 and 27, as 55 / 2 drops its half. Row
    // 1 is shifted by another 32 and lies 55 lower, giving 64 and 82.
    EXPECT_EQ(geometry.GridToWorld(Cell(0, 0), true), Vec2(10.0f + 32.0f, 20.0f + 27.0f));
    EXPECT_EQ(geometry.GridToWorld(Cell(0, 1), true), Vec2(10.0f + 64.0f, 20.0f + 82.0f));
}

TEST(HexGridMetrics, CellsPackColumnLowAndWrapWithin16Bits)
{
    const Cell left = Cell(0, 3);
    // The subtraction is done in int, so the result is cast back to the 16 bits of a cell.
    const Cell wrapped(short(left.x - 1), left.y);
    EXPECT_EQ(wrapped.x, -1);
    // The column fills the low half and the row the high half: -1 becomes FFFF and row 3 becomes
    // 0003. Unpacking must restore the sign of each half to get -1 back.
    EXPECT_EQ(wrapped.Pack(), 0x0003FFFFu);
    EXPECT_EQ(Cell::Unpack(0x0003FFFFu), wrapped);
    EXPECT_EQ(Cell(5, -2).Pack(), 0xFFFE0005u);
}

TEST(HexGridNeighbours, DependOnTheRowParity)
{
    // Row 2 is unshifted and row 3 shifted with parity 0; parity 1 swaps them.
    struct Case {
        bool parity;
        Cell cell;
        // Indexed by direction: 0 is the cell itself, 1 and 2 the upper pair, 3 and 4 left and
        // right, 5 and 6 the lower pair.
        Cell expected[7];
    };
    const Case cases[] = {
        {false, Cell(4, 2), {Cell(4, 2), Cell(3, 1), Cell(4, 1), Cell(3, 2), Cell(5, 2), Cell(3, 3), Cell(4, 3)}},
        {false, Cell(4, 3), {Cell(4, 3), Cell(4, 2), Cell(5, 2), Cell(3, 3), Cell(5, 3), Cell(4, 4), Cell(5, 4)}},
        {true, Cell(4, 2), {Cell(4, 2), Cell(4, 1), Cell(5, 1), Cell(3, 2), Cell(5, 2), Cell(4, 3), Cell(5, 3)}},
    };
    for (const Case& c : cases) {
        const HexGrid<unsigned int> grid(64, c.parity);
        for (int32_t direction = 0; direction <= 6; ++direction)
            EXPECT_EQ(grid.GetNeighbourCell(c.cell, direction), c.expected[direction])
                << "parity " << c.parity << " direction " << direction;
        // A direction outside 0 to 6 gives the cell back unchanged.
        EXPECT_EQ(grid.GetNeighbourCell(c.cell, 9), c.cell);
    }
}

TEST(HexGridCellFromPixel, SlantedEdgesBelongToTheLowerCell)
{
    // Parity 0: row 2 unshifted (band from y 110), row 1 shifted (band from y 55).
    const HexGrid<unsigned int> grid(64, false);
    struct Case {
        Vec2 pixel;
        Cell expected;
    };
    // The threshold is compared with the depth inside the row's band. At y 114 the depth is 114 -
    // 110 = 4, which reaches the threshold of 4 and stays in row 2; at 113 it is 3, and the pixel
    // falls to the row above. For x -10 the vertex at 32 is 42 away, which makes the threshold 24,
    // so depth 30 stays in column 0 and depth 20 goes to {-1, -1}.
    const Case cases[] = {
        // Unshifted row, right of the vertex: threshold trunc(slope x 8) = 4.
        {Vec2(40.0f, 114.0f), Cell(0, 2)},
        {Vec2(40.0f, 113.0f), Cell(0, 1)},
        // Unshifted row, left of the vertex: threshold trunc(slope x 12) = 6.
        {Vec2(20.0f, 116.0f), Cell(0, 2)},
        {Vec2(20.0f, 115.0f), Cell(-1, 1)},
        // Shifted row, left half: threshold trunc(20 x slope) = 11.
        {Vec2(20.0f, 66.0f), Cell(-1, 1)},
        {Vec2(20.0f, 65.0f), Cell(0, 0)},
        // Shifted row, right half: threshold trunc(2 x cornerHeight - 40 x slope) = 13.
        {Vec2(40.0f, 68.0f), Cell(0, 1)},
        {Vec2(40.0f, 67.0f), Cell(0, 0)},
        // Fractions truncate: 114.9 is still on the threshold row.
        {Vec2(40.5f, 113.9f), Cell(0, 1)},
        // Left of the origin x truncates toward zero into column 0, then the corner test.
        {Vec2(-10.0f, 30.0f), Cell(0, 0)},
        {Vec2(-10.0f, 20.0f), Cell(-1, -1)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(grid.CellFromPixel(c.pixel), c.expected) << c.pixel.x << ", " << c.pixel.y;
}

TEST(BoardGeometry, RoundTripsEveryCellAtAnyAngle)
{
    for (const bool parity : {false, true}) {
        BoardGeometry geometry(64, parity, Vec2(-32.0f, 40.0f));
        // Scroll, row shift and rotation centre are all set away from zero, so the way back has to
        // undo each of them to land on the same cell.
        geometry.SetScrollOffsetY(-37);
        geometry.SetRowShiftY(12);
        geometry.SetRotationCentreCell(Cell(5, 11));
        for (const float angle : {0.0f, 0.3f, std::numbers::pi_v<float> / 2.0f, -2.0f}) {
            geometry.SetAngle(angle);
            for (short row = 0; row < 22; ++row)
                for (short column = 0; column < 11; ++column) {
                    const Cell cell(column, row);
                    // An assertion, so the first cell that misses ends the test; a broken inverse
                    // would otherwise report hundreds.
                    ASSERT_EQ(geometry.WorldToGrid(geometry.GridToWorld(cell, true)), cell)
                        << "parity " << parity << " angle " << angle << " cell " << column << ", " << row;
                }
        }
    }
}

TEST(BoardGeometry, AngleZeroIsExactlyUnrotated)
{
    // 0.3 and 0.7 have no exact float form, so turning about the centre by a zero angle could
    // leave rounding behind. The angle is never set here and keeps its initial value.
    BoardGeometry geometry(64, false, Vec2(0.3f, 0.7f));
    geometry.SetRotationCentreCell(Cell(3, 7));
    for (short row = -2; row < 22; ++row)
        EXPECT_EQ(geometry.GridToWorld(Cell(2, row), true), geometry.GridToWorldUnrotated(Cell(2, row)));
}

TEST(BoardGeometry, ModelRowsAreGridRowsPlusTheOffset)
{
    BoardGeometry geometry(64, false, Vec2(0.0f, 0.0f));
    geometry.SetModelRowOffset(3);
    // Model row 5 less the offset of 3 is grid row 2; the column is untouched.
    EXPECT_EQ(geometry.ModelCellToGridCell(Cell(4, 5)), Cell(4, 2));
    EXPECT_EQ(geometry.ModelCellToWorld(Cell(4, 5)), geometry.GridToWorld(Cell(4, 2), true));
}

// The geometry comes first because the tracer is built from its address.
class TraceCellsTest : public ::testing::Test {
protected:
    BoardGeometry m_geometry{64, false, Vec2(0.0f, 0.0f)};
    HexGridMath m_math{&m_geometry};
};

TEST_F(TraceCellsTest, ShortVerticalWalkIsOneStepFromTheStartCell)
{
    // A little off the centre, so the result does not rest on starting exactly in the middle of
    // the cell.
    const Vec2 start = m_geometry.GridToWorld(Cell(4, 6), true) + Vec2(5.0f, 3.0f);
    const float pitch = m_geometry.GetGrid().GetRowPitchF();
    // None of these goes more than one row pitch up or down, and each gives a single step naming
    // the cell it leaves, not the one it ends in.
    for (const Vec2& delta : {Vec2(1.0f, -pitch), Vec2(-2.0f, pitch), Vec2(0.0f, -40.0f)}) {
        const Engine::Array<HexTraceStep> steps = m_math.TraceCells(start, delta);
        ASSERT_EQ(steps.GetCount(), 1u) << delta.x << ", " << delta.y;
        EXPECT_EQ(steps[0].cell, Cell(4, 6));
    }
}

TEST_F(TraceCellsTest, StraightUpWalksOneRowPerStepOnTheLine)
{
    const Vec2 start = m_geometry.GridToWorld(Cell(4, 10), true);
    // Four pitches up give four steps, in rows 10, 9, 8 and 7; the end cell in row 6 is not
    // listed.
    const Engine::Array<HexTraceStep> steps = m_math.TraceCells(start, Vec2(0.0f, -4.0f * 55.427f));
    ASSERT_EQ(steps.GetCount(), 4u);
    for (uint32_t i = 0; i < steps.GetCount(); ++i) {
        EXPECT_EQ(steps[i].cell.y, 10 - int32_t(i));
        // Straight up lies between the two upper neighbours, so either is accepted; the crossing
        // must still stay on the line's own x.
        EXPECT_TRUE(steps[i].direction == 1 || steps[i].direction == 2);
        EXPECT_FLOAT_EQ(steps[i].crossing.x, start.x) << "step " << i;
        // Each step's direction has to lead to the cell of the next, so the steps form an unbroken
        // chain.
        if (i > 0)
            EXPECT_EQ(steps[i].cell, m_geometry.GetGrid().GetNeighbourCell(steps[i - 1].cell, steps[i - 1].direction));
    }
}

TEST_F(TraceCellsTest, AlongARowWalksWholeCellsAndFollowsTheBoardRotation)
{
    const Engine::Array<HexTraceStep> flat =
        m_math.TraceCells(m_geometry.GridToWorld(Cell(2, 4), true), Vec2(3.0f * 64.0f, 0.0f));
    // Three cell widths to the right from column 2 list columns 2, 3 and 4, again without the end
    // cell, and each crossing is that cell's centre.
    ASSERT_EQ(flat.GetCount(), 3u);
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(flat[i].direction, 4);
        EXPECT_EQ(flat[i].cell, Cell(short(2 + i), 4));
        EXPECT_EQ(flat[i].crossing, m_geometry.GridToWorld(flat[i].cell, true));
    }

    // The same walk on a board turned a quarter: the segment turns with it.
    m_geometry.SetRotationCentreCell(Cell(5, 5));
    m_geometry.SetAngle(std::numbers::pi_v<float> / 2.0f);
    // The start comes from GridToWorld and is already turned about the centre. The displacement
    // has no position, so RotateVector turns it alone; both must turn for the cells to match the
    // flat walk.
    const Engine::Array<HexTraceStep> turned =
        m_math.TraceCells(m_geometry.GridToWorld(Cell(2, 4), true), m_geometry.RotateVector(Vec2(3.0f * 64.0f, 0.0f)));
    ASSERT_EQ(turned.GetCount(), 3u);
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(turned[i].cell, flat[i].cell);
}

} // namespace
} // namespace Kelvane::Fizzgrove
