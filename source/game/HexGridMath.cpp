/*
 * Walks a straight segment across the hex board by arithmetic, step by step, instead of sampling
 * points along it. TraceCells turns the movement into the board's own axes, chooses rows or
 * columns, and measures how far the segment misses the start cell's centre; TraceRows or
 * TraceColumns carries that miss from cell to cell. Both keep it signed along the direction of
 * travel, so mirrored segments share the same branches.
 */
#include "source/game/HexGridMath.h"

#include "source/game/base/BoardGeometry.h"

#include <cmath>
#include <cstdlib>

namespace Kelvane::Fizzgrove {

using Engine::Array;
using Engine::Vec2;

namespace {

// Direction components below this count as zero when choosing the step codes.
constexpr float kEpsilon = 1.0f / 5120.0f;

} // namespace

Array<HexTraceStep> HexGridMath::TraceCells(const Vec2& _start, const Vec2& _delta) const
{
    const Vec2 d = m_geometry->UnrotateVector(_delta);
    const PositionTemplate<short> cell0 = m_geometry->WorldToGrid(_start);
    const PositionTemplate<short> cell1 = m_geometry->WorldToGrid(_start + _delta);
    // A row step shifts only half a cell sideways, so a walk by rows gains at most one column per
    // two rows: 5 rows over 2 columns goes to TraceRows, 4 over 2 to TraceColumns.
    const bool vertical = std::abs(cell0.y - cell1.y) > 2 * std::abs(cell0.x - cell1.x);
    // How far the segment passes beside the start cell's centre, across the walk.
    const Vec2 u = m_geometry->UnrotateVector(m_geometry->GridToWorld(cell0, true) - _start);
    if (vertical)
        return TraceRows(cell0, _start, d, u.y * d.x / d.y - u.x);
    return TraceColumns(cell0, _start, d, u.y - u.x * d.y / d.x);
}

Array<HexTraceStep> HexGridMath::TraceRows(PositionTemplate<short> _cell, const Vec2& _start, const Vec2& _delta,
                                           float _offset) const
{
    const HexGrid<unsigned int>& grid = m_geometry->GetGrid();
    const Vec2 centre = m_geometry->GridToWorld(_cell, true);
    const bool down = _delta.y >= kEpsilon;
    const float sx = _delta.x < 0.0f ? -1.0f : 1.0f;
    const float a = std::abs(_delta.x / _delta.y) * grid.GetRowPitchF();
    const float u = m_geometry->GetCellRadius();
    const float toCover = std::abs(_delta.y) - (centre.y - _start.y) * (_delta.y > 0.0f ? 1.0f : -1.0f);
    float walked = (centre.y - _start.y) * (_delta.y < 0.0f ? 1.0f : -1.0f);
    const int32_t left = down ? 5 : 1;
    const int32_t right = down ? 6 : 2;
    const int32_t towards = _delta.x >= 0.0f ? right : left;
    const int32_t away = _delta.x >= 0.0f ? left : right;

    Array<HexTraceStep> steps;
    float b = _offset * sx;
    PositionTemplate<short> current = _cell;
    do {
        const Vec2 crossing = m_geometry->GridToWorld(current, true) + m_geometry->RotateVector(Vec2(sx * b, 0.0f));
        int32_t code;
        // The next row's centres lie u to either side, so the sign of a + b picks the nearer one.
        // With u = 16, a = 10 and b = 0, b becomes 10 - 16 = -6, then 4 - 16 = -12, then -2 + 16 =
        // 14 by an away step.
        if (a + b > 0.0f) {
            code = towards;
            b = a + b - u;
        } else {
            code = away;
            b = a + b + u;
        }
        steps.Add({code, current, crossing});
        current = grid.GetNeighbourCell(current, code);
        walked += grid.GetRowPitchF();
    } while (walked < toCover);
    return steps;
}

Array<HexTraceStep> HexGridMath::TraceColumns(PositionTemplate<short> _cell, const Vec2& _start, const Vec2& _delta,
                                              float _offset) const
{
    const HexGrid<unsigned int>& grid = m_geometry->GetGrid();
    const Vec2 centre = m_geometry->GridToWorld(_cell, true);
    const bool down = _delta.y >= kEpsilon;
    const bool rightward = _delta.x >= kEpsilon;
    // The offset arrives as centre minus segment, the reverse of TraceRows, hence the opposite
    // sign.
    const float sy = _delta.y > 0.0f ? -1.0f : 1.0f;
    const float radius = m_geometry->GetCellRadius();
    const float b = std::abs(_delta.y / _delta.x) * radius;
    const float toCover = std::abs(_delta.x) - (centre.x - _start.x) * (_delta.x > 0.0f ? 1.0f : -1.0f);
    const int32_t diagonal = rightward ? (down ? 6 : 2) : (down ? 5 : 1);
    const int32_t straight = rightward ? 4 : 3;

    Array<HexTraceStep> steps;
    float w = _offset * sy;
    float sum = 0.0f;
    PositionTemplate<short> current = _cell;
    do {
        const Vec2 crossing = m_geometry->GridToWorld(current, true) + m_geometry->RotateVector(Vec2(0.0f, -(sy * w)));
        int32_t code;
        float step;
        // Half a cell sideways the segment is b + w off centre; beyond the corner height it leaves
        // through a slanted side. With corner height 9, pitch 28, b = 6 and w = 0, 6 goes straight
        // and w becomes 12, then 18 goes diagonal and w becomes -10.
        if (grid.GetCornerHeight() < b + w) {
            step = radius;
            w = b + w - grid.GetRowPitchF();
            code = diagonal;
        } else {
            step = 2.0f * radius;
            w = w + 2.0f * b;
            code = straight;
        }
        steps.Add({code, current, crossing});
        current = grid.GetNeighbourCell(current, code);
        sum += step;
    } while (sum < toCover);
    return steps;
}

} // namespace Kelvane::Fizzgrove
