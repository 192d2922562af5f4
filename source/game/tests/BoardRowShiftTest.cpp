#include "source/game/PuzzleBoardForecaster.h"
#include "source/game/PuzzleHexGrid.h"
#include "source/game/base/ActorPackBubble.h"
#include "source/game/tests/BoardTesting.h"

#include <gtest/gtest.h>

namespace Kelvane::Fizzgrove {
namespace {

using namespace Testing;

const BubbleType kRowBlue{1, 2, 0};
const BubbleType kRowGreen{1, 3, 0};
// Five shots to go.
const BubbleType kCountdown{14, 0, 0, 5};

// A board of three coloured rows; each row's colour names its level row.
class RowShiftTest : public ::testing::Test {
protected:
    explicit RowShiftTest(int32_t _levelKind = 0) : m_rig(_levelKind) {}

    void LoadRows(int16_t _rows)
    {
        std::vector<std::pair<Cell, BubbleType>> cells;
        for (int16_t row = 0; row < _rows; ++row) {
            for (int16_t column = 0; column < 13; ++column)
                cells.push_back({{column, row}, BubbleType{1, 1 + row % 8, 0}});
        }
        m_rig.Load(cells);
    }

    bool ShiftUp()
    {
        bool scrolling = false;
        return Model().ShiftBoardRows(1, m_rig.geometry, scrolling);
    }

    PuzzleBoardModel& Model() { return *m_rig.model; }
    int32_t ColourAt(Cell _cell) { return m_rig.At(_cell) != nullptr ? m_rig.At(_cell)->GetType().colour : 0; }

