/*
 * Stores bubble layouts as pages of cells and answers questions about the current one. Whole-cell
 * writes go through WriteCell, which also tracks how deep a page reaches; cells are reached
 * through CellOf, apart from the scan for the lowest used row. Selecting a page copies that depth
 * into the row shift, so a page has to be written before it is selected for the shift to match it.
 */
#include "source/game/PuzzleBoardForecaster.h"

#include "engine/Core/Assert.h"

#include <algorithm>

namespace Kelvane::Fizzgrove {

namespace {

constexpr const char* kForecasterSource = "Game/PuzzleBoardForecaster";

} // namespace

PuzzleBoardForecaster::PuzzleBoardForecaster(int32_t _width, int32_t _height)
    : m_width(_width)
    , m_height(_height)
{
    Allocate();
}

void PuzzleBoardForecaster::Allocate()
{
    // A negative size counts as 0 and gives pages without cells.
    const size_t cells = size_t(std::max(m_width, 0)) * size_t(std::max(m_height, 0));
    m_pages.clear();
    m_pages.resize(size_t(m_pageCount));
    for (ForecastPage& page : m_pages)
        page.cells = std::make_unique<ForecastCell[]>(cells);
    // The fresh cells get the explicit empty descriptor that IsEmpty compares with.
    ClearFromRow(0);
}

void PuzzleBoardForecaster::SetPageCount(int32_t _count)
{
    KELVANE_ASSERT(_count >= 1, kForecasterSource);
    // The current page index and the row shift are kept, so after lowering the count a page below
    // the new count has to be selected.
    m_pageCount = _count;
    Allocate();
}

void PuzzleBoardForecaster::ClearFromRow(int32_t _first)
{
    for (int32_t page = 0; page < m_pageCount; ++page) {
        for (int32_t row = std::max(_first, 0); row < m_height; ++row) {
            for (int32_t column = 0; column < m_width; ++column) {
                ForecastCell& cell = CellOf(page, {short(column), short(row)});
                cell.type = BubbleBase::kEmptyType;
                cell.linkType = 0;
                cell.marker = 0;
                cell.linkOffsets.Clear();
            }
        }
    }
}

void PuzzleBoardForecaster::SelectPage(int32_t _index)
{
    m_currentPage = _index;
    m_rowShift = int16_t(Page(_index).maxRow);
}

void PuzzleBoardForecaster::WriteCell(int32_t _page, PositionTemplate<short> _cell,
                                      const BubbleBase::BubbleType& _type, uint64_t _marker, int32_t _linkType,
                                      const Offsets& _linkOffsets, float _level, float _maxLevel)
{
    ForecastCell& cell = CellOf(_page, _cell);
    ForecastPage& page = Page(_page);
    // Does not fall until the pages are allocated again: writing row 9 and then row 4 leaves 9.
    page.maxRow = std::max(page.maxRow, int32_t(_cell.y));
    cell.level = _level;
    cell.maxLevel = _maxLevel;
    cell.type = _type;
    cell.marker = _marker;
    cell.linkType = _linkType;
    DeleteFreeBubbles(cell.freeBubbles);
    // Emptied before the copy, so _linkOffsets must not be this cell's own array.
    cell.linkOffsets.Clear();
    for (PositionTemplate<short> offset : _linkOffsets) {
        if (!cell.linkOffsets.Contains(offset))
            cell.linkOffsets.Add(offset);
    }
}

void PuzzleBoardForecaster::WriteCurrentCell(PositionTemplate<short> _cell, const BubbleBase::BubbleType& _type,
                                             uint64_t _marker, int32_t _linkType, const Offsets& _linkOffsets,
                                             float _level, float _maxLevel)
{
    WriteCell(m_currentPage, _cell, _type, _marker, _linkType, _linkOffsets, _level, _maxLevel);
}

void PuzzleBoardForecaster::ClearCell(int32_t _page, PositionTemplate<short> _cell)
{
    // An empty write still counts as a write: clearing a cell in row 12 raises a lower maxRow to
    // 12.
    WriteCell(_page, _cell, BubbleBase::kEmptyType, 0, 0, Offsets(), 0.0f, 0.0f);
}

void PuzzleBoardForecaster::ClearCurrentCell(PositionTemplate<short> _cell)
{
    ClearCell(m_currentPage, _cell);
}

ForecastCell& PuzzleBoardForecaster::GetCell(PositionTemplate<short> _cell)
{
    return CellOf(m_currentPage, _cell);
}

void PuzzleBoardForecaster::AddFreeBubble(int32_t _page, PositionTemplate<short> _cell,
                                          const BubbleBase::BubbleType& _type, const Engine::Vec2& _offset,
                                          float _angle)
{
    // The cell takes ownership; the entry goes with the next write to the cell or with the page.
    CellOf(_page, _cell).freeBubbles.Add(new FreeBubbleInfo{_angle, _offset, _type});
}

void PuzzleBoardForecaster::AddCurrentFreeBubble(PositionTemplate<short> _cell, const BubbleBase::BubbleType& _type,
                                                 const Engine::Vec2& _offset, float _angle)
{
    AddFreeBubble(m_currentPage, _cell, _type, _offset, _angle);
}

int16_t PuzzleBoardForecaster::GetLowestUsedRow() const
{
    if (m_height <= 0)
        return -1;
    const ForecastCell* cells = m_pages[size_t(m_currentPage)].cells.get();
    // Searches from the bottom up, so with bubbles in rows 3 and 7 it stops at 7 without reading
    // the rows above.
    for (int32_t row = m_height - 1; row >= 0; --row) {
        for (int32_t column = 0; column < m_width; ++column) {
            if (!cells[size_t(row) * size_t(m_width) + size_t(column)].IsEmpty())
                return int16_t(row);
        }
    }
    return -1;
}

bool PuzzleBoardForecaster::DropIntoColumn(PositionTemplate<short> _cell, const BubbleBase::BubbleType& _type)
{
    short row = _cell.y;
    // Looks only at the cell above, not at the start cell itself: from row 5 with row 2 taken, the
    // bubble ends in row 3. After one step the target is known to be empty, so the test below can
    // fail only when the bubble did not move.
    while (row > 0 && GetCell({_cell.x, short(row - 1)}).IsEmpty())
        --row;
    const PositionTemplate<short> target(_cell.x, row);
    if (!GetCell(target).IsEmpty())
        return false;
    WriteCurrentCell(target, _type, 0, 0, Offsets(), 0.0f, 0.0f);
    return true;
}

int32_t PuzzleBoardForecaster::GetMaxRow(int32_t _page) const
{
    KELVANE_ASSERT(_page >= 0 && _page < m_pageCount, kForecasterSource);
    return m_pages[size_t(_page)].maxRow;
}

PuzzleBoardForecaster::ForecastPage& PuzzleBoardForecaster::Page(int32_t _page)
{
    KELVANE_ASSERT(_page >= 0 && _page < m_pageCount, kForecasterSource);
    return m_pages[size_t(_page)];
}

ForecastCell& PuzzleBoardForecaster::CellOf(int32_t _page, PositionTemplate<short> _cell)
{
    KELVANE_ASSERT(_cell.x >= 0 && _cell.x < m_width && _cell.y >= 0 && _cell.y < m_height, kForecasterSource);
    // In a page 10 wide, column 3 of row 2 is index 23.
    return Page(_page).cells[size_t(_cell.y) * size_t(m_width) + size_t(_cell.x)];
}

} // namespace Kelvane::Fizzgrove
