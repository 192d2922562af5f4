#pragma once
#include "engine/Core/Assert.h"
#include "engine/Core/Vector.h"
#include "source/game/base/IHexGridCrawler.h"
#include "source/common/PositionTemplate.h"

#include <cstdint>
#include <iterator>
#include <map>
#include <type_traits>
#include <vector>

namespace Kelvane::Fizzgrove {

// A hexagonal grid of cells with a vertex at the top, laid out in rows of
// cellWidth pixels between neighbouring centres. Rows whose parity equals
// unshiftedParity are unshifted; the others are shifted right by half a cell.
// The geometry below is shared by every instance: BoardGeometry's
// HexGrid<unsigned int> carries the level's pixel metrics, the board's storage
// grid (with a unit cell width) only the parity.
//
// Neighbour directions: 1 up-left, 2 up-right, 3 left, 4 right, 5 down-left,
// 6 down-right; any other code names the cell itself.
//
// The grid also stores one value per cell in an ordered map, so every walk runs
// row by row from the top, each row left to right. A storage grid of board
// bubbles never owns them; its row shifts write the new cell into each bubble.
template <typename T>
class HexGrid {
public:
    struct Entry {
        T value;
        bool visited;
    };
    // Row-major order of cells.
    struct CellOrder {
        bool operator()(PositionTemplate<short> _a, PositionTemplate<short> _b) const
        {
            return _a.y != _b.y ? _a.y < _b.y : _a.x < _b.x;
        }
    };
    using Storage = std::map<PositionTemplate<short>, Entry, CellOrder>;

    // The slope of a cell's slanted edges (1 / sqrt 3, as the metrics use it).
    static constexpr float kSlope = 0.5773672f;

    HexGrid(int32_t _cellWidth, bool _unshiftedParity)
        : m_cellWidth(_cellWidth)
        , m_unshiftedParity(_unshiftedParity)
    {
        const float side = float(_cellWidth) * kSlope;
        m_rowPitch = int32_t(1.5f * side);
        m_rowPitchF = side + side * 0.5f;
        m_cornerHeight = side * 0.5f;
    }
    virtual ~HexGrid() = default;

    int32_t GetCellWidth() const { return m_cellWidth; }
    int32_t GetRowPitch() const { return m_rowPitch; }
    float GetRowPitchF() const { return m_rowPitchF; }
    float GetCornerHeight() const { return m_cornerHeight; }
    bool GetParity() const { return m_unshiftedParity; }
    void SetParity(bool _unshiftedParity) { m_unshiftedParity = _unshiftedParity; }

    bool IsShiftedRow(int32_t _row) const { return ((_row & 1) != 0) != m_unshiftedParity; }

    // The cell holding a pixel of the grid's own frame (origin at the left/top
    // edge of cell (0, 0), scroll and rotation already removed). Coordinates
    // truncate toward zero; a point exactly on a slanted edge belongs to the
    // lower cell.
    PositionTemplate<short> CellFromPixel(const Engine::Vec2& _gridPixel) const
    {
        // A storage grid of unit width has no pixel rows.
        KELVANE_ASSERT(m_rowPitch > 0, "Game/HexGrid");
        const int32_t xi = int32_t(_gridPixel.x);
        const int32_t yi = int32_t(_gridPixel.y);
        const int32_t column = xi / m_cellWidth;
        const int32_t dx = xi % m_cellWidth;
        const int32_t row = yi / m_rowPitch;
        const int32_t dy = yi % m_rowPitch;
        const int32_t half = m_cellWidth / 2;
        if (!IsShiftedRow(row)) {
            // The cell's top vertex sits in the middle of the rectangle's top
            // edge; the two upper corners belong to the row above.
            if (dx > half) {
                if (dy < int32_t(kSlope * float(dx - half)))
                    return Cell(column, row - 1);
            } else if (dy < int32_t(kSlope * float(half - dx))) {
                return Cell(column - 1, row - 1);
            }
            return Cell(column, row);
        }
        // The rectangle holds the right half of cell column - 1 and the left
        // half of cell column; the triangle between them belongs to the row above.
        if (dx < half)
            return dy < int32_t(float(dx) * kSlope) ? Cell(column, row - 1) : Cell(column - 1, row);
        return dy < int32_t(2.0f * m_cornerHeight - float(dx) * kSlope) ? Cell(column, row - 1) : Cell(column, row);
    }

    // The neighbour of a cell in one of the six directions.
    PositionTemplate<short> GetNeighbourCell(PositionTemplate<short> _cell, int32_t _direction) const
    {
        // Above and below, the neighbours lie at columns column - 1 + e and column + e.
        const int32_t e = IsShiftedRow(_cell.y) ? 1 : 0;
        const int32_t c = _cell.x;
        const int32_t r = _cell.y;
        switch (_direction) {
        case 1: return Cell(c - 1 + e, r - 1);
        case 2: return Cell(c + e, r - 1);
        case 3: return Cell(c - 1, r);
        case 4: return Cell(c + 1, r);
        case 5: return Cell(c - 1 + e, r + 1);
        case 6: return Cell(c + e, r + 1);
        default: return _cell;
        }
    }

