#pragma once
#include "engine/Core/Vector.h"
#include "source/game/base/HexGrid.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

// The level's one converter between board cells and screen pixels (640 x 1040
// design view, y down). It adds to the grid metrics the board's origin, its
// vertical scroll and row shift, the offset between model rows and grid rows,
// and the rotation of spinning boards around a centre. The board manager keeps
// these values current; every conversion reads them as they stand. Conversions
// allocate nothing.
class BoardGeometry {
public:
    // _origin is the pixel position of the left/top edge of cell (0, 0)'s
    // rectangle; offsets, angle and rotation centre start at zero.
    BoardGeometry(int32_t _cellWidth, bool _parity, const Engine::Vec2& _origin);

    const HexGrid<unsigned int>& GetGrid() const { return m_grid; }
    float GetCellRadius() const { return m_cellRadius; }
    const Engine::Vec2& GetOrigin() const { return m_origin; }

    void SetParity(bool _parity) { m_grid.SetParity(_parity); }
    bool GetParity() const { return m_grid.GetParity(); }
    void SetAngle(float _radians) { m_angle = _radians; }
    float GetAngle() const { return m_angle; }
    void SetScrollOffsetY(int32_t _pixels) { m_scrollOffsetY = _pixels; }
    int32_t GetScrollOffsetY() const { return m_scrollOffsetY; }
    void SetRowShiftY(int32_t _pixels) { m_rowShiftY = _pixels; }
    int32_t GetRowShiftY() const { return m_rowShiftY; }
    void SetModelRowOffset(int32_t _rows) { m_modelRowOffset = _rows; }
    int32_t GetModelRowOffset() const { return m_modelRowOffset; }
    // The board turns around the unrotated centre of this cell.
    void SetRotationCentreCell(PositionTemplate<short> _cell);
    const Engine::Vec2& GetRotationCentre() const { return m_rotationCentre; }

    // The pixel centre of a cell: rowPitch / 2 below the top of its row band,
    // turned by the board angle when _rotated.
    Engine::Vec2 GridToWorld(PositionTemplate<short> _cell, bool _rotated) const;
    Engine::Vec2 GridToWorldUnrotated(PositionTemplate<short> _cell) const { return GridToWorld(_cell, false); }
    // The cell under a pixel, the board's rotation undone first.
    PositionTemplate<short> WorldToGrid(const Engine::Vec2& _pixel) const;
    PositionTemplate<short> ModelCellToGridCell(PositionTemplate<short> _cell) const;
    Engine::Vec2 ModelCellToWorld(PositionTemplate<short> _cell) const;
    // Turn a direction by minus or plus the board angle (no centre).
    Engine::Vec2 UnrotateVector(const Engine::Vec2& _vector) const;
    Engine::Vec2 RotateVector(const Engine::Vec2& _vector) const;

private:
    HexGrid<unsigned int> m_grid;
    float m_cellRadius;
    float m_angle = 0.0f;
    int32_t m_scrollOffsetY = 0;
    int32_t m_rowShiftY = 0;
    int32_t m_modelRowOffset = 0;
    Engine::Vec2 m_rotationCentre{0.0f, 0.0f};
    Engine::Vec2 m_origin;
};

} // namespace Kelvane::Fizzgrove
