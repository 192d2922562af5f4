// What the board holds, the countdown gathering, the loose bubbles after a
// scroll and the level loader's forecast writers.
#include "engine/Core/Math.h"
#include "engine/Core/Random.h"
#include "source/game/BubbleLinkHelper.h"
#include "source/game/IPuzzleBoardModelCB.h"
#include "source/game/PackEventManager.h"
#include "source/game/PuzzleBoardForecaster.h"
#include "source/game/PuzzleBoardModel.h"
#include "source/game/PuzzleHexGrid.h"
#include "source/game/base/ActorPackBubble.h"
#include "source/game/base/PhysicsWorld.h"

#include <algorithm>

namespace Kelvane::Fizzgrove {

namespace {

using BubbleType = BubbleBase::BubbleType;

// The loader's holder of loose bubbles.
constexpr uint64_t kLooseFlag = 8192;
// Compared with the whole flags value, not as a mask: a type that has this bit together with
// others still counts as pickable.
constexpr uint64_t kNoPickFlag = 1024;
// Loose bubbles of other kinds scatter up to 14 px from the centre and turn up to 50 degrees.
constexpr int32_t kScatterSteps = 2801;
// Taken from a draw of 0 to 2800 it leaves -1400 to 1400, which the scale below turns into -14 to
// 14 px.
constexpr int32_t kScatterCentre = 1400;
constexpr float kScatterScale = 100.0f;
// A draw of 0 to 100 is divided by the same scale of 100, giving 0 to 1 times the largest turn.
constexpr int32_t kTurnSteps = 101;
constexpr float kTurnDegrees = 50.0f;
// Rows scanned from the lowest row that has a candidate.
constexpr int32_t kLowRows = 3;

} // namespace

// Cells.

bool PuzzleBoardModel::IsPlaced(const ActorPackBubble* _bubble)
{
    // Takes null, so callers can hand over the result of a grid lookup without testing it first.
    return _bubble != nullptr && _bubble->IsOnBoard();
}

// Once more than one row has scrolled into the forecast the answer is fixed at 2. Before that it
// follows the row offset, held at 0 from below: offset -3 gives row 0, offset 1 gives row 1.
int16_t PuzzleBoardModel::GetFirstLiveRow() const
{
    if (m_forecaster->GetRowShift() > 1)
        return 2;
    return m_rowOffset < 0 ? 0 : m_rowOffset;
}

bool PuzzleBoardModel::IsInsideBoard(Cell _cell) const
{
    return _cell.x >= 0 && _cell.x < m_gridSize.width && _cell.y >= 0 && _cell.y < m_gridSize.height;
}

ActorPackBubble* PuzzleBoardModel::GetNeighbourBubble(Cell _cell, int32_t _direction) const
{
    return m_grid->Get(m_grid->GetNeighbourCell(_cell, _direction));
}

ActorPackBubble* PuzzleBoardModel::GetPackBubbleAt(Cell _cell) const
{
    return m_grid->Get(_cell);
}

// Returns 0 for a cell without a bubble.
int32_t PuzzleBoardModel::GetKindAt(Cell _cell) const
{
    const ActorPackBubble* bubble = m_grid->Get(_cell);
    return bubble != nullptr ? bubble->GetType().kind : 0;
}

bool PuzzleBoardModel::IsOnBoardAt(Cell _cell) const
{
    return IsPlaced(m_grid->Get(_cell));
}

// Goes by the type and not by the on-board state that IsOnBoardAt asks for. A holder of loose
// bubbles, whose own type is empty, counts as no bubble here.
bool PuzzleBoardModel::HasBubbleAt(Cell _cell) const
{
    const ActorPackBubble* bubble = m_grid->Get(_cell);
    return bubble != nullptr && !(bubble->GetType() == BubbleBase::kEmptyType);
}

bool PuzzleBoardModel::ForecastHasBubbleAbove(int32_t _column) const
{
    // Columns off either side are pulled to the nearest of 1 to width - 1. std::clamp needs its
    // bounds in order, so the board must be at least two columns wide.
    const int16_t column = int16_t(std::clamp<int32_t>(_column, 1, m_gridSize.width - 1));
    // The forecast row just above the board's top row. At shift 0 this is row -1, hence the bounds
    // check ahead of GetCell.
    const Cell cell{column, int16_t(m_forecaster->GetRowShift() - 1)};
    return IsInsideForecast(cell) && !m_forecaster->GetCell(cell).IsEmpty();
}

bool PuzzleBoardModel::GetGridParity() const
{
    // An odd shift flips the parity and an even one leaves it. The result depends on the current
    // shift, so ShiftBoardRows asks for it only after changing the shift.
    return m_unshiftedParity != ((m_forecaster->GetRowShift() & 1) != 0);
}

void PuzzleBoardModel::RefreshBubbleAt(Cell _cell)
{
    if (ActorPackBubble* bubble = m_grid->Get(_cell))
        bubble->UpdateStrengthArt();
}

void PuzzleBoardModel::AddPendingRemoval(Cell _cell)
{
    // Keeps the list free of duplicates, so a cell reported twice is still pending once.
    if (!m_pendingRemovals.Contains(_cell))
        m_pendingRemovals.Add(_cell);
}

// The board as a whole.

int32_t PuzzleBoardModel::CountEmptyTopRowCells() const
{
    // The first and last columns are left out below, so a narrower board has no column to count.
    if (m_gridSize.width < 3)
        return 0;
    const int16_t shift = m_forecaster->GetRowShift();
    int32_t empty = 0;
    for (int16_t column = 1; column <= m_gridSize.width - 2; ++column) {
        const Cell cell{column, 0};
        if (shift != 0) {
            // The level's own top row, however far the board has scrolled from it.
            const Cell levelRow{column, 0};
            if (!IsInsideForecast(levelRow) || m_forecaster->GetCell(levelRow).IsEmpty())
                ++empty;
        } else {
            // On an unscrolled board row 0 of the grid is the level's top row. A holder with the
            // empty type counts as empty, like a cell with no object.
            const ActorPackBubble* bubble = m_grid->Get(cell);
            if (bubble == nullptr || bubble->GetType() == BubbleBase::kEmptyType)
                ++empty;
        }
    }
    return empty;
}

bool PuzzleBoardModel::IsBoardNonEmpty() const
{
    // With a shift in either direction the answer is true without a look at the grid, even when no
    // bubble is on the board.
    if (m_forecaster->GetRowShift() != 0)
        return true;
    const auto& entries = m_grid->GetEntries();
    return std::any_of(entries.begin(), entries.end(),
                       [](const auto& _entry) { return IsPlaced(_entry.second.value); });
}

// Scans from the bottom row upwards and draws one cell at random from the candidates found. On
// false _cell is left as it was.
bool PuzzleBoardModel::PickRandomLowCell(const Cells& _excluded, Cell& _cell) const
{
    std::vector<Cell> candidates;
    int32_t rowsLeft = -1;
    for (int16_t row = int16_t(m_gridSize.height - 1); row >= 0; --row) {
        bool eligibleRow = false;
        for (int16_t column = 0; column < m_gridSize.width; ++column) {
            const Cell cell{column, row};
            const ActorPackBubble* bubble = m_grid->Get(cell);
            if (!IsPlaced(bubble) || bubble->GetType().kind != 1 || bubble->GetType().flags == kNoPickFlag
                || bubble->m_popped)
                continue;
            // Set before the exclusion test: a row whose pickable bubbles are all excluded still
            // starts the row count.
            eligibleRow = true;
            if (!_excluded.Contains(cell))
                candidates.push_back(cell);
        }
        // Negative means that no eligible row has been met. The first one counts itself, since the
        // decrement follows at once: with row 9 eligible the count goes to 2, row 8 makes it 1,
        // row 7 makes it 0 and the scan covers rows 9, 8 and 7.
        if (rowsLeft < 0 && eligibleRow)
            rowsLeft = kLowRows;
        if (rowsLeft > 0)
            --rowsLeft;
        // Three rows from the first eligible one, then on upwards until a candidate turns up.
        if (rowsLeft == 0 && !candidates.empty())
            break;
    }
    if (candidates.empty())
        return false;
    // The upper bound is exclusive, so the size itself is never drawn as an index.
    _cell = candidates[size_t(Engine::RandomRange(0, int32_t(candidates.size())))];
    return true;
}

int32_t PuzzleBoardModel::CountPlacedBubbles() const
{
    const auto& entries = m_grid->GetEntries();
    return int32_t(std::count_if(entries.begin(), entries.end(),
                                 [](const auto& _entry) { return IsPlaced(_entry.second.value); }));
}

int32_t PuzzleBoardModel::CountSpecialBubbles() const
{
    const auto& entries = m_grid->GetEntries();
    return int32_t(std::count_if(entries.begin(), entries.end(), [](const auto& _entry) {
        // IsPlaced comes first because it also rules out null before the type is read.
        return IsPlaced(_entry.second.value) && BubbleBase::IsCountedSpecialKind(_entry.second.value->GetType());
    }));
}

// Gives a row index, and 0 both for an empty board and for one with bubbles in row 0 alone. Rows
// above the board never win, as the search starts from 0.
int16_t PuzzleBoardModel::GetLowestRow() const
{
    int16_t lowest = 0;
    for (const auto& [cell, entry] : m_grid->GetEntries()) {
        if (IsPlaced(entry.value))
            lowest = std::max(lowest, cell.y);
    }
    return lowest;
}

// Gives a number of rows, not an index: with the lowest bubble in row 7 this is 8 while
// GetLowestRow says 7. Here 0 does mean that rows 0 and below hold nothing.
int32_t PuzzleBoardModel::LowestOccupiedRow() const
{
    int32_t rows = 0;
    for (const auto& [cell, entry] : m_grid->GetEntries()) {
        if (IsPlaced(entry.value) && cell.y >= 0)
            rows = std::max(rows, cell.y + 1);
    }
    return rows;
}

int32_t PuzzleBoardModel::CountOnBoardFromRow(int32_t _row) const
{
    const auto& entries = m_grid->GetEntries();
    return int32_t(std::count_if(entries.begin(), entries.end(), [_row](const auto& _entry) {
        return IsPlaced(_entry.second.value) && _entry.first.y >= _row;
    }));
}

uint32_t PuzzleBoardModel::CountPendingPackEvents() const
{
    return m_packEventManager->GetQueuedCount();
}

// Linked groups.

ActorPackBubble* PuzzleBoardModel::ResolveLinkParent(ActorPackBubble* _bubble) const
{
    // A child's first link offset leads to its parent. Other bubbles, and a child without offsets,
    // stand for themselves. The result is null for a null bubble or when the parent's cell is
    // empty.
    if (_bubble == nullptr || _bubble->m_linkType != PuzzleBoardBubble::kLinkChild
        || _bubble->m_linkOffsets.GetCount() == 0)
        return _bubble;
    return m_grid->Get(_bubble->m_cell + _bubble->m_linkOffsets[0]);
}

// Follows the link offsets depth first. _out doubles as the set of visited cells, so start it
// empty to get the whole group.
void PuzzleBoardModel::CollectLinkedGroup(Cell _cell, Cells& _out) const
{
    const ActorPackBubble* bubble = m_grid->Get(_cell);
    if (bubble == nullptr)
        return;
    // Added before the links are followed; parent and child point at each other and the recursion
    // would otherwise never end.
    _out.Add(_cell);
    for (const Cell offset : bubble->m_linkOffsets) {
        const Cell next = _cell + offset;
        if (!_out.Contains(next))
            CollectLinkedGroup(next, _out);
    }
}

bool PuzzleBoardModel::IsGroupInPlay(ActorPackBubble* _bubble) const
{
    const ActorPackBubble* parent = ResolveLinkParent(_bubble);
    if (parent == nullptr)
        return false;
    const int16_t firstRow = GetFirstLiveRow();
    if (parent->m_cell.y >= firstRow)
        return true;
    // One member low enough brings the whole group into play: with first live row 2, a parent in
    // row 0 that has a link offset of y 2 qualifies.
    return std::any_of(parent->m_linkOffsets.begin(), parent->m_linkOffsets.end(),
                       [&](Cell _offset) { return parent->m_cell.y + _offset.y >= firstRow; });
}

// Countdowns and scrolls.

void PuzzleBoardModel::GatherBubblesAt(Cell _cell)
{
    // Works in two passes: the listener hears of the bubbles during the walk, and removal waits
    // until the walk over the grid's entries has ended.
    const int16_t firstRow = GetFirstLiveRow();
    std::vector<ActorPackBubble*> gathered;
    for (const auto& [cell, entry] : m_grid->GetEntries()) {
        ActorPackBubble* bubble = entry.value;
        if (bubble == nullptr || bubble->GetType() == BubbleBase::kEmptyType || cell.y < firstRow)
            continue;
        if (cell == _cell) {
            // The bubble in the target cell is primed and stays; the others travel to it.
            bubble->m_primed = true;
            m_listener->OnBubbleAttached(cell, bubble);
            continue;
        }
        m_listener->OnBubbleTransferred(cell, _cell, CellDistance(cell, _cell), bubble->GetType());
        gathered.push_back(bubble);
    }
    for (ActorPackBubble* bubble : gathered) {
        // A linked group leaves whole with its first member.
        if (m_grid->Get(bubble->m_cell) == bubble)
            RemoveBubble(bubble);
    }
    // Sent after the removals, with null if the target cell is empty.
    m_listener->OnSpecialBubbleTriggered(m_grid->Get(_cell), 0);
}

void PuzzleBoardModel::ReleaseFreeBubbles()
{
    // Emptied holders are collected and removed after the loop, so RemoveBubble does not run
    // during the walk. Bubbles with a type of their own lose their loose bubbles but stay.
    std::vector<ActorPackBubble*> holders;
    for (const auto& [cell, entry] : m_grid->GetEntries()) {
        ActorPackBubble* bubble = entry.value;
        if (bubble == nullptr || bubble->m_freeBubbles.GetCount() == 0)
            continue;
        DropLooseBubbles(cell, *bubble);
        if (bubble->GetType() == BubbleBase::kEmptyType)
            holders.push_back(bubble);
    }
    for (ActorPackBubble* bubble : holders)
        RemoveBubble(bubble);
    m_listener->OnBoardChanged(false);
}

// The level loader's writers.

void PuzzleBoardModel::AddLevelBubble(int32_t _page, Cell _cell, const BubbleType& _type, int32_t _linkType,
                                      const Cells& _linkOffsets)
{
    if (!BubbleBase::HasFlags(_type, kLooseFlag)) {
        m_forecaster->WriteCell(_page, _cell, _type, 0, _linkType, _linkOffsets, 1.0f, 1.0f);
        return;
    }
    // A loose bubble leaves its cell with the empty type and no links; the bubble itself goes on
    // the cell's free list. The link arguments are not used on this path.
    m_forecaster->WriteCell(_page, _cell, BubbleBase::kEmptyType, 0, 0, Cells(), 0.0f, 0.0f);
    if (BubbleBase::IsOneOf(_type.kind, {66, 32})) {
        // These kinds hang straight, without scatter or turn, at twice the difference between the
        // first two bubble sizes.
        const float hang = (kBubbleSizes[0] - kBubbleSizes[1]) * 2.0f;
        m_forecaster->AddFreeBubble(_page, _cell, _type, Engine::Vec2(0.0f, hang), 0.0f);
        return;
    }
    if (_type.kind == 36) {
        m_forecaster->AddFreeBubble(_page, _cell, _type, Engine::Vec2(0.0f, 0.0f), 0.0f);
        return;
    }
    // Kind 1 puts two loose bubbles in the cell, each with its own place and angle.
    const int32_t count = _type.kind == 1 ? 2 : 1;
    for (int32_t i = 0; i < count; ++i) {
        // A draw of 2100 gives (2100 - 1400) / 100 = 7 px.
        const float x = float(Engine::RandomRange(0, kScatterSteps) - kScatterCentre) / kScatterScale;
        const float y = float(Engine::RandomRange(0, kScatterSteps) - kScatterCentre) / kScatterScale;
        // A draw of 40 gives 0.4 * 50 = 20 degrees. The turn is never negative, and it is stored
        // in radians.
        const float angle = float(Engine::RandomRange(0, kTurnSteps)) / kScatterScale * kTurnDegrees;
        m_forecaster->AddFreeBubble(_page, _cell, _type, Engine::Vec2(x, y), angle * Engine::Math::kDegreesToRadians);
    }
}

void PuzzleBoardModel::AddLevelBubble(int32_t _page, Cell _cell, const BubbleType& _type)
{
    AddLevelBubble(_page, _cell, _type, 0, BubbleLinkHelper::NoPositions());
}

} // namespace Kelvane::Fizzgrove