    BoardRig m_rig;
};

TEST_F(RowShiftTest, TheThirdUpwardShiftMovesRowZeroIntoTheForecastAndEachMoveFlipsTheParity)
{
    LoadRows(3);
    const bool parity = Model().GetGrid().GetParity();
    // The first two only raise the row offset.
    ShiftUp();
    ShiftUp();
    EXPECT_EQ(Model().GetRowOffset(), 2);
    EXPECT_EQ(Model().GetForecaster().GetRowShift(), 0);
    EXPECT_EQ(ColourAt({4, 0}), 1);
    EXPECT_EQ(Model().GetGrid().GetParity(), parity);

    ShiftUp();
    EXPECT_EQ(Model().GetRowOffset(), 2);
    EXPECT_EQ(Model().GetForecaster().GetRowShift(), 1);
    EXPECT_EQ(Model().GetForecaster().GetCell({4, 0}).type.colour, 1);
    EXPECT_EQ(ColourAt({4, 0}), 2);
    EXPECT_EQ(ColourAt({4, 1}), 3);
    EXPECT_EQ(Model().GetGrid().GetParity(), !parity);
    EXPECT_EQ(Model().GetGridParity(), !parity);

    ShiftUp();
    EXPECT_EQ(Model().GetForecaster().GetCell({4, 1}).type.colour, 2);
    EXPECT_EQ(ColourAt({4, 0}), 3);
    EXPECT_EQ(Model().GetGrid().GetParity(), parity);
    EXPECT_EQ(m_rig.listener.Lines("OnRowsShifted").size(), 4u);
}

TEST_F(RowShiftTest, ADownwardShiftBringsTheForecastRowBackAndThenLowersTheOffset)
{
    LoadRows(3);
    for (int i = 0; i < 4; ++i)
        ShiftUp();
    ASSERT_EQ(Model().GetForecaster().GetRowShift(), 2);
    bool scrolling = false;
    Model().ShiftBoardRows(-1, m_rig.geometry, scrolling);
    EXPECT_EQ(Model().GetForecaster().GetRowShift(), 1);
    EXPECT_EQ(ColourAt({4, 0}), 2);
    EXPECT_EQ(ColourAt({4, 1}), 3);
    EXPECT_TRUE(m_rig.At({4, 0})->IsOnBoard());
    // Taken back: the forecast cell is empty again.
    EXPECT_TRUE(Model().GetForecaster().GetCell({4, 1}).IsEmpty());

    // Row offset 2 + row shift 1 moves once more; then only the offset goes down.
    Model().ShiftBoardRows(-1, m_rig.geometry, scrolling);
    EXPECT_EQ(ColourAt({4, 0}), 1);
    Model().ShiftBoardRows(-1, m_rig.geometry, scrolling);
    EXPECT_EQ(Model().GetForecaster().GetRowShift(), 0);
    EXPECT_EQ(Model().GetRowOffset(), 1);
    EXPECT_EQ(ColourAt({4, 0}), 1);
}

TEST_F(RowShiftTest, TheEmptyTopRowCountReadsTheLevelsTopRowHoweverFarTheBoardHasShifted)
{
    // Level row 0 holds two inner bubbles, so nine of its eleven inner cells are empty;
    // the rows below it are full.
    std::vector<std::pair<Cell, BubbleType>> cells{{{1, 0}, kRowBlue}, {{2, 0}, kRowBlue}};
    for (int16_t row = 1; row < 4; ++row) {
        for (int16_t column = 0; column < 13; ++column)
            cells.push_back({{column, row}, kRowGreen});
    }
    m_rig.Load(cells);
    for (int16_t shift = 0; shift <= 2; ++shift) {
        for (int i = 0; i < 4 && Model().GetForecaster().GetRowShift() < shift; ++i)
            ShiftUp();
        ASSERT_EQ(Model().GetForecaster().GetRowShift(), shift);
        EXPECT_EQ(Model().CountEmptyTopRowCells(), 9) << "row shift " << shift;
    }
}
TEST_F(RowShiftTest, CountdownCellsDropExactlyOneRowPerMove)
{
    m_rig.Load({{{3, 0}, kRowBlue},
                {{3, 1}, kRowBlue},
                {{3, 2}, kCountdown},
                {{8, 0}, kRowBlue},
                {{8, 1}, kRowBlue},
                {{8, 2}, kCountdown}});
    // Shots that match nothing beside each countdown bubble make it count down.
    m_rig.Shoot({3, 3}, kRowGreen);
    m_rig.Shoot({8, 3}, kRowGreen);
    ASSERT_EQ(Model().GetCountdownCells().GetCount(), 2u);
    ShiftUp();
    ShiftUp();
    EXPECT_EQ(Model().GetCountdownCells()[0], Cell(3, 2));
    ShiftUp();
    EXPECT_EQ(Model().GetCountdownCells()[0], Cell(3, 1));
    EXPECT_EQ(Model().GetCountdownCells()[1], Cell(8, 1));
    EXPECT_EQ(m_rig.At({3, 1})->GetType().kind, 14);
}

TEST_F(RowShiftTest, ALinkedChildInRowZeroStoresItsParentFromLowerOnTheBoard)
{
    LoadRows(1);
    // A two-cell group: the parent at (5, 1), its child above it in row 0.
    PuzzleBoardModel::Cells toChild;
    toChild.Add(Cell(0, -1));
    PuzzleBoardModel::Cells toParent;
    toParent.Add(Cell(0, 1));
    Model().AddLevelBubble(0, {5, 1}, BubbleType{16, 0, 0}, int32_t(PuzzleBoardBubble::kLinkParent), toChild);
    Model().AddLevelBubble(0, {5, 0}, BubbleType{20, 0, 0}, int32_t(PuzzleBoardBubble::kLinkChild), toParent);
    Model().SetForecasting(false);
    Model().SetRowOffset(2);
    ShiftUp();

    const ForecastCell& child = Model().GetForecaster().GetCell({5, 0});
    const ForecastCell& parent = Model().GetForecaster().GetCell({5, 1});
    EXPECT_EQ(child.type.kind, 20);
    EXPECT_EQ(parent.type.kind, 16);
    EXPECT_EQ(parent.linkType, int32_t(PuzzleBoardBubble::kLinkParent));
    // The parent lay below row 1, so it stays on the board (now in row 0).
    ASSERT_NE(m_rig.At({5, 0}), nullptr);
    EXPECT_EQ(m_rig.At({5, 0})->GetType().kind, 16);
}

TEST_F(RowShiftTest, TheBottomRowFillsFromThePageAndNeverPastIt)
{
    LoadRows(1);
    PuzzleBoardForecaster& forecast = Model().GetForecaster();
    forecast.WriteCurrentCell({2, 99}, kRowBlue, 0, 0, PuzzleBoardForecaster::Offsets(), 1.0f, 1.0f);
    // Level row 22 + 78 - 1 = 99: the page's last row comes in.
    forecast.SetRowShift(78);
    Model().FillBottomRow(m_rig.geometry);
    ASSERT_NE(m_rig.At({2, 21}), nullptr);
    EXPECT_EQ(m_rig.At({2, 21})->GetType(), kRowBlue);
    EXPECT_TRUE(m_rig.At({2, 21})->IsOnBoard());

    // Level row 100 lies past the page: nothing is read or made.
    forecast.SetRowShift(79);
    const size_t entries = Model().GetGrid().GetEntries().size();
    Model().FillBottomRow(m_rig.geometry);
    EXPECT_EQ(Model().GetGrid().GetEntries().size(), entries);
    forecast.SetRowShift(200);
    Model().FillBottomRow(m_rig.geometry);
    Model().FillTopRow(m_rig.geometry);
    EXPECT_EQ(Model().GetGrid().GetEntries().size(), entries);
}

class EndlessRowShiftTest : public RowShiftTest {
protected:
    EndlessRowShiftTest() : RowShiftTest(PuzzleBoardModel::kLevelKindEndless) {}
};

TEST_F(EndlessRowShiftTest, ADownwardShiftAlwaysMovesRowsAndANegativeShiftTakesTheNextPage)
{
    LoadRows(3);
    // The page's deepest row, 5, is what comes in above the board.
    for (int16_t column = 0; column < 13; ++column)
        Model().GetForecaster().WriteCurrentCell({column, 5}, kRowGreen, 0, 0, PuzzleBoardForecaster::Offsets(), 1.0f,
                                                 1.0f);
    ASSERT_EQ(Model().GetRowOffset(), 0);
    bool scrolling = false;
    Model().ShiftBoardRows(-1, m_rig.geometry, scrolling);
    // The rows moved although the offset is 0; the row shift went negative and
    // the page's own (its deepest written row) replaced it.
    EXPECT_EQ(Model().GetRowOffset(), 0);
    EXPECT_EQ(Model().GetForecaster().GetRowShift(), 5);
    EXPECT_EQ(ColourAt({4, 0}), 3);
    EXPECT_EQ(ColourAt({4, 1}), 1);
    EXPECT_EQ(ColourAt({4, 3}), 3);
    // An endless page is read, never emptied.
    EXPECT_EQ(Model().GetForecaster().GetCell({4, 5}).type, kRowGreen);
}

} // namespace
} // namespace Kelvane::Fizzgrove
