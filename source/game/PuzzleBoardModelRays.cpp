// Rays through the board: the cells a straight line crosses, for the row
// blast and the shot preview.
#include "source/game/IPuzzleBoardModelCB.h"
#include "source/game/PuzzleBoardModel.h"
#include "source/game/actors/PlayAreaWalls.h"

namespace Kelvane::Fizzgrove {

namespace {

constexpr float kRayStep = 8.0f;
// Rays end at the centre of this row.
constexpr int16_t kRayLastRow = 16;
// Without walls (a bare board): the design view's width, the ceiling at its top.
constexpr float kDesignWidth = 640.0f;

} // namespace

float PuzzleBoardModel::GetWallsWidth() const
{
    return m_ceilingHolder != nullptr ? m_ceilingHolder->GetWidth() : kDesignWidth;
}

PuzzleBoardModel::Cells PuzzleBoardModel::CastRay(const Engine::Vec2& _start, const Engine::Vec2& _direction)
{
    const float width = GetWallsWidth();
    const float ceilingY = m_ceilingHolder != nullptr ? m_ceilingHolder->GetCurrentCeilingY() : 0.0f;
    const float lastY = m_listener->GetCellPosition(Cell(0, kRayLastRow), false).y;
    Cells cells;
    Engine::Vec2 p = _start;
    while (p.x > 1.0f && p.x < width - 1.0f && p.y >= ceilingY && p.y <= lastY) {
        const Cell cell = m_listener->WorldToCell(p);
        if (!cells.Contains(cell))
            cells.Add(cell);
        p.x += _direction.x * kRayStep;
        p.y += _direction.y * kRayStep;
    }
    return cells;
}

} // namespace Kelvane::Fizzgrove
