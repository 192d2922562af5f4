/*
 * Builds the parts of a puzzle board and joins them: the model holds the bubbles, the geometry
 * converts between cells and world positions, and the view shows the cells. Positions coming from
 * the game are turned into cells here and passed to the model, while events such as a finished
 * bubble animation come back and go on to the model, the view or the owner. LoadLevel fills the
 * board, and Update then turns a rotating board before its parts advance. The parts hold raw
 * pointers to one another, so the order in which they are made matters.
 */
#include "source/game/PuzzleBoardManager.h"

#include "engine/Core/Log.h"
#include "source/game/base/BoardGeometry.h"
#include "source/game/BoardRotationLink.h"
#include "source/game/BubbleLogic.h"
#include "source/game/IPuzzleBoardCB.h"
#include "source/game/PackAnimationsManager.h"
#include "source/game/PackHitEvent.h"
#include "source/game/PuzzleBoardForecaster.h"
#include "source/game/PuzzleBoardView.h"
#include "source/game/PuzzleHexGrid.h"
#include "source/game/ScrollInfo.h"
#include "source/game/SquidgyPackManager.h"
#include "source/game/base/ActorPackBubble.h"
#include "source/game/actors/HoveringBlockerManager.h"
#include "source/game/actors/PackBubblePool.h"
#include "source/game/actors/PlayAreaWalls.h"
#include "source/game/MapDescriptionLevelDetails.h"

#include <algorithm>
#include <set>
#include <string>

