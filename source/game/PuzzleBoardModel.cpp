/*
 * Holds the board's bubbles in a hex grid and fills that grid from a taller forecast of the level,
 * seen through a row shift. RebuildFromForecast moves forecast cells into the grid and files the
 * bubbles in per-kind lists, which other steps then walk. UpdateScroll compares the lowest row
 * with the visible rows and asks the listener to scroll; the movement itself happens outside the
 * model. ProcessPendingPops clears the drop-check flag that DropPendingFloaters reads, so the
 * order of those two calls matters.
 */
#include "source/game/PuzzleBoardModel.h"

#include "engine/Core/Random.h"
#include "engine/Spine/SpineBubble.h"
#include "source/game/BubblePopInfo.h"
#include "source/game/IPuzzleBoardModelCB.h"
#include "source/game/PackEventManager.h"
#include "source/game/PuzzleBoardForecaster.h"
#include "source/game/PuzzleHexGrid.h"
#include "source/game/base/ActorPackBubble.h"
#include "source/game/actors/PackBubblePool.h"

namespace Kelvane::Fizzgrove {

namespace {

constexpr int32_t kDirectedKind = 65;
// Counted in the same unit as the _dt given to UpdateDirectedLineTimer.
constexpr uint32_t kReaimPeriod = 500;
constexpr int32_t kReaimSound = 336;
// Loose pigs hang this much lower when nothing lies under their cell.
constexpr float kHangingPigDrop = 50.0f;

// A spine bubble in the node's subtree whose animation is over.
bool HasFinishedSpineBubble(Engine::Node* _node)
{
    if (_node == nullptr)
        return false;
    // A spine bubble answers for its whole subtree: its children are not searched, though its
    // siblings still are if it is unfinished.
    if (auto* spine = Engine::IsInstanceOf<Engine::SpineBubble>(_node) ? static_cast<Engine::SpineBubble*>(_node)
                                                                        : nullptr)
        return spine->IsFinished();
    for (Engine::Node* child = _node->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
        if (HasFinishedSpineBubble(child))
            return true;
    }
    return false;
}

} // namespace

void (*PuzzleBoardModel::s_playSound)(int32_t) = nullptr;

// Only the width of _gridSize is used; the height is fixed at kBoardRows. Every kind in
// kListedKinds gets its list here, so code that walks kListedKinds may use ListOfKind without a
// null check.
PuzzleBoardModel::PuzzleBoardModel(IPuzzleBoardModelCB* _listener, PackBubblePool* _actorPool, GridSize _gridSize,
                                   bool _unshiftedParity, int32_t _levelKind, Cell _rotationCentreCell,
                                   PlayAreaWalls* _ceilingHolder)
    : m_listener(_listener)
    , m_actorPool(_actorPool)
    , m_ceilingHolder(_ceilingHolder)
    , m_unshiftedParity(_unshiftedParity)
    , m_levelKind(_levelKind)
    , m_rotationCentreCell(_rotationCentreCell)
    , m_gridSize{_gridSize.width, kBoardRows}
{
    for (const int32_t kind : kListedKinds)
        m_bubblesByKind.Insert(kind, new BubbleList());
    m_connectedCrawler = std::make_unique<HexConnectedCrawler>();
    m_rotatedConnectionCrawler = std::make_unique<HexRotatedConnectionCrawler>(_rotationCentreCell);
    m_matchCrawler = std::make_unique<HexMatchCrawler>(this, 3);
    const BubbleType everyBubble{-1, -1, 0};
    m_landingScanCrawler = std::make_unique<HexNeighbourCrawler>(everyBubble);
    m_unlockCrawler = std::make_unique<HexNeighbourCrawler>(everyBubble);
    using Delegate = Crosslane_Legacy::Delegate<void, ActorPackBubble*, void*>;
    m_landingScanCrawler->m_onCollected.Connect(Delegate(this, &PuzzleBoardModel::OnLandingNeighbour));
    m_unlockCrawler->m_onCollected.Connect(Delegate(this, &PuzzleBoardModel::OnUnlockNeighbour));
    m_coverCrawler = std::make_unique<HexHoveringBlockerCrawler>(this);
    m_coverCrawler->m_onCollected.Connect(Delegate(this, &PuzzleBoardModel::OnCoveredCellVisited));
    m_grid = std::make_unique<PuzzleHexGrid>(1, _unshiftedParity);
    m_forecaster = std::make_unique<PuzzleBoardForecaster>(m_gridSize.width, kForecastRows);
    m_packEventManager = std::make_unique<PackEventManager>(this);
    m_timer.GetExpiryChannel().AddListener(this, &PuzzleBoardModel::ReaimDirectedLines);
}

PuzzleBoardModel::~PuzzleBoardModel()
{
    // The event manager was given a pointer to this model, so it goes first, while the lists and
    // the other members still exist.
    m_packEventManager.reset();
    for (const int32_t kind : kListedKinds)
        delete ListOfKind(kind);
}

// Returns null for a kind that has no list.
PuzzleBoardModel::BubbleList* PuzzleBoardModel::ListOfKind(int32_t _kind) const
{
    BubbleList* list = nullptr;
    m_bubblesByKind.TryGetValue(_kind, list);
    return list;
}

// The list is chosen by the bubble's current type, so set the type before calling. Kinds without a
// list and bubbles already listed are ignored.
void PuzzleBoardModel::AddToKindList(ActorPackBubble* _bubble)
{
    BubbleList* list = ListOfKind(_bubble->GetType().kind);
    if (list != nullptr && !list->Contains(_bubble))
        list->Add(_bubble);
}

const Engine::Array<ActorPackBubble*>& PuzzleBoardModel::GetBubblesOfKind(int32_t _kind) const
{
    // The result is a reference, so an unlisted kind needs an empty list that outlives the call.
    static const BubbleList s_none;
    const BubbleList* list = ListOfKind(_kind);
    return list != nullptr ? *list : s_none;
}

void PuzzleBoardModel::PlaySound(int32_t _soundId)
{
    if (s_playSound != nullptr)
        s_playSound(_soundId);
}

// Set-up and forecasting.

void PuzzleBoardModel::ClearForecast()
{
    m_forecaster->ClearFromRow(0);
}

void PuzzleBoardModel::SetVisibleRowCount(int16_t _rows)
{
    m_visibleRows = _rows;
}

void PuzzleBoardModel::SetScrollMargins(int16_t _down, int16_t _up)
{
    m_scrollDownMargin = _down;
    m_scrollUpMargin = _up;
}

void PuzzleBoardModel::SetForecasting(bool _on)
{
    int16_t shift = 0;
    if (_on) {
        m_rowOffset = 2;
        // Starts the board just past the level's content: if the lowest used row is 30, the shift
        // is 31 and board row 0 reads forecast row 31.
        shift = int16_t(m_forecaster->GetLowestUsedRow() + 1);
    }
    m_forecaster->SetRowShift(shift);
    m_grid->SetParity(GetGridParity());
    // The search uses unshifted forecast rows and stops at the first boss cell, row by row. It has
    // to run before RebuildFromForecast, which clears the forecast cells it takes over.
    if (m_levelKind == kLevelKindBoss) {
        Cell bossCell;
        bool found = false;
        for (int16_t row = 0; row < m_gridSize.height && !found; ++row) {
            for (int16_t column = 0; column < m_gridSize.width && !found; ++column) {
                if (IsBossKind(m_forecaster->GetCell({column, row}).type.kind)) {
                    bossCell = {column, row};
                    found = true;
                }
            }
        }
        m_listener->OnBossCellFound(bossCell);
    }
    RebuildFromForecast(shift);
    m_listener->OnForecastingChanged();
}

bool PuzzleBoardModel::IsInsideForecast(Cell _cell) const
{
    return _cell.x >= 0 && _cell.x < m_forecaster->GetWidth() && _cell.y >= 0 && _cell.y < m_forecaster->GetHeight();
}

// Board row r takes forecast row r + _shift, and rows outside the forecast are skipped. A bubble
// already in the grid is reused and retyped; a new one is made only where the forecast has a type
// or free bubbles to place.
void PuzzleBoardModel::RebuildFromForecast(int16_t _shift)
{
    for (int16_t row = 0; row < m_gridSize.height; ++row) {
        for (int16_t column = 0; column < m_gridSize.width; ++column) {
            const Cell cell{column, row};
            const Cell source{column, int16_t(row + _shift)};
            if (!IsInsideForecast(source))
                continue;
            ForecastCell& forecast = m_forecaster->GetCell(source);
            ActorPackBubble* bubble = m_grid->Get(cell);
            if (bubble != nullptr) {
                if (!(bubble->GetType() == forecast.type))
                    bubble->SetType(forecast.type);
            } else {
                if (forecast.IsEmpty() && forecast.freeBubbles.GetCount() == 0)
                    continue;
                // A cell with only free bubbles still gets a bubble, of the empty type, to carry
                // them.
                bubble = CreateBubbleAt(cell, Engine::Vec2(0.0f, 0.0f), forecast.type);
                if (!forecast.IsEmpty()) {
                    bubble->m_level = forecast.level;
                    bubble->m_maxLevel = forecast.maxLevel;
                }
            }
            // An empty carrier is kept off the board, so the manager's scroll loops, which test
            // IsOnBoard, pass over it.
            bubble->SetOnBoard(!(bubble->GetType() == BubbleBase::kEmptyType));
            const Cell below{column, int16_t(source.y + 1)};
            // Rows are handled from top to bottom, so the forecast cell below has not been cleared
            // yet and still shows what will lie there. Below the last forecast row counts as
            // empty.
            const bool emptyBelow = !IsInsideForecast(below) || m_forecaster->GetCell(below).IsEmpty();
            for (const FreeBubbleInfo* loose : forecast.freeBubbles) {
                Engine::Vec2 offset = loose->offset;
                if (BubbleBase::IsOneOf(loose->type.kind, {66, 32}) && emptyBelow)
                    offset.y += kHangingPigDrop;
                bubble->AddFreeBubble(loose->type, offset, loose->angle);
            }
            // Offsets are added only when the link type changes, so a reused bubble with the same
            // link does not collect them twice.
            if (uint32_t(forecast.linkType) != bubble->m_linkType) {
                // The counter here is the drop search's stamp: the descriptor's
                // counter (a flower's shots) stays as the level set it.
                bubble->m_linkType = uint32_t(forecast.linkType);
                bubble->m_stamp = 0;
                for (const Cell offset : forecast.linkOffsets)
                    bubble->AddLinkOffset(offset);
            }
            AddToKindList(bubble);
            // This comes last because forecast refers to the cell being cleared.
            m_forecaster->ClearCurrentCell(source);
        }
    }
}

// Bubbles stay in the grid as empty ones, and RebuildFromForecast later reuses them by giving them
// a new type.
void PuzzleBoardModel::ResetBoard()
{
    ClearForecast();
    for (const auto& [cell, entry] : m_grid->GetEntries()) {
        if (entry.value != nullptr) {
            entry.value->SetType(BubbleBase::kEmptyType);
            entry.value->Reset();
        }
    }
    // The lists would hold the reset bubbles under kinds they no longer have.
    for (const int32_t kind : kListedKinds)
        ListOfKind(kind)->Clear();
    m_countdownCells.Clear();
    m_forecaster->SetRowShift(0);
    m_grid->SetParity(GetGridParity());
    // Endless levels go on with a page chosen by the listener; other kinds are left with the
    // cleared forecast.
    if (m_levelKind == kLevelKindEndless)
        m_forecaster->SelectPage(m_listener->GetNextForecastPage());
}

// Kind-65 bubbles.

void PuzzleBoardModel::PickDirection(ActorPackBubble* _bubble)
{
    // Left, up-left, up-right, right: never downwards, never the same again.
    int32_t candidates[4];
    int32_t count = 0;
    for (const int32_t direction : {3, 1, 2, 4}) {
        if (direction != _bubble->GetDirection())
            candidates[count++] = direction;
    }
    // A bubble now facing 1 leaves 3, 2 and 4, so count is 3; one facing none of the four has all
    // 4 to choose from. The index must stay below count, since later slots are unset.
    const int32_t direction = candidates[Engine::RandomRange(0, count)];
    _bubble->SetDirection(direction);
    m_listener->OnDirectionChanged(_bubble->m_cell, direction);
}

// Only a newly listed bubble gets a direction here; calling again for the same one changes
// nothing. Kind 65 must be among kListedKinds, as the list is used without a null check.
void PuzzleBoardModel::AddDirectedLine(ActorPackBubble* _bubble)
{
    BubbleList* list = ListOfKind(kDirectedKind);
    if (list->Contains(_bubble))
        return;
    list->Add(_bubble);
    PickDirection(_bubble);
}

void PuzzleBoardModel::ReaimDirectedLines()
{
    for (ActorPackBubble* bubble : *ListOfKind(kDirectedKind))
        PickDirection(bubble);
    // Played once for the whole batch, not per bubble.
    PlaySound(kReaimSound);
}

void PuzzleBoardModel::UpdateDirectedLineTimer(uint32_t _dt)
{
    // The timer advances before it may be started, so a new period does not lose this frame's _dt.
    // A sighting waits until the pack events are idle and is then used up by one start.
    m_timer.Update(float(_dt));
    if (m_kind65Seen && m_packEventManager->IsIdle()) {
        m_kind65Seen = false;
        m_timer.Start(float(kReaimPeriod));
    }
}

void PuzzleBoardModel::UpdatePackEvents(uint32_t _dt)
{
    m_packEventManager->Update(_dt, false);
}

// Scrolling.

bool PuzzleBoardModel::UpdateScroll(bool _force)
{
    if (m_levelKind == kLevelKindBoss || !m_scrollEnabled)
        return false;
    // _force overrides only this check; boss levels and disabled scrolling still refuse.
    if (!_force && m_listener->IsScrolling())
        return false;
    // Rows in use, counted from the row offset: a lowest row of 12 with an offset of 2 gives 10.
    const int16_t span = int16_t(GetLowestRow() - m_rowOffset);
    // Strict mode aims for an exact fit. With 10 visible rows, a span of 11 scrolls down, 10 stays
    // put and 9 goes on to the upward scroll.
    if (m_strictScroll) {
        if (span > m_visibleRows) {
            ScrollDownIfRoom();
            return true;
        }
        if (span == m_visibleRows)
            return false;
    } else {
        if (span + m_scrollDownMargin > m_visibleRows) {
            ScrollDownIfRoom();
            return true;
        }
        if (span + m_scrollUpMargin <= m_visibleRows)
            return false;
    }
    // A sum below 1 means no rows are left above the board. Endless levels have no such top, so
    // they skip the test.
    if (m_levelKind != kLevelKindEndless && m_rowOffset + m_forecaster->GetRowShift() < 1)
        return false;
    ScrollUpIfRoom();
    return true;
}

void PuzzleBoardModel::ScrollDownIfRoom()
{
    const int16_t shift = m_forecaster->GetRowShift();
    // The largest shift that may still scroll is kForecastRows - 2 - m_visibleRows, so one more
    // row keeps the window inside the forecast. A sum of 0 tells the listener that the board is
    // leaving its top limit.
    if (shift < kForecastRows - 1 - m_visibleRows)
        m_listener->ScrollDown(shift + m_rowOffset == 0, shift, m_rowOffset);
}

void PuzzleBoardModel::ScrollUpIfRoom()
{
    const int16_t shift = m_forecaster->GetRowShift();
    if (m_levelKind == kLevelKindEndless) {
        m_listener->ScrollUp(false, shift, m_rowOffset);
        return;
    }
    const int32_t rows = m_rowOffset + shift;
    if (rows <= 0 && m_strictScroll)
        return;
    // With one row left above, this scroll reaches the limit, and the manager then uses its other
    // distance formula.
    m_listener->ScrollUp(rows == 1, shift, m_rowOffset);
}

// Per-frame steps.

void PuzzleBoardModel::ProcessPendingPops()
{
    m_dropCheckPending = false;
    // Walking backwards lets an entry be erased without skipping any still to be checked. Bubbles
    // without a view or a finished animation wait for a later call.
    for (size_t i = m_pendingPops.size(); i-- > 0;) {
        ActorPackBubble* bubble = m_pendingPops[i];
        PackBubbleView* view = bubble->GetPackBubbleView();
        if (view == nullptr || !HasFinishedSpineBubble(view->GetGraphicsNode()))
            continue;
        m_pendingPops.erase(m_pendingPops.begin() + std::ptrdiff_t(i));
        BubblePopInfo info;
        info.style = 0;
        info.delaySteps = 1;
        info.awardsScore = true;
        PopBubble(bubble, info);
    }
}

void PuzzleBoardModel::DropPendingFloaters()
{
    if (!m_dropCheckPending)
        return;
    DropFloatingBubbles(m_lastHitPosition);
    // Cleared after the drop, so a request raised while dropping does not cause a second pass.
    m_dropCheckPending = false;
}

// Rings.

void PuzzleBoardModel::GetCellsInRings(Cell _cell, int32_t _rings, Cells& _out) const
{
    // Breadth-first search: cells are appended to _out nearest first, starting with _cell itself,
    // which is not checked. On open board, 1 ring yields 7 cells and 2 rings yield 1 + 6 + 12 =
    // 19.
    std::vector<std::pair<int32_t, Cell>> queue{{0, _cell}};
    std::vector<Cell> visited{_cell};
    for (size_t next = 0; next < queue.size(); ++next) {
        // Copied, not referenced: TryAddRingCell appends to the queue, and a reallocation would
        // leave a reference dangling.
        const auto [distance, cell] = queue[next];
        _out.Add(cell);
        if (distance >= _rings)
            continue;
        for (int32_t direction = 1; direction <= 6; ++direction)
            TryAddRingCell(m_grid->GetNeighbourCell(cell, direction), distance + 1, queue, visited);
    }
}

bool PuzzleBoardModel::TryAddRingCell(Cell _cell, int32_t _distance, std::vector<std::pair<int32_t, Cell>>& _queue,
                                      std::vector<Cell>& _visited) const
{
    if (!IsInsideBoard(_cell))
        return false;
    // While rows are shifted, the top two rows are refused, and the search cannot pass through
    // them either.
    if (_cell.y <= 1 && m_forecaster->GetRowShift() > 0)
        return false;
    if (std::find(_visited.begin(), _visited.end(), _cell) != _visited.end())
        return false;
    // Marked when queued rather than when taken, so a cell reached from two neighbours is queued
    // once, at its shortest distance.
    _visited.push_back(_cell);
    _queue.emplace_back(_distance, _cell);
    return true;
}

} // namespace Kelvane::Fizzgrove
