#pragma once
#include "engine/Core/Assert.h"
#include "engine/Core/Vector.h"
#include "source/game/PositionTemplate.h"

#include <cstdint>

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
template <typename T>
class HexGrid {
public:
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

private:
    static PositionTemplate<short> Cell(int32_t _column, int32_t _row) { return {short(_column), short(_row)}; }

    int32_t m_cellWidth;
    int32_t m_rowPitch;
    float m_rowPitchF;
    float m_cornerHeight;
    bool m_unshiftedParity;
};

} // namespace Kelvane::Fizzgrove