namespace Kelvane::Fizzgrove {

namespace {

constexpr int32_t kSquashTarget = 0;
constexpr int32_t kBlockerRows = 22;
// The model attaches a shot with the full landing (neighbourhood, effects, match).
constexpr int32_t kAttachStyle = 1;

// Drops the blocker cells off the board or on a cell another blocker took, each with a logged line.
std::vector<PositionTemplate<short>> CheckBlockerCells(const std::string& _level, const char* _list,
                                                       const std::vector<PositionTemplate<short>>& _cells,
                                                       int32_t _columns, int32_t _rows, std::set<uint32_t>& _taken)
{
    // On a board 11 columns wide, columns 1 to 9 are kept. A cell is marked as taken only after it
    // passes the bounds test, and the kept cells stay in the order of the list.
    std::vector<PositionTemplate<short>> kept;
    for (const PositionTemplate<short> cell : _cells) {
        const std::string where = "level " + _level + ": \"" + _list + "\" cell (" + std::to_string(cell.x) + ", "
                                + std::to_string(cell.y) + ")";
        // The level's rows fill the columns inside the two outer ones.
        if (cell.x < 1 || cell.x > _columns - 2 || cell.y < 0 || cell.y >= _rows)
            Engine::LogError((where + " lies outside the board; skipped").c_str());
        else if (!_taken.insert(cell.Pack()).second)
            Engine::LogError((where + " already holds a blocker; skipped").c_str());
        else
            kept.push_back(cell);
    }
    return kept;
}

} // namespace

PuzzleBoardManager::PuzzleBoardManager(IPackColliderFactory* _physics, IPuzzleBoardCB* _owner,
                                       IPuzzleBoardRotationCB* _rotation, PlayAreaWalls* _ceilingHolder,
                                       GridSize _gridSize, int32_t _cellWidth, const Engine::Vec2& _origin,
                                       int32_t _objectiveType, int32_t _levelKind, Cell _rotationCentreCell,
                                       Engine::Node* _boardLayer, Engine::Node* _frontLayer, Engine::Node* _topLayer)
    : m_owner(_owner)
    , m_boardLayer(_boardLayer)
    , m_ceiling(_ceilingHolder != nullptr ? _ceilingHolder->GetCeiling() : nullptr)
    , m_objectiveType(_objectiveType)
    , m_rotating(_objectiveType == kRotatingObjective)
    , m_gridSize(_gridSize)
    , m_rotationCentreCell(_rotationCentreCell)
{
    // Each part takes raw pointers to parts made before it, so the order is fixed: the geometry
    // before the link, view and blockers, the pool before the model, and the model before the
    // logic, view, shot queue and squash manager.
    m_geometry = std::make_unique<BoardGeometry>(_cellWidth, false, _origin);
    m_geometry->SetRotationCentreCell(_rotationCentreCell);
    // The link is given the centre cell's world position, so the geometry has to know the centre
    // cell by now.
    m_rotationLink = std::make_unique<BoardRotationLink>(_rotation, m_geometry->GridToWorld(_rotationCentreCell, true));
    m_scrollInfo = std::make_unique<ScrollInfo>();
    m_actorPool = std::make_unique<PackBubblePool>(_physics, m_rotating);
    m_model = std::make_unique<PuzzleBoardModel>(this, m_actorPool.get(), _gridSize, false, _levelKind,
                                                 _rotationCentreCell, _ceilingHolder);
    m_bubbleLogic = std::make_unique<BubbleLogic>(_gridSize.width, _gridSize.height, m_model.get());
    m_view = std::make_unique<PuzzleBoardView>(m_model.get(), m_geometry.get(), m_rotating, _boardLayer, _frontLayer,
                                               _topLayer, this);
    m_shotQueue = std::make_unique<ShotQueue>(m_model.get());
    m_squidgyPackManager = std::make_unique<SquidgyPackManager>(m_model.get(), this, kSquashTarget);
    m_packAnimationsManager = std::make_unique<PackAnimationsManager>(_gridSize.height, this);
    m_hoveringBlockerManager =
        std::make_unique<HoveringBlockerManager>(this, m_geometry.get(), _frontLayer, kBlockerRows);
    // Scrolling stays off until a caller turns it on through SetScrollEnabled.
    m_model->SetScrollEnabled(false);
}

PuzzleBoardManager::~PuzzleBoardManager()
{
    // The order is spelled out instead of being left to the member order. The geometry goes last
    // because the view and the blocker manager were given its pointer. The shot queue and the
    // squash manager go after the model they point to, so their destructors must not use it.
    m_scrollInfo.reset();
    m_rotationLink.reset();
    m_bubbleLogic.reset();
    m_view.reset();
    // The model before the actors it holds.
    m_model.reset();
    m_actorPool.reset();
    m_shotQueue.reset();
    m_squidgyPackManager.reset();
    m_packAnimationsManager.reset();
    m_hoveringBlockerManager.reset();
    m_geometry.reset();
}

void PuzzleBoardManager::Update(uint32_t _dtMs)
{
    if (m_rotating) {
        const float angle = m_rotationLink->GetAngle();
        // An exact comparison is enough, since the stored value is a copy of the last angle read;
        // a board at rest skips the whole pass.
        if (angle != m_lastAngle) {
            // The geometry takes the new angle first, because the loop below asks it for each
            // bubble's turned position.
            m_geometry->SetAngle(angle);
            m_model->PopOutOfPlayfield();
            // Entries can lack a bubble, hence the null test. The transforms are set before the
            // view's own update further down, so that update already works with the turned
            // positions.
            for (const auto& [cell, entry] : m_model->GetGrid().GetEntries()) {
                if (entry.value != nullptr)
                    SyncBubbleViewToBody(entry.value, cell, angle);
            }
            m_lastAngle = angle;
        }
    }
    m_squidgyPackManager->Update(_dtMs);
    m_view->Update(_dtMs);
    m_packAnimationsManager->Update(_dtMs);
    m_hoveringBlockerManager->Update(_dtMs);
}

void PuzzleBoardManager::SyncBubbleViewToBody(ActorPackBubble* /*_bubble*/, Cell _cell, float _angle)
{
    // A turning board's colliders are fixtures of one body turning about the
    // centre cell, so each sits at its cell's turned centre.
    m_view->SetBubbleTransform(_cell, m_geometry->GridToWorld(_cell, true), _angle);
}

bool PuzzleBoardManager::LoadLevel(const MapDescriptionLevelDetails& _details,
                                   const InfiniteLevelManager* _infiniteLevels)
{
    std::vector<BubbleLogic::GridPage> pages(1);
    int32_t rows = 0;
    std::vector<Cell> rocks;
    std::vector<Cell> jellies;
    // Until this succeeds only locals are written, so a level that does not read leaves the board
    // as it was.
    if (!_details.GetLevelData(pages[0], rows, rocks, jellies)) {
        Engine::LogError(("level " + _details.levelName + ": its board does not read").c_str());
        return false;
    }
    if (_details.isInfiniteLevel && _infiniteLevels != nullptr) {
        // Gets the page list by reference and may add to it, so the page count is taken only
        // afterwards. A failure returns before the forecaster has changed.
        if (!m_bubbleLogic->SetupGeneratedLevel(_details, pages, rows, *_infiniteLevels))
            return false;
        // Must come before SetupLevel, because setting the count allocates the pages anew and
        // loses what was written.
        m_model->GetForecaster().SetPageCount(int32_t(pages.size()));
    }
    m_bubbleLogic->SetupLevel(_details, pages, rows);
    m_model->SetBoardHeight(rows);
    // One set serves both lists, so a jelly on a cell already taken by a rock is dropped; the
    // rocks win because they are checked first.
    std::set<uint32_t> taken;
    // A level with fewer rows than kBoardRows still accepts blockers down to the last of those
    // rows, while a longer level accepts them over its full height.
    const int32_t blockerRows = std::max(rows, int32_t(PuzzleBoardModel::kBoardRows));
    m_hoveringBlockerManager->AddBlockers(
        CheckBlockerCells(_details.levelName, "movingRocks", rocks, m_gridSize.width, blockerRows, taken),
        HoveringBlocker::kMovingRock);
    m_hoveringBlockerManager->AddBlockers(
        CheckBlockerCells(_details.levelName, "jellies", jellies, m_gridSize.width, blockerRows, taken),
        HoveringBlocker::kJelly);
    // The queue was made without the bubble logic and receives it here, before the change is
    // reported.
    m_shotQueue->SetBubbleLogic(m_bubbleLogic.get());
    OnBoardChanged(false);
    m_hoveringBlockerManager->PlaceViews();
    return true;
}

void PuzzleBoardManager::ResetBoard()
{
    m_model->ResetBoard();
    m_geometry->SetScrollOffsetY(0);
    m_geometry->SetRowShiftY(0);
    // The parity is read back from the model, so the model has to be reset first.
    m_geometry->SetParity(m_model->GetGridParity());
    OnBoardChanged(false);
}

// Returns whether the hit was dealt with, while _acted tells whether it took effect on the touched
// bubble. A hit on an empty cell gives false. A power shot gives true, a hit of type 1 gives true
// with _acted set, and any other shot is attached if it can be; attaching leaves _acted false.
bool PuzzleBoardManager::ProcessHit(const PackHitEvent& _event, bool& _acted)
{
    _acted = false;
    const ActorPackBubble* touched = m_model->GetPackBubbleAt(_event.targetCell);
    if (touched == nullptr)
        return false;
    if (BubbleBase::IsPowerShotKind(_event.bubbleType)) {
        // Read before the hit is applied, because the hit may change or remove the touched bubble.
        // A power shot on a bubble of another kind is still handled and returns true, but with
        // _acted false.
        _acted = touched->GetType().kind == 8;
        m_model->HitWithPowerShot(_event.targetCell, _event.bubbleType, _event.cellCentre, _event.bounces);
        return true;
    }
    if (_event.type == 1) {
        // Goes down the power shot path with the empty descriptor instead of the shot's own type.
        m_model->HitWithPowerShot(_event.targetCell, BubbleBase::kEmptyType, _event.cellCentre, _event.bounces);
        _acted = true;
        return true;
    }
    // The landing cell is worked out from the world position and not taken from the event's
    // shotCell, which is what TryAttachShot uses.
    const Cell cell = m_geometry->WorldToGrid(_event.cellCentre);
    // False leaves the shot unattached and the board unchanged, so the caller has to deal with it.
    if (touched->GetType().kind == 0 || m_model->IsOnBoardAt(cell))
        return false;
    m_model->AttachShotBubble(_event, cell, kAttachStyle);
    return true;
}

bool PuzzleBoardManager::TryAttachShot(const PackHitEvent& _event)
{
    // A power shot never attaches, yet it counts as handled; false therefore means just one thing,
    // that the landing cell is occupied.
    if (BubbleBase::IsPowerShotKind(_event.bubbleType))
        return true;
    if (m_model->IsOnBoardAt(_event.shotCell))
        return false;
    m_model->AttachShotBubble(_event, _event.shotCell, kAttachStyle);
    return true;
}

void PuzzleBoardManager::ProcessPendingPops()
{
    m_model->ProcessPendingPops();
}

void PuzzleBoardManager::DropPendingFloaters()
{
    m_model->DropPendingFloaters();
}

bool PuzzleBoardManager::IsCellOccupiedAt(const Engine::Vec2& _position)
{
    // The conversion uses the geometry's current angle, so on a turning board the same position
    // can fall in another cell after an Update.
    return m_model->IsOnBoardAt(m_geometry->WorldToGrid(_position));
}

bool PuzzleBoardManager::CanAttachAt(const Engine::Vec2& _position)
{
    return m_model->CanAttachAt(m_geometry->WorldToGrid(_position));
}

bool PuzzleBoardManager::LandShotAtTop(BubbleType& _shotType, const Engine::Vec2& _position)
{
    // _shotType is also an output: these two kinds are replaced by the next queue entry or, when
    // that is empty, by a bubble of kind 1 with a random colour. The caller's value stays replaced
    // even when the landing fails.
    if (BubbleBase::IsKind33Or56(_shotType)) {
        const BubbleType& next = m_shotQueue->PeekNextEntry();
        if (next == BubbleBase::kEmptyType)
            _shotType = BubbleType{1, m_bubbleLogic->RandomColour(), 0};
        else
            _shotType = next;
    }
    return m_model->LandAtTop(m_geometry->WorldToGrid(_position), _shotType);
}

PuzzleBoardBubble* PuzzleBoardManager::GetBubbleAt(Cell _cell) const
{
    // Gives null when the cell holds no bubble, which callers have to check.
    return m_model->GetPackBubbleAt(_cell);
}

bool PuzzleBoardManager::IsOnBoardAt(Cell _cell) const
{
    return m_model->IsOnBoardAt(_cell);
}

bool PuzzleBoardManager::IsInsideBoard(Cell _cell) const
{
    return m_model->IsInsideBoard(_cell);
}

BubbleGraphicsNode* PuzzleBoardManager::GetForecastBubble() const
{
    // On a rotating board this is the bubble drawn in the centre cell; other boards have none and
    // give null.
    return m_rotating ? m_view->GetBubbleGraphics(m_rotationCentreCell) : nullptr;
}

bool PuzzleBoardManager::IsScrollEnabled() const
{
    return m_model->IsScrollEnabled();
}

void PuzzleBoardManager::SetScrollEnabled(bool _on)
{
    m_model->SetScrollEnabled(_on);
}

void PuzzleBoardManager::SetIntroMode(bool _on)
{
    m_model->SetIntroMode(_on);
}

bool PuzzleBoardManager::HasForecastRows() const
{
    // The shift is set to a page's deepest written row when that page is selected, so 0 means
    // nothing is waiting above.
    return m_model->GetForecaster().GetRowShift() > 0;
}

int32_t PuzzleBoardManager::CountBubbles() const
{
    return m_model->CountPlacedBubbles();
}

int32_t PuzzleBoardManager::CountSpecialBubbles() const
{
    return m_model->CountSpecialBubbles();
}

uint32_t PuzzleBoardManager::CountPendingPackEvents() const
{
    return m_model->CountPendingPackEvents();
}

void PuzzleBoardManager::RefreshBoard()
{
    m_model->ReleaseFreeBubbles();
    OnBoardChanged(false);
}

void PuzzleBoardManager::OnBubbleAnimationDone(const Cell* _cell, const BubbleType* /*_type*/)
{
    // _cell is read without a test, so it must not be null.
    ActorPackBubble* bubble = m_model->GetPackBubbleAt(*_cell);
    if (bubble == nullptr || !bubble->m_popped)
        return;
    // Cleared at once, so a second report for the same bubble ends at the test above.
    bubble->m_popped = false;
    // The bubble's physics stays on while the board scrolls or while the bubble is still on the
    // board.
    if (!m_scrollInfo->active && !bubble->IsOnBoard())
        bubble->SetPhysicsOn(false);
}

void PuzzleBoardManager::OnShotTouchedPackBubble(Cell _cell, Cell _targetCell, const Engine::Vec2& _cellCentre,
                                                 const Engine::Vec2& _direction, float _shotValue)
{
    OnShotAttached(_cell, _targetCell, _cellCentre, _direction, _shotValue);
    m_view->PlayPointAnimation(m_geometry->GridToWorld(_cell, true));
}

void PuzzleBoardManager::OnShotHitsMultiHitBubble(Cell _cell, Cell _targetCell, const Engine::Vec2& _cellCentre,
                                                  const Engine::Vec2& _direction, bool _withImpact, float _shotValue)
{
    // The impact comes first because it may change the bubble, so the bubble is looked up only
    // afterwards.
    if (_withImpact)
        OnShotAttached(_cell, _targetCell, _cellCentre, _direction, _shotValue);
    const ActorPackBubble* bubble = m_model->GetPackBubbleAt(_cell);
    // A bubble with level 2 left is only refreshed, while one at 0 is queued for removal instead
    // of being removed here. A cell without a bubble is queued as well.
    if (bubble != nullptr && bubble->m_level > 0.0f)
        m_model->RefreshBubbleAt(_cell);
    else
        m_model->AddPendingRemoval(_cell);
}

void PuzzleBoardManager::PlayHitWave(Cell _cell, uint32_t _repeats, uint32_t _period, float _fromScale,
                                     float _toScale)
{
    m_view->AddCountedPulse(_cell, _repeats, _period, _fromScale, _toScale);
}

void PuzzleBoardManager::OnUnattachedShot(const PackHitEvent& /*_event*/)
{
    // Passes true, unlike loading, resetting and refreshing, which pass false.
    OnBoardChanged(true);
}

void PuzzleBoardManager::AttachCellOverlay(Cell _cell)
{
    m_view->AttachOverlay(_cell);
}

void PuzzleBoardManager::OnFallingBubbleLanded(const BubbleType& _type, IActor* _contact)
{
    m_owner->OnClockBubblePopped(_type, _contact);
}

int32_t PuzzleBoardManager::ClearBoardBubbles(const Engine::Vec2& _position)
{
    return m_model->DropAll(_position);
}

void PuzzleBoardManager::TraceAim(int32_t _highlightType, Cell _hitCell, Cell _landingCell, int32_t _shotKind,
                                  const Engine::StraightLine& _aimSegment)
{
    // The model works out the two groups of cells, and the view lights them under _highlightType.
    // ClearAimHighlight needs the same type to put them out again.
    const ShotPreview preview = m_model->TraceAim(_hitCell, _landingCell, _shotKind, _aimSegment);
    m_view->HighlightBubbles(_highlightType, std::vector<Cell>(preview.affected.begin(), preview.affected.end()),
                             std::vector<Cell>(preview.area.begin(), preview.area.end()));
}

void PuzzleBoardManager::ClearAimHighlight(int32_t _type)
{
    m_view->ClearHighlighting(_type);
}

bool PuzzleBoardManager::RefreshForBoard()
{
    // The owner hears of it only when the queue really changed, so calling this repeatedly on an
    // unchanged board sends no extra notices.
    const bool changed = m_shotQueue->RefreshForBoard();
    if (changed)
        m_owner->OnShotQueueChanged();
    return changed;
}

} // namespace Kelvane::Fizzgrove