    // Storage.

    Entry* Find(PositionTemplate<short> _cell)
    {
        const auto found = m_entries.find(_cell);
        return found == m_entries.end() ? nullptr : &found->second;
    }
    // The cell's value; a value-initialised T (null) when the cell has no entry.
    T Get(PositionTemplate<short> _cell) const
    {
        const auto found = m_entries.find(_cell);
        return found == m_entries.end() ? T() : found->second.value;
    }
    // The cell's entry, made empty and unvisited when absent.
    Entry& At(PositionTemplate<short> _cell) { return m_entries.try_emplace(_cell, Entry{T(), false}).first->second; }
    void Erase(PositionTemplate<short> _cell) { m_entries.erase(_cell); }
    const Storage& GetEntries() const { return m_entries; }

    // Offers a cell to the crawler once per walk: an entry not yet visited is
    // marked visited and the crawler's answer returned; otherwise 0.
    int32_t Visit(PositionTemplate<short> _cell, IHexGridCrawler<T>* _crawler, void* _data)
    {
        Entry* entry = Find(_cell);
        if (!entry || entry->visited)
            return 0;
        const bool accepted = _crawler->Visit(_cell, entry->value, _data);
        entry->visited = true;
        return accepted ? 1 : 0;
    }

    // The walk: every visited mark is cleared, the start cell is offered, then
    // the neighbours of the last accepted cell, depth first, in the order
    // up-left, up-right, left, right, down-left, down-right. Rows above
    // _firstRow are never entered going upwards; nothing bounds the rows below
    // but the entries themselves.
    void Crawl(PositionTemplate<short> _start, IHexGridCrawler<T>* _crawler, int32_t _firstRow, void* _data)
    {
        for (auto& entry : m_entries)
            entry.second.visited = false;
        _crawler->OnCrawlStarted();
        m_crawlStack.clear();
        if (Visit(_start, _crawler, _data))
            m_crawlStack.push_back(_start);
        while (!m_crawlStack.empty()) {
            const PositionTemplate<short> cell = m_crawlStack.back();
            m_crawlStack.pop_back();
            const int32_t firstDirection = cell.y - 1 >= _firstRow ? 1 : 3;
            for (int32_t direction = firstDirection; direction <= 6; ++direction) {
                const PositionTemplate<short> next = GetNeighbourCell(cell, direction);
                if (Visit(next, _crawler, _data))
                    m_crawlStack.push_back(next);
            }
        }
        _crawler->OnCrawlFinished();
    }

    // Calls the object's operation with (value, cell, arguments...) for every
    // entry with a value, in cell order. The operation may erase the entry it is given.
    template <typename O, typename... P>
    void ForEach(O* _object, void (O::*_operation)(T, PositionTemplate<short>, P...),
                 std::type_identity_t<P>... _args)
    {
        for (auto at = m_entries.begin(); at != m_entries.end();) {
            const auto next = std::next(at);
            if (at->second.value)
                (_object->*_operation)(at->second.value, at->first, _args...);
            at = next;
        }
    }

    // Every entry moves one row up. Entries of row 0 and above the board go only
    // with a bubble on the board (row 0 to row -1); the others are dropped.
    void ShiftRowsUp()
    {
        Storage shifted;
        while (!m_entries.empty()) {
            auto node = m_entries.extract(m_entries.begin());
            const T value = node.mapped().value;
            if (node.key().y <= 0 && !(value && value->IsOnBoard()))
                continue;
            MoveEntry(node, -1);
            shifted.insert(std::move(node));
        }
        m_entries.swap(shifted);
    }

    // Every entry moves one row down.
    void ShiftRowsDown()
    {
        Storage shifted;
        while (!m_entries.empty()) {
            auto node = m_entries.extract(m_entries.begin());
            MoveEntry(node, 1);
            shifted.insert(std::move(node));
        }
        m_entries.swap(shifted);
    }

private:
    // The new row goes into the key and into the bubble, when there is one.
    static void MoveEntry(typename Storage::node_type& _node, int32_t _rows)
    {
        _node.key().y = short(_node.key().y + _rows);
        if (_node.mapped().value)
            _node.mapped().value->m_cell = _node.key();
    }

    static PositionTemplate<short> Cell(int32_t _column, int32_t _row) { return {short(_column), short(_row)}; }

    int32_t m_cellWidth;
    int32_t m_rowPitch;
    float m_rowPitchF;
    float m_cornerHeight;
    bool m_unshiftedParity;
    Storage m_entries;
    // The walk's stack, kept so that a walk allocates only when it goes deeper than any before.
    std::vector<PositionTemplate<short>> m_crawlStack;
};

} // namespace Kelvane::Fizzgrove
