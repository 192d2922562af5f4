#pragma once
#include "engine/Collections/Array.h"
#include "engine/Collections/Map.h"
#include "engine/Core/Object.h"
#include "engine/Core/StraightLine.h"
#include "engine/Core/Timer.h"
#include "engine/Core/Vector.h"
#include "source/game/BoardChangeLists.h"
#include "source/game/HexGridCrawlers.h"
#include "source/game/IHexMatchCrawlerCB.h"
#include "source/game/IPackEventCB.h"
#include "source/game/IPuzzleBoardLoaderCB.h"
#include "source/common/PositionTemplate.h"
#include "source/game/PuzzleBoardExplosionData.h"
#include "source/game/ShotPreview.h"
#include "source/game/levelfile/BubbleBase.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Kelvane::Fizzgrove {

class BoardGeometry;
class IPuzzleBoardModelCB;
class PackBubblePool;
class PackEventManager;
class PlayAreaWalls;
class PuzzleBoardForecaster;
class PuzzleHexGrid;
struct BubblePopInfo;
struct PackHitEvent;

// The logical board of one level: which bubble sits in which cell, what a
// landing shot sets off, which bubbles pop and which fall. It owns the cell
// storage, the forecast of the rows above the board, the queue of delayed
// board effects and its crawlers; its bubbles are actors of the level's pool,
// taken and given back, never built here. Everything shown goes out through
// the listener (the board manager), which the model does not own.
//
// Sections: construction and set-up; landing and matching; drops; board
// changes and pops; queries and per-frame updates; the effects of special
// bubbles (Specials), declared here and filled by their own code.
class PuzzleBoardModel : public Engine::Object,
                         public IPuzzleBoardLoaderCB,
                         public IHexMatchCrawlerCB,
                         public IPackEventCB {
    KELVANE_CLASS(PuzzleBoardModel, Object)

public:
    using Cell = PositionTemplate<short>;
    using Cells = Engine::Array<Cell>;
    using BubbleType = BubbleBase::BubbleType;
    // A test on a board bubble, for the neighbour queries.
    using BubbleTest = bool (PuzzleBoardModel::*)(const ActorPackBubble*) const;

    struct GridSize {
        int16_t width;
        int16_t height;
    };

    static constexpr int32_t kLevelKindEndless = 2;
    static constexpr int32_t kLevelKindBoss = 3;
    // Rows of the board, whatever the manager asks for.
    static constexpr int16_t kBoardRows = 22;
    // Rows of a forecast page.
    static constexpr int32_t kForecastRows = 100;

    // The sound player; the audio manager sets it, nothing plays until then.
    static void (*s_playSound)(int32_t _soundId);

    PuzzleBoardModel(IPuzzleBoardModelCB* _listener, PackBubblePool* _actorPool, GridSize _gridSize,
                     bool _unshiftedParity, int32_t _levelKind, Cell _rotationCentreCell,
                     PlayAreaWalls* _ceilingHolder);
    ~PuzzleBoardModel() override;
    PuzzleBoardModel(const PuzzleBoardModel&) = delete;
    PuzzleBoardModel& operator=(const PuzzleBoardModel&) = delete;

    // Set-up (IPuzzleBoardLoaderCB).

    void ClearForecast() override;
    // On: the board shows what the forecast holds after the next shot (row
    // offset 2); off: the plain board. Either way the board is rebuilt from the forecast.
    void SetForecasting(bool _on) override;
    void SetVisibleRowCount(int16_t _rows) override;
    void AddLevelBubble(int32_t _page, Cell _cell, const BubbleType& _type, int32_t _linkType,
                        const Cells& _linkOffsets) override;
    void AddLevelBubble(int32_t _page, Cell _cell, const BubbleType& _type) override;
    // Every bubble emptied and reset, the forecast cleared; an endless level
    // takes the manager's next forecast page.
    void ResetBoard();

    // Landing and matching.

    // A shot comes to rest in the cell: the landing's neighbourhood, the shot
    // kind's effect, the match and its pops, the collected board changes, one
    // forced pass of the pack events, the drop and the countdowns.
    void AttachShotBubble(const PackHitEvent& _hit, Cell _cell, int32_t _style);
    // A power shot (or a type-1 hit, with the empty descriptor) touching the bubble at the cell.
    void HitWithPowerShot(Cell _cell, const BubbleType& _type, const Engine::Vec2& _position, int32_t _bounces);
    bool CanAttachAt(Cell _cell);
    bool HasSideNeighbour(Cell _cell);
    // The top-edge landing of the wildcard shots; false when the descriptor was not placed.
    bool LandAtTop(Cell _cell, const BubbleType& _type);
    // A bubble from the pool entered in the grid with the descriptor and position.
    ActorPackBubble* CreateBubbleAt(Cell _cell, const Engine::Vec2& _position, const BubbleType& _type);
    // The cells of the colour groups next to the cell whose bubbles pass the test (never kind 9).
    std::vector<Cell> FindAdjacentColourGroups(Cell _cell, BubbleTest _test);
    // The listener's hovering blockers cover the cell.
    bool IsCellCovered(Cell _cell) override;
    bool IsBubbleCovered(Cell _cell);
    bool ScanCoveredAround(Cell _cell, Cell& _coveredCell);

    // Drops.

    // Every group that no longer hangs from the first live row (on boss levels:
    // from the anchor cell) falls; _position is the point it falls away from,
    // (0, 0) for none.
    void DropFloatingBubbles(const Engine::Vec2& _position) override;
    // Releases the placed bubbles of one walk (or all) and takes released and
    // unplaced bubbles off the board (their loose bubbles fall); the number released.
    int32_t DropMarked(uint32_t _stamp, const Engine::Vec2& _position, bool _dropAll);
    // Every loose bubble of the cell's bubble falls; the bubble keeps none.
    void DropLooseBubbles(Cell _cell, ActorPackBubble& _bubble);
    int32_t DropAll(const Engine::Vec2& _position);
    // The cell's bubble falls (a linked parent with its group); false when it
    // is a linked child, goes off instead, or has a pack event pending.
    bool ReleaseBubble(Cell _cell, const Engine::Vec2& _velocity, const BubbleType& _type, float _level,
                       float _maxLevel) override;
    // Off the board for good, back to the pool.
    void RemoveBubble(ActorPackBubble* _bubble);
    void RemoveLinkedGroup(Cell _cell);
    // Spinning boards: the bubbles carried out of the playfield pop.
    void PopOutOfPlayfield();

    // Board changes and pops.

    void ApplyBoardChanges(BoardChangeLists& _lists, bool& _consumed, bool& _dropsNeeded, const BubbleType& _shot);
    void PopBubble(ActorPackBubble* _bubble, BubblePopInfo& _info) override;
    void PopBubbleQuietly(ActorPackBubble* _bubble, bool _value) override;
    void Explode(const PuzzleBoardExplosionData& _data, bool _dropAfter);
    void BlastColour(int32_t _colour, Cell _centre, int32_t _kind, bool _dropAfter);
    // Interaction types 0-4 of the interaction tables; any other stops the program.
    void ProcessBubbleInteraction(uint32_t _interaction, ActorPackBubble* _bubble, const BubbleType& _type,
                                  float _delay);
    bool ClearAdjacentColourGroups(ActorPackBubble* _bubble) override;
    void SpreadConversions(ActorPackBubble* _bubble) override;
    void SetBubbleAt(Cell _cell, const BubbleType& _type) override;
    void UnlockNeighbours(Cell _cell, int32_t _steps) override;
    // Placed bubbles equal to the pattern (-1 in kind, colour or flags matches any).
    void FindBubbles(std::vector<ActorPackBubble*>& _out, const BubbleType& _pattern, bool _includeCovered);
    Cells NeighbourInteractionCells(Cell _cell, BubbleTest _test);
    void NeighbourTargets(Cell _cell, Cells& _out);
    bool GroupHas(const ActorPackBubble* _bubble, BubbleTest _test);
    void RemoveCellsPassing(Cells& _cells, BubbleTest _test);
    // (0, 0) when none.
    Cell FindNeighbourOfColour(Cell _cell, int32_t _colour, BubbleTest _test);

    bool IsExtra2048(const ActorPackBubble* _bubble) const;
    bool IsLocked(const ActorPackBubble* _bubble) const;
    bool IsKind19(const ActorPackBubble* _bubble) const;
    bool IsFreeColourBubble(const ActorPackBubble* _bubble) const;
    bool IsCovered(const ActorPackBubble* _bubble) const;
    bool IsKind51(const ActorPackBubble* _bubble) const;
    bool IsKind21Or22(const ActorPackBubble* _bubble) const;
    // Kinds 9, 60, 68, 69, and kind 1 unless locked.
    bool IsColourBubble(const ActorPackBubble* _bubble) const;

    // Queries.

    int16_t GetFirstLiveRow() const;
    bool IsInsideBoard(Cell _cell) const;
    ActorPackBubble* GetNeighbourBubble(Cell _cell, int32_t _direction) const;
    ActorPackBubble* GetPackBubbleAt(Cell _cell) const;
    ActorPackBubble* GetBubbleAt(Cell _cell) override { return GetPackBubbleAt(_cell); }
    int32_t GetKindAt(Cell _cell) const;
    bool IsOnBoardAt(Cell _cell) const;
    bool HasBubbleAt(Cell _cell) const;
    bool ForecastHasBubbleAbove(int32_t _column) const;
    bool GetGridParity() const;
    void RefreshBubbleAt(Cell _cell);
    void AddPendingRemoval(Cell _cell);
    int32_t CountEmptyTopRowCells() const;
    bool IsBoardNonEmpty() const;
    bool PickRandomLowCell(const Cells& _excluded, Cell& _cell) const;
    int32_t CountPlacedBubbles() const;
    int32_t CountSpecialBubbles() const;
    // The largest row of a placed bubble; 0 on an empty board.
    int16_t GetLowestRow() const;
    // The rows in use: one more than the lowest row of an on-board bubble.
    int32_t LowestOccupiedRow() const;
    int32_t CountOnBoardFromRow(int32_t _row) const;
    uint32_t CountPendingPackEvents() const;
    // The cell, then every cell up to _rings away, breadth first.
    void GetCellsInRings(Cell _cell, int32_t _rings, Cells& _out) const;
    bool TryAddRingCell(Cell _cell, int32_t _distance, std::vector<std::pair<int32_t, Cell>>& _queue,
                        std::vector<Cell>& _visited) const;
    // A linked child's parent; any other bubble is its own.
    ActorPackBubble* ResolveLinkParent(ActorPackBubble* _bubble) const;
    void CollectLinkedGroup(Cell _cell, Cells& _out) const;
    bool IsGroupInPlay(ActorPackBubble* _bubble) const;

    // Per-frame steps and scrolling.

    // First board step of a frame: pops waiting for their animation.
    void ProcessPendingPops();
    // Last board step of a frame: the drop asked for during the frame.
    void DropPendingFloaters();
    void UpdatePackEvents(uint32_t _dt);
    void UpdateDirectedLineTimer(uint32_t _dt);
    // After a shot: scrolls when the lowest row left the visible span; true when a scroll started.
    bool UpdateScroll(bool _force);
    // Row shifts (PuzzleBoardModelRowShifts.cpp).

    // Shifts |_count| rows, up for a positive count (the top row leaves into
    // the forecast, once the row offset has reached 2), down for a negative
    // one (a row comes back). Returns, and writes to _scrolling, whether the
    // scroll goes on (UpdateScroll(true) after the shift).
    bool ShiftBoardRows(int32_t _count, const BoardGeometry& _geometry, bool& _scrolling);
    void ShiftCountdownCells(int16_t _delta);
    void PushTopRowToForecast();
    // The cell's bubble, its loose and tied falling bubbles (and a linked
    // child's parent) are written to the forecast cell; the bubble leaves the
    // board unless it is a parent whose children stay. Nothing for a forecast
    // cell outside the page.
    void StoreBubbleInForecast(Cell _cell, Cell _forecastCell);
    // The forecast row under the board fills the bottom row; nothing past the page.
    void FillBottomRow(const BoardGeometry& _geometry);
    void FillTopRow(const BoardGeometry& _geometry);
    void ReadBubbleFromForecast(const BoardGeometry& _geometry, Cell _cell, Cell _forecastCell);
    void ReleaseTopRowFreeBubbles();

    // Each kind-65 bubble turns to a new direction.
    void ReaimDirectedLines();
    void AddDirectedLine(ActorPackBubble* _bubble);
    // A countdown ran out: every bubble flies to the cell.
    void GatherBubblesAt(Cell _cell);
    // After a scroll: the loose bubbles fall.
    void ReleaseFreeBubbles();
    // The countdowns tick once; false when one expired.
    bool TickCountdowns();

    // The effects of special bubbles (pack events and landings); they take
    // effect with the Specials code.

    void SpreadFromBubble(ActorPackBubble* _bubble) override;
    void ApplyLavaBubbleChanges(ActorPackBubble* _bubble) override;
    void DamageBubble(ActorPackBubble* _bubble, uint32_t _hits) override;
    void ActivateKind37(ActorPackBubble* _bubble) override;
    void BurstPack(Cell _cell, int32_t _value) override;
    void ActivateKind11(ActorPackBubble* _bubble) override;
    void ActivateKind64(ActorPackBubble* _bubble) override;
    void ActivateKind65(ActorPackBubble* _bubble) override;
    void QueueBubbleEvent(ActorPackBubble* _bubble, int32_t _radius, int32_t _quiet) override;
    void FlushBubbleEvents() override;
    bool ClearMarkedBubbles() override;
    void PrimeBubble(ActorPackBubble* _bubble) override;
    void OnBurstDone() override;
    // The board view's overlays have all played: the shot queue looks at the board again.
    void OnOverlaysDone();
    void RecordActivationStats(const BubbleType& _type) override;
    void DamageFlaggedBubble(ActorPackBubble* _bubble, Cell _cell, float _strength) override;
    void AttachOverlay(Cell _cell) override;
    void ApplyPairCode(int32_t _code, ActorPackBubble* _target, const BubbleType& _source, uint32_t _delay,
                       bool _popWhenDone);
    // What paint takes: the last shot when it was a plain bubble, else the fallback of its colour.
    BubbleType GetPaintType() const;
    // The splash's reaction on one target (from the source's cell and descriptor): pair codes
    // 1 and 2 react, else plain targets (and code 5) take the paint.
    void SplashBubble(ActorPackBubble* _target, Cell _sourceCell, const BubbleType& _source, const BubbleType& _paint);
    // The target turns into the paint; its old look pops while it stays.
    void PaintBubble(ActorPackBubble* _target, const BubbleType& _paint);
    // A hit from afar, delayed 60 ms a cell of distance; never on the boss's parts.
    void RemoteHit(ActorPackBubble* _target, ActorPackBubble* _source);
    // A plain bubble falls, primes or goes off, by its extra; other kinds stay.
    void TriggerPlainBubble(ActorPackBubble* _bubble, uint32_t _delay);
    // Rays (PuzzleBoardModelRays.cpp).

    // The distinct cells met from _start along _direction (a unit vector) in
    // 8-pixel steps, while inside the walls and between the ceiling and row 16.
    Cells CastRay(const Engine::Vec2& _start, const Engine::Vec2& _direction);

    // Shot preview (PuzzleBoardModelPreview.cpp).

    // The cells the shot of _shotKind would act on, landing in _landingCell
    // after touching the bubble in _hitCell along the aim's last segment.
    ShotPreview TraceAim(Cell _hitCell, Cell _landingCell, int32_t _shotKind, const Engine::StraightLine& _aimSegment);
    // CastRay from the segment's end on in its direction.
    Cells CellsAlongSegment(const Engine::StraightLine& _segment);
    void SplitAlongSegment(const Engine::Vec2& _a, const Engine::Vec2& _b, Cells& _occupied, Cells& _empty);
    // A shot passing through up to _maxBubbles bubbles (with their linked
    // groups), bouncing off the side walls (on boss levels the ceiling too) up
    // to _bounces times; adds to the preview's lists.
    void TracePiercingShot(Cell _hitCell, const Engine::StraightLine& _segment, int32_t _maxBubbles,
                           int32_t _bounces, ShotPreview& _preview);
    // The 4 x 4 rhombus above the landing cell: bubbles it paints, and its empty cells.
    void GetRhombusCells(Cell _landingCell, ShotPreview& _preview);
    // Of the colours of the bubbles around the cell that pass the test, the
    // one with the most bubbles on the board (the first met on a tie); 0 for none.
    int32_t DominantNeighbourColour(Cell _cell, BubbleTest _test);
    int32_t CountOnBoardOfColour(int32_t _colour) const;
    // Every on-board bubble's cell of the colour a strike takes (the hit
    // bubble's, else the dominant one around the landing cell); empty for none.
    Cells GetColourTargetCells(Cell _landingCell, Cell _hitCell);
    // The in-play bubbles of the hit bubble's type, as a same-kind strike finds them.
    void CollectSameTypeBubbles(Cell _hitCell, std::vector<ActorPackBubble*>& _out);
    // What a colour seed (shot kinds 9 and 69) counts as a colour to match.
    bool IsColourMatchTarget(const ActorPackBubble* _bubble) const;

    // The landing effect of shot kinds 13, 41, 48, 49, 55, 57, 59, 61, 69 and
    // 70; true when it counts as special (kind 69).
    bool ApplyLandingEffect(ActorPackBubble* _source, const PackHitEvent& _hit, BoardChangeLists& _lists);
    // Kind 41's landing: every bubble of the touched bubble's type reacts or pops, staggered by distance.
    void StrikeSameKind(ActorPackBubble* _source, Cell _touchedCell, BoardChangeLists& _lists);

    // State.

    PuzzleHexGrid& GetGrid() { return *m_grid; }
    const PuzzleHexGrid& GetGrid() const { return *m_grid; }
    PuzzleBoardForecaster& GetForecaster() { return *m_forecaster; }
    const PuzzleBoardForecaster& GetForecaster() const { return *m_forecaster; }
    PackEventManager& GetPackEventManager() { return *m_packEventManager; }
    GridSize GetGridSize() const { return m_gridSize; }
    int16_t GetRowOffset() const { return m_rowOffset; }
    void SetRowOffset(int16_t _rows) { m_rowOffset = _rows; }
    int16_t GetVisibleRows() const { return m_visibleRows; }
    uint32_t GetDropStamp() const { return m_dropStamp; }
    bool IsDropCheckPending() const { return m_dropCheckPending; }
    bool IsScrollEnabled() const { return m_scrollEnabled; }
    void SetScrollEnabled(bool _on) { m_scrollEnabled = _on; }
    void SetIntroMode(bool _on) { m_introMode = _on; }
    void SetStrictScroll(bool _on) { m_strictScroll = _on; }
    void SetScrollMargins(int16_t _down, int16_t _up);
    int32_t GetLevelKind() const { return m_levelKind; }
    int32_t GetBoardHeight() const { return m_boardHeight; }
    void SetBoardHeight(int32_t _rows) { m_boardHeight = _rows; }
    PlayAreaWalls* GetCeilingHolder() const { return m_ceilingHolder; }
    const Cells& GetCountdownCells() const { return m_countdownCells; }
    // The placed bubbles of kind 38, 51, 54 or 65 (the only kinds listed).
    const Engine::Array<ActorPackBubble*>& GetBubblesOfKind(int32_t _kind) const;
    void AddPendingPop(ActorPackBubble* _bubble) { m_pendingPops.push_back(_bubble); }
    const Engine::Vec2& GetLastShotPosition() const { return m_lastShotPosition; }

private:
    // A bubble that is on the board (not empty, not falling or flying).
    static bool IsPlaced(const ActorPackBubble* _bubble);
    // The width between the side walls; without walls (a bare board) the design view's.
    float GetWallsWidth() const;

    using BubbleList = Engine::Array<ActorPackBubble*>;

    // The placed bubbles of these kinds are kept in lists of their own.
    static constexpr int32_t kListedKinds[] = {51, 54, 38, 65};

    void RebuildFromForecast(int16_t _shift);
    void ScrollDownIfRoom();
    void ScrollUpIfRoom();
    void PickDirection(ActorPackBubble* _bubble);
    // The directed line reaching a bubble: specials go off, plain ones take the paint.
    void LineHit(ActorPackBubble* _bubble, const BubbleType& _paint, uint32_t _delay);
    BubbleList* ListOfKind(int32_t _kind) const;
    // Listed kinds join their list once.
    void AddToKindList(ActorPackBubble* _bubble);
    // The grid's actor at the cell, or a fresh one from the pool entered there.
    ActorPackBubble* TakeBubbleAt(Cell _cell);
    void OnLandingNeighbour(ActorPackBubble* _bubble, void* _lists);
    void OnUnlockNeighbour(ActorPackBubble* _bubble, void* _steps);
    void OnCoveredCellVisited(ActorPackBubble* _bubble, void* _cell);
    void CountDownSpreaders();
    void SwallowShot(ActorPackBubble* _bubble, bool _statistics);
    void PopByPower(ActorPackBubble* _bubble, const Engine::Vec2& _position, int32_t _delaySteps, int32_t _style,
                    int32_t _effectArg);
    void PopWithStyle(ActorPackBubble* _bubble, int32_t _style, bool _notifiesCell);
    // The cell's bubble leaves the board as a falling bubble with the descriptor.
    // The descriptor is a copy: callers pass the bubble's own, which this empties.
    void ReleaseCell(Cell _cell, const Engine::Vec2& _velocity, BubbleType _type, float _level, float _maxLevel);
    void ClearForecastCellAt(Cell _cell);
    bool IsInsideForecast(Cell _cell) const;
    static void PlaySound(int32_t _soundId);
    // The boss parts, which nothing pops.
    static bool IsBossKind(int32_t _kind) { return _kind == 19 || _kind == 67; }
    // The preview of a colour strike (shot kind 48).
    void TraceColourStrike(Cell _hitCell, Cell _landingCell, ShotPreview& _preview);

    bool m_kind65Seen = false;
    std::unique_ptr<HexConnectedCrawler> m_connectedCrawler;
    std::unique_ptr<HexRotatedConnectionCrawler> m_rotatedConnectionCrawler;
    std::unique_ptr<HexMatchCrawler> m_matchCrawler;
    std::unique_ptr<HexNeighbourCrawler> m_landingScanCrawler;
    std::unique_ptr<HexNeighbourCrawler> m_unlockCrawler;
    std::unique_ptr<HexHoveringBlockerCrawler> m_coverCrawler;
    std::unique_ptr<PuzzleHexGrid> m_grid;
    std::unique_ptr<PuzzleBoardForecaster> m_forecaster;
    IPuzzleBoardModelCB* m_listener;
    PackBubblePool* m_actorPool;
    std::unique_ptr<PackEventManager> m_packEventManager;
    PlayAreaWalls* m_ceilingHolder;
    uint32_t m_dropStamp = 1;
    int16_t m_scrollDownMargin = 0;
    int16_t m_scrollUpMargin = 0;
    int16_t m_rowOffset = 0;
    int16_t m_visibleRows = 0;
    bool m_unshiftedParity;
    bool m_scrollEnabled = false;
    bool m_dropCheckPending = false;
    bool m_introMode = false;
    bool m_strictScroll = true;
    int32_t m_levelKind;
    Cell m_rotationCentreCell;
    Engine::Vec2 m_lastHitPosition{0.0f, 0.0f};
    Engine::Vec2 m_lastShotPosition{0.0f, 0.0f};
    GridSize m_gridSize;
    Engine::Array<PuzzleBoardExplosionData> m_explosionQueue;
    Cells m_countdownCells;
    Cells m_pendingRemovals;
    Engine::Map<int32_t, BubbleList*> m_bubblesByKind;
    std::vector<ActorPackBubble*> m_pendingPops;
    BubbleType m_lastShotType;
    BubbleType m_paintFallback;
    Engine::Timer m_timer;
    int32_t m_boardHeight = 0;
    std::vector<ActorPackBubble*> m_heldBubbles;
};

} // namespace Kelvane::Fizzgrove
