#pragma once
#include "engine/Collections/Array.h"
#include "source/common/PositionTemplate.h"
#include "source/game/base/PuzzleBoardBubble.h"
#include "source/game/levelfile/BubbleBase.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Kelvane::Fizzgrove {

// One cell of a forecast page: all a board bubble needs to be made again.
struct ForecastCell {
    ForecastCell() = default;
    ~ForecastCell() { DeleteFreeBubbles(freeBubbles); }
    ForecastCell(const ForecastCell&) = delete;
    ForecastCell& operator=(const ForecastCell&) = delete;

    // Holds the empty descriptor.
    bool IsEmpty() const { return type == BubbleBase::kEmptyType; }

    int32_t linkType = 0;
    uint64_t marker = 0;
    BubbleBase::BubbleType type;
    Engine::Array<PositionTemplate<short>> linkOffsets;
    float level = 0.0f;
    float maxLevel = 0.0f;
    // Owned.
    Engine::Array<FreeBubbleInfo*> freeBubbles;
};

// The bubble layout that is not on the board as actors: the rows above the
// board that scroll in later and, on generated levels, whole layouts ("pages")
// of which one is current. Pages are width x height cells, row after row; row 0
// is the top. The board model owns one and writes it through the level set-up.
// Cells outside a page are a caller's error.
class PuzzleBoardForecaster {
public:
    using Offsets = Engine::Array<PositionTemplate<short>>;

    PuzzleBoardForecaster(int32_t _width, int32_t _height);
    PuzzleBoardForecaster(const PuzzleBoardForecaster&) = delete;
    PuzzleBoardForecaster& operator=(const PuzzleBoardForecaster&) = delete;

    // Page count pages of empty cells, each with maxRow 0.
    void Allocate();
    // At least 1; everything written is lost.
    void SetPageCount(int32_t _count);
    // Empties the descriptor and links of every cell from row _first down, in
    // every page; loose bubbles, gauges and maxRow stay.
    void ClearFromRow(int32_t _first);
    void ClearAll() { ClearFromRow(0); }
    void SetRowShift(int16_t _rows) { m_rowShift = _rows; }
    // Makes the page current; the row shift becomes the page's maxRow.
    void SelectPage(int32_t _index);

    // Raises the page's maxRow to the cell's row; the cell's loose bubbles go and
    // its offsets are the given ones, each held once.
    void WriteCell(int32_t _page, PositionTemplate<short> _cell, const BubbleBase::BubbleType& _type,
                   uint64_t _marker, int32_t _linkType, const Offsets& _linkOffsets, float _level, float _maxLevel);
    void WriteCurrentCell(PositionTemplate<short> _cell, const BubbleBase::BubbleType& _type, uint64_t _marker,
                          int32_t _linkType, const Offsets& _linkOffsets, float _level, float _maxLevel);
    void ClearCell(int32_t _page, PositionTemplate<short> _cell);
    void ClearCurrentCell(PositionTemplate<short> _cell);
    // A cell of the current page.
    ForecastCell& GetCell(PositionTemplate<short> _cell);
    const ForecastCell& GetCell(PositionTemplate<short> _cell) const
    {
        return const_cast<PuzzleBoardForecaster*>(this)->GetCell(_cell);
    }
    void AddFreeBubble(int32_t _page, PositionTemplate<short> _cell, const BubbleBase::BubbleType& _type,
                       const Engine::Vec2& _offset, float _angle);
    void AddCurrentFreeBubble(PositionTemplate<short> _cell, const BubbleBase::BubbleType& _type,
                              const Engine::Vec2& _offset, float _angle);

    // The lowest row of the current page that holds a bubble; -1 when none does.
    int16_t GetLowestUsedRow() const;
    // Lets a bubble fall up its column from the cell to under the first
    // occupied cell (or to row 0) and writes it there; false when that cell is taken.
    bool DropIntoColumn(PositionTemplate<short> _cell, const BubbleBase::BubbleType& _type);

    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    int32_t GetPageCount() const { return m_pageCount; }
    int32_t GetCurrentPage() const { return m_currentPage; }
    int16_t GetRowShift() const { return m_rowShift; }
    // The largest row written since the page was allocated.
    int32_t GetMaxRow(int32_t _page) const;

private:
    struct ForecastPage {
        std::unique_ptr<ForecastCell[]> cells;
        int32_t maxRow = 0;
    };

    ForecastPage& Page(int32_t _page);
    ForecastCell& CellOf(int32_t _page, PositionTemplate<short> _cell);

    int32_t m_width;
    int32_t m_height;
    int32_t m_pageCount = 1;
    int32_t m_currentPage = 0;
    std::vector<ForecastPage> m_pages;
    int16_t m_rowShift = 0;
};

} // namespace Kelvane::Fizzgrove
