// Row shifts: as the board scrolls, its top row leaves into the forecast page
// or a forecast row comes back, with linked groups, loose bubbles and the
// falling bubbles tied to a cell. Every forecast access is checked against the
// page: a shift never reads or writes past it.
#include "source/game/base/BoardGeometry.h"
#include "source/game/IPuzzleBoardModelCB.h"
#include "source/game/PackEventManager.h"
#include "source/game/PuzzleBoardForecaster.h"
#include "source/game/PuzzleBoardModel.h"
#include "source/game/PuzzleHexGrid.h"
#include "source/game/base/ActorPackBubble.h"

namespace Kelvane::Fizzgrove {

namespace {

// Loose bubbles of the top row fall from about the middle of the design view.
constexpr float kDropPointX = 320.0f;

} // namespace

// A positive count scrolls the rows up and a negative one scrolls them down, so at most one of the
// two loops runs. A count of 0 still updates the scroll. The return value and _scrolling are the
// same.
bool PuzzleBoardModel::ShiftBoardRows(int32_t _count, const BoardGeometry& _geometry, bool& _scrolling)
{
    float remaining = 0.0f;
    float target = 0.0f;
    // Read once before the steps; OnRowsShifted gets this same value for a whole run of steps.
    m_listener->GetScrollRemaining(remaining, target);
    for (int32_t step = 0; step < _count; ++step) {
        bool refill = false;
        // Until offset and shift add up to 2, a step only raises the offset and the grid stays as
        // it is. From offset 0 and shift 0, two steps reach offset 2 and the third is the first to
        // push a row out, making the shift 1.
        if (m_rowOffset + m_forecaster->GetRowShift() >= 2) {
            // Has to precede both the grid shift and the new row shift: it reads grid row 0 and
            // stores it in the forecast row numbered by the old shift.
            PushTopRowToForecast();
            m_grid->ShiftRowsUp();
            ShiftCountdownCells(-1);
            m_forecaster->SetRowShift(int16_t(m_forecaster->GetRowShift() + 1));
            m_packEventManager->ShiftGridBubbleChanges(-1);
            refill = m_introMode;
        } else {
            ++m_rowOffset;
        }
        // Parity is derived from the row shift, so it is set after the shift has changed and
        // before the refill places bubbles.
        m_grid->SetParity(GetGridParity());
        m_listener->OnRowsShifted(m_forecaster->GetRowShift(), m_rowOffset, remaining);
        if (refill)
            FillBottomRow(_geometry);
        m_listener->ShiftPulsesUp(m_forecaster->GetRowShift());
    }
    for (int32_t step = 0; step < -_count; ++step) {
        bool refill = false;
        // The mirror of the limit above: offset 2 with shift 1 adds up to 3 and brings a row back,
        // after which the offset shrinks. Endless levels bring in a row on each step down,
        // whatever the offset.
        if (m_levelKind == kLevelKindEndless || m_rowOffset + m_forecaster->GetRowShift() >= 3) {
            m_grid->ShiftRowsDown();
            ShiftCountdownCells(1);
            // Lowered before FillTopRow, which reads the forecast row numbered by the new shift. A
            // row stored at shift 4, which then became 5, is found again when the shift returns to
            // 4.
            m_forecaster->SetRowShift(int16_t(m_forecaster->GetRowShift() - 1));
            // Below 0 the current page has no row left to give, so the next page is chosen before
            // the refill.
            if (m_levelKind == kLevelKindEndless && m_forecaster->GetRowShift() < 0)
                m_forecaster->SelectPage(m_listener->GetNextForecastPage());
            m_packEventManager->ShiftGridBubbleChanges(1);
            refill = true;
        } else {
            --m_rowOffset;
        }
        m_grid->SetParity(GetGridParity());
        m_listener->OnRowsShifted(m_forecaster->GetRowShift(), m_rowOffset, remaining);
        if (refill)
            FillTopRow(_geometry);
        m_listener->ShiftPulsesDown(m_rowOffset);
        // Loose bubbles that came back with the row are let go now, ahead of the check for
        // floating bubbles.
        ReleaseTopRowFreeBubbles();
        DropFloatingBubbles(Engine::Vec2(kDropPointX, 0.0f));
    }
    _scrolling = UpdateScroll(true);
    return _scrolling;
}

// Countdown cells are board coordinates, so they must move with the grid's rows or they would name
// other bubbles.
void PuzzleBoardModel::ShiftCountdownCells(int16_t _delta)
{
    for (Cell& cell : m_countdownCells)
        cell.y = int16_t(cell.y + _delta);
}

void PuzzleBoardModel::PushTopRowToForecast()
{
    for (int16_t column = 0; column < m_gridSize.width; ++column)
        StoreBubbleInForecast(Cell(column, 0), Cell(column, m_forecaster->GetRowShift()));
}

// Moves what belongs to one cell into the forecast: its bubble, the bubbles falling in connection
// with it and its loose ones. A linked child takes its parent's data along by recursion. For a
// forecast cell outside the page nothing is stored or removed.
void PuzzleBoardModel::StoreBubbleInForecast(Cell _cell, Cell _forecastCell)
{
    if (!IsInsideForecast(_forecastCell))
        return;
    Engine::Array<IActor*> falling;
    m_listener->FindFallingBubbles(_cell, falling);
    ActorPackBubble* bubble = m_grid->Get(_cell);
    bool release = false;
    bool hasParent = false;
    Cell parentCell;
    Cell parentForecastCell;
    if (bubble == nullptr) {
        // Clears what the forecast held, so that a bubble gone from the board does not come back
        // with the row.
        m_forecaster->ClearCurrentCell(_forecastCell);
    } else {
        m_forecaster->WriteCurrentCell(_forecastCell, bubble->GetType(), 0, int32_t(bubble->m_linkType),
                                       bubble->m_linkOffsets, bubble->m_level, bubble->m_maxLevel);
        if (bubble->m_linkType == PuzzleBoardBubble::kLinkChild && bubble->m_linkOffsets.GetCount() > 0) {
            // The parent lies at the same offset in the board and in the forecast, so one offset
            // yields both cells.
            const Cell offset = bubble->m_linkOffsets[0];
            hasParent = true;
            parentCell = Cell(int16_t(_cell.x + offset.x), int16_t(_cell.y + offset.y));
            parentForecastCell = Cell(int16_t(_forecastCell.x + offset.x), int16_t(_forecastCell.y + offset.y));
            release = true;
        } else if (bubble->m_linkType == PuzzleBoardBubble::kLinkParent) {
            // A parent is released only in the top row or above, and only when none of its linked
            // cells is still on the board. In row 1 its data is stored but the bubble stays, to be
            // stored again when its own row leaves.
            release = _cell.y < 1;
            for (const Cell offset : bubble->m_linkOffsets) {
                if (IsOnBoardAt(Cell(int16_t(_cell.x + offset.x), int16_t(_cell.y + offset.y))))
                    release = false;
            }
        } else {
            release = true;
        }
    }
    ForecastCell& forecast = m_forecaster->GetCell(_forecastCell);
    const Engine::Vec2 centre = m_listener->GetCellPosition(_cell, false);
    for (IActor* actor : falling) {
        auto* fallingBubble = dynamic_cast<BubbleBase*>(actor);
        if (fallingBubble == nullptr)
            continue;
        // A falling bubble becomes a loose one at its present distance from the cell's centre,
        // with angle 0.
        const Engine::Vec2 offset = fallingBubble->GetPosition() - centre;
        // Copied before Dispose, since the actor is not to be read after it. Actors that are not
        // bubbles are passed over and keep falling.
        const BubbleType type = fallingBubble->GetType();
        actor->Dispose();
        forecast.freeBubbles.Add(new FreeBubbleInfo{0.0f, offset, type});
    }
    if (bubble == nullptr)
        return;
    for (FreeBubbleInfo* loose : bubble->m_freeBubbles)
        forecast.freeBubbles.Add(new FreeBubbleInfo{loose->angle, loose->offset, loose->type});
    // The forecast now has its own copies. Without clearing, a parent that stays on the board
    // would hand over the same loose bubbles again at its next storing.
    bubble->ClearFreeBubbles();
    if (release)
        RemoveBubble(bubble);
    // Comes last so that the parent's release test runs after this child has been removed.
    if (hasParent)
        StoreBubbleInForecast(parentCell, parentForecastCell);
}

void PuzzleBoardModel::FillBottomRow(const BoardGeometry& _geometry)
{
    const int16_t bottom = int16_t(m_gridSize.height - 1);
    // The level row that lies under the bottom of the board: with height 12 and shift 3 it is row
    // 14. The shift must already be the new one.
    const int32_t levelRow = m_gridSize.height + m_forecaster->GetRowShift() - 1;
    if (levelRow < 0 || levelRow >= kForecastRows)
        return;
    for (int16_t column = 0; column < m_gridSize.width; ++column) {
        const Cell cell(column, bottom);
        const Cell source(column, int16_t(levelRow));
        if (!IsInsideForecast(source))
            continue;
        const ForecastCell& forecast = m_forecaster->GetCell(source);
        // A cell with loose bubbles but no bubble of its own still needs an object to hold them.
        if (forecast.IsEmpty() && forecast.freeBubbles.GetCount() == 0)
            continue;
        const Engine::Vec2 position(0.0f, 0.0f);
        ActorPackBubble* bubble = m_grid->Get(cell);
        if (bubble == nullptr)
            bubble = CreateBubbleAt(cell, position, forecast.type);
        bubble->m_cell = cell;
        bubble->SetType(forecast.type);
        // A mere holder stays off the board, so IsPlaced and the counts built on it ignore it, and
        // it gets no physics.
        bubble->SetOnBoard(!forecast.IsEmpty());
        if (!forecast.IsEmpty())
            bubble->SetPhysicsOn(true);
        bubble->SetPosition(_geometry.GridToWorldUnrotated(cell), true);
        m_listener->ShowBubble(bubble);
        bubble->m_fallingActors.Clear();
        for (const FreeBubbleInfo* loose : forecast.freeBubbles)
            m_listener->AddFreeBubble(bubble, *loose);
        bubble->m_linkType = uint32_t(forecast.linkType);
        for (const Cell offset : forecast.linkOffsets)
            bubble->AddLinkOffset(offset);
        AddToKindList(bubble);
    }
}

void PuzzleBoardModel::FillTopRow(const BoardGeometry& _geometry)
{
    const int16_t shift = m_forecaster->GetRowShift();
    for (int16_t column = 0; column < m_gridSize.width; ++column) {
        const Cell cell(column, 0);
        // A negative shift has no forecast row behind it; whatever sits in the top row is taken
        // off the board instead.
        if (shift >= 0) {
            ReadBubbleFromForecast(_geometry, cell, Cell(column, shift));
        } else if (ActorPackBubble* bubble = m_grid->Get(cell)) {
            bubble->SetOnBoard(false);
        }
    }
}

// Brings one forecast cell back to the board, with its links and loose bubbles. A child whose
// parent is not on the board reads the parent too, even into a row above the board.
void PuzzleBoardModel::ReadBubbleFromForecast(const BoardGeometry& _geometry, Cell _cell, Cell _forecastCell)
{
    // A linked parent may lie in the rows above the board, never outside the columns or below.
    const bool inGrid = _cell.x >= 0 && _cell.x < m_gridSize.width && _cell.y < m_gridSize.height &&
                        _cell.y > -kForecastRows;
    if (!IsInsideForecast(_forecastCell) || !inGrid)
        return;
    const ForecastCell& forecast = m_forecaster->GetCell(_forecastCell);
    if (forecast.IsEmpty() && forecast.freeBubbles.GetCount() == 0)
        return;
    ActorPackBubble* bubble = m_grid->Get(_cell);
    // An object already in the cell is reused, such as a linked parent that was read earlier for
    // its child.
    if (bubble == nullptr)
        bubble = CreateBubbleAt(_cell, Engine::Vec2(0.0f, 0.0f), forecast.type);
    bubble->SetType(forecast.type);
    bubble->m_level = forecast.level;
    bubble->m_maxLevel = forecast.maxLevel;
    bubble->SetOnBoard(!forecast.IsEmpty());
    if (!forecast.IsEmpty()) {
        bubble->SetPhysicsOn(true);
        bubble->SetPosition(_geometry.GridToWorldUnrotated(_cell), true);
    }
    for (const FreeBubbleInfo* loose : forecast.freeBubbles)
        bubble->AddFreeBubble(loose->type, loose->offset, loose->angle);
    bubble->m_linkType = uint32_t(forecast.linkType);
    // The same bubble may be read a second time, and its offsets would otherwise pile up.
    bubble->m_linkOffsets.Clear();
    for (const Cell offset : forecast.linkOffsets)
        bubble->AddLinkOffset(offset);
    m_listener->ShowBubble(bubble);
    AddToKindList(bubble);
    if (bubble->m_linkType == PuzzleBoardBubble::kLinkChild && bubble->m_linkOffsets.GetCount() > 0) {
        // For a child in (4, 0) with offset (0, -1) at shift 5, the parent goes to board cell (4,
        // -1) and is read from forecast cell (4, 4).
        const Cell offset = bubble->m_linkOffsets[0];
        const Cell parent(int16_t(_cell.x + offset.x), int16_t(_cell.y + offset.y));
        if (!IsOnBoardAt(parent))
            ReadBubbleFromForecast(_geometry, parent,
                                   Cell(int16_t(_forecastCell.x + offset.x), int16_t(_forecastCell.y + offset.y)));
    } else if (bubble->m_linkType == PuzzleBoardBubble::kLinkParent && _cell.y < 0) {
        // A parent still above the board keeps its forecast cell, so it can be read again when its
        // own row arrives.
        return;
    }
    // Outside endless levels a row is used up by reading it; endless levels leave the page as it
    // is.
    if (m_levelKind != kLevelKindEndless)
        m_forecaster->ClearCurrentCell(_forecastCell);
}

void PuzzleBoardModel::ReleaseTopRowFreeBubbles()
{
    for (int16_t column = 0; column < m_gridSize.width; ++column) {
        const Cell cell(column, 0);
        ActorPackBubble* bubble = m_grid->Get(cell);
        if (bubble == nullptr)
            continue;
        // Noted before the drop, because the removal test below needs the state from before it.
        const bool hadLoose = bubble->m_freeBubbles.GetCount() > 0;
        DropLooseBubbles(cell, *bubble);
        const BubbleType& type = bubble->GetType();
        const bool blank = type.kind == 0 && type.colour == 0 && type.flags == 0 && type.marker == 0;
        if (hadLoose || blank)
            RemoveBubble(bubble);
    }
}

} // namespace Kelvane::Fizzgrove
