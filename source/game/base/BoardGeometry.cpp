/*
 * Converts cells to pixels and back by applying the same steps in opposite order: cell metrics,
 * then origin and vertical offsets, then the turn around the centre. A change to one direction
 * needs its mirror in the other, or picking a cell would disagree with where it is drawn.
 */
#include "source/game/base/BoardGeometry.h"

#include "engine/Core/Math.h"

namespace Kelvane::Fizzgrove {

using Engine::Vec2;

namespace {

// With y pointing down, a positive angle turns clockwise on screen: a quarter turn takes (1, 0) to
// (0, 1).
Vec2 Turn(const Vec2& _v, float _angle)
{
    const float c = Engine::Math::Cos(_angle);
    const float s = Engine::Math::Sin(_angle);
    return Vec2(c * _v.x - s * _v.y, s * _v.x + c * _v.y);
}

} // namespace

BoardGeometry::BoardGeometry(int32_t _cellWidth, bool _parity, const Vec2& _origin)
    : m_grid(_cellWidth, _parity)
    , m_cellRadius(float(uint32_t(_cellWidth)) * 0.5f)
    , m_origin(_origin)
{
}

void BoardGeometry::SetRotationCentreCell(PositionTemplate<short> _cell)
{
    // The centre is stored as a pixel, taken with the scroll, row shift and parity of this moment;
    // changing those later does not move it.
    m_rotationCentre = GridToWorldUnrotated(_cell);
}

Vec2 BoardGeometry::GridToWorld(PositionTemplate<short> _cell, bool _rotated) const
{
    const int32_t w = m_grid.GetCellWidth();
    const int32_t pitch = m_grid.GetRowPitch();
    float x = float(_cell.x * w + w / 2);
    if (m_grid.IsShiftedRow(_cell.y))
        x += float(w / 2);
    const int32_t y = _cell.y * pitch + pitch / 2;
    const Vec2 pixel(m_origin.x + x, m_origin.y + float(y) + float(m_scrollOffsetY + m_rowShiftY));
    // An unturned board converts exactly, with or without a rotation centre.
    if (!_rotated || m_angle == 0.0f)
        return pixel;
    return m_rotationCentre + Turn(pixel - m_rotationCentre, m_angle);
}

PositionTemplate<short> BoardGeometry::WorldToGrid(const Vec2& _pixel) const
{
    Vec2 p = _pixel;
    // The centre is a screen pixel that includes origin and offsets, so the turn is undone before
    // they are subtracted.
    if (m_angle != 0.0f)
        p = m_rotationCentre + Turn(_pixel - m_rotationCentre, -m_angle);
    p.x = p.x - m_origin.x;
    p.y = p.y - m_origin.y - float(m_scrollOffsetY + m_rowShiftY);
    return m_grid.CellFromPixel(p);
}

PositionTemplate<short> BoardGeometry::ModelCellToGridCell(PositionTemplate<short> _cell) const
{
    return {_cell.x, short(_cell.y - m_modelRowOffset)};
}

Vec2 BoardGeometry::ModelCellToWorld(PositionTemplate<short> _cell) const
{
    return GridToWorld(ModelCellToGridCell(_cell), true);
}

Vec2 BoardGeometry::UnrotateVector(const Vec2& _vector) const
{
    return Turn(_vector, -m_angle);
}

Vec2 BoardGeometry::RotateVector(const Vec2& _vector) const
{
    return Turn(_vector, m_angle);
}

} // namespace Kelvane::Fizzgrove
