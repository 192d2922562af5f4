/*
 * Tests the forecaster's grid of cells, which is kept in pages with one page selected at a time.
 * Cells are written with a bubble, a marker, links and gauges, can collect loose bubbles, and are
 * read back through the selected page. The tests separate two row values that are easy to confuse:
 * the lowest used row is worked out from the cells that hold a bubble now, while a page's maxRow
 * only grows as cells are written. They also pin down what each way of clearing leaves behind.
 */
#include "source/game/PuzzleBoardForecaster.h"

#include <gtest/gtest.h>

namespace Kelvane::Fizzgrove {
namespace {

using Cell = PositionTemplate<short>;
using Offsets = PuzzleBoardForecaster::Offsets;

const BubbleBase::BubbleType kPlainBlue{1, 2, 0};
const BubbleBase::BubbleType kPlainGreen{1, 3, 0};

// Adds the offsets one by one in the given order. The list may contain repeats, which one test
// uses on purpose.
Offsets OffsetsOf(std::initializer_list<Cell> _cells)
{
    Offsets offsets;
    for (const Cell cell : _cells)
        offsets.Add(cell);
    return offsets;
}

TEST(PuzzleBoardForecaster, LowestUsedRowFollowsTheCellsAndMaxRowOnlyRises)
{
    PuzzleBoardForecaster forecast(13, 100);
    EXPECT_EQ(forecast.GetPageCount(), 1);
    // -1 stands for a page without any bubble, since 0 is a real row.
    EXPECT_EQ(forecast.GetLowestUsedRow(), -1);
    forecast.WriteCurrentCell(Cell(2, 7), kPlainBlue, 0, 0, Offsets(), 1.0f, 1.0f);
    forecast.WriteCurrentCell(Cell(12, 3), kPlainGreen, 0, 0, Offsets(), 1.0f, 1.0f);
    EXPECT_EQ(forecast.GetMaxRow(0), 7);
    EXPECT_EQ(forecast.GetLowestUsedRow(), 7);
    forecast.ClearCurrentCell(Cell(2, 7));
    EXPECT_EQ(forecast.GetMaxRow(0), 7);
    // With (2, 7) cleared, only (12, 3) is left, so the lowest used row falls back to 3 while
    // maxRow stays at 7.
    EXPECT_EQ(forecast.GetLowestUsedRow(), 3);
    // The row shift of a selected page is its maxRow.
    forecast.SelectPage(0);
    EXPECT_EQ(forecast.GetRowShift(), 7);
    EXPECT_EQ(PuzzleBoardForecaster(13, 0).GetLowestUsedRow(), -1);
}

TEST(PuzzleBoardForecaster, WritingACellReplacesItsLinksAndLooseBubbles)
{
    PuzzleBoardForecaster forecast(13, 10);
    // Added before the write, so that the write has a loose bubble to remove.
    forecast.AddCurrentFreeBubble(Cell(4, 2), kPlainGreen, Engine::Vec2(3, 4), 0.5f);
    forecast.WriteCurrentCell(Cell(4, 2), BubbleBase::BubbleType{17, 0, 0}, 5, 1,
                              OffsetsOf({Cell(0, -1), Cell(-1, -1), Cell(0, -1)}), 0.5f, 1.0f);
    ForecastCell& cell = forecast.GetCell(Cell(4, 2));
    // Three offsets went in, (0, -1) twice, and two are kept.
    EXPECT_EQ(cell.linkOffsets.GetCount(), 2u);
    EXPECT_EQ(cell.freeBubbles.GetCount(), 0u);
    EXPECT_EQ(cell.marker, 5u);
    EXPECT_EQ(cell.linkType, 1);
    EXPECT_EQ(cell.level, 0.5f);

    // Clearing rows keeps loose bubbles and gauges; the sanitizer sees any bubble left undeleted.
    forecast.AddCurrentFreeBubble(Cell(4, 2), kPlainBlue, Engine::Vec2(0, 0), 0.0f);
    // The given row is cleared too: the cell under test lies in row 2 itself. The maxRow of 2
    // survives the clearing.
    forecast.ClearFromRow(2);
    EXPECT_TRUE(cell.IsEmpty());
    EXPECT_EQ(cell.linkType, 0);
    EXPECT_EQ(cell.linkOffsets.GetCount(), 0u);
    EXPECT_EQ(cell.freeBubbles.GetCount(), 1u);
    EXPECT_EQ(cell.level, 0.5f);
    EXPECT_EQ(forecast.GetMaxRow(0), 2);
}

TEST(PuzzleBoardForecaster, DropIntoColumnStopsUnderTheFirstBubble)
{
    PuzzleBoardForecaster forecast(13, 10);
    forecast.WriteCurrentCell(Cell(4, 3), kPlainBlue, 0, 0, Offsets(), 1.0f, 1.0f);
    // The search goes up from row 5, meets the bubble in row 3 and places the new one in row 4,
    // leaving the starting cell empty.
    EXPECT_TRUE(forecast.DropIntoColumn(Cell(4, 5), kPlainGreen));
    EXPECT_EQ(forecast.GetCell(Cell(4, 4)).type, kPlainGreen);
    EXPECT_TRUE(forecast.GetCell(Cell(4, 5)).IsEmpty());
    // Both the cell and the one above taken.
    forecast.WriteCurrentCell(Cell(4, 5), kPlainBlue, 0, 0, Offsets(), 1.0f, 1.0f);
    EXPECT_FALSE(forecast.DropIntoColumn(Cell(4, 5), kPlainGreen));
    // An empty column takes the bubble at the top.
    EXPECT_TRUE(forecast.DropIntoColumn(Cell(7, 9), kPlainGreen));
    EXPECT_EQ(forecast.GetCell(Cell(7, 0)).type, kPlainGreen);
}

TEST(PuzzleBoardForecaster, PagesAreSeparateAndSettingTheirCountLosesThem)
{
    PuzzleBoardForecaster forecast(13, 10);
    forecast.WriteCurrentCell(Cell(1, 1), kPlainBlue, 0, 0, Offsets(), 1.0f, 1.0f);
    // The cell written above is gone even from page 0, so the count has to be set before any page
    // is filled.
    forecast.SetPageCount(3);
    EXPECT_EQ(forecast.GetPageCount(), 3);
    for (int32_t page = 0; page < 3; ++page) {
        forecast.SelectPage(page);
        EXPECT_EQ(forecast.GetLowestUsedRow(), -1) << page;
        EXPECT_EQ(forecast.GetMaxRow(page), 0);
    }
    // The page is named in the call. Page 1 must stay empty while page 2 takes the bubble, and
    // selecting page 2 then shifts by its maxRow of 6.
    forecast.WriteCell(2, Cell(0, 6), kPlainGreen, 0, 0, Offsets(), 1.0f, 1.0f);
    forecast.AddFreeBubble(2, Cell(0, 6), kPlainBlue, Engine::Vec2(0, 0), 0.0f);
    forecast.SelectPage(1);
    EXPECT_EQ(forecast.GetLowestUsedRow(), -1);
    EXPECT_EQ(forecast.GetRowShift(), 0);
    forecast.SelectPage(2);
    EXPECT_EQ(forecast.GetLowestUsedRow(), 6);
    EXPECT_EQ(forecast.GetRowShift(), 6);
    EXPECT_EQ(forecast.GetCell(Cell(0, 6)).freeBubbles.GetCount(), 1u);
}

} // namespace
} // namespace Kelvane::Fizzgrove
