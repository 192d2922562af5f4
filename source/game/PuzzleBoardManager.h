#pragma once
#include "engine/Core/Vector.h"
#include "source/gui/IGameComponent.h"
#include "source/game/base/IHoveringBlockerManagerCB.h"
#include "source/game/IPackAnimatorCB.h"
#include "source/game/IPackInfoCB.h"
#include "source/game/IPuzzleBoardModelCB.h"
#include "source/game/IPuzzleBoardViewCB.h"
#include "source/game/PuzzleBoardModel.h"
#include "source/game/ShotQueue.h"
#include "source/game/actors/IFallingBubbleBoard.h"

#include <cstdint>
#include <memory>

class b2Body;

namespace Kelvane::Engine {
class Node;
}

namespace Kelvane::Fizzgrove {

class ActorCeiling;
class BoardGeometry;
class BoardRotationLink;
class BubbleGraphicsNode;
class HoveringBlockerManager;
class IPackColliderFactory;
class IPuzzleBoardCB;
class IPuzzleBoardRotationCB;
class InfiniteLevelManager;
class MapDescriptionLevelDetails;
class PackAnimationsManager;
class PackBubblePool;
class PuzzleBoardView;
class SquidgyPackManager;
struct PackHitEvent;
struct ScrollInfo;

// The board of one level: owns the board model, its view, the geometry, the
// spawn logic, the launcher's shot queue, the board-bubble actors and the
// pack's animation and blocker managers. Every report of these reaches the
// manager, which updates the view and the bubbles' colliders, or relays it to
// its owner (the level, through IPuzzleBoardCB). The owner hands it the shot
// contacts it queued, one frame later, through ProcessHit and TryAttachShot.
// Everything runs on the main thread inside the frame update.
//
// Sections: the owner's operations (PuzzleBoardManager.cpp); the answers to the
// model, view, squash, pack-animation and blocker callbacks
// (PuzzleBoardManagerCallbacks.cpp); the scroll (PuzzleBoardManagerScroll.cpp).
class PuzzleBoardManager : public IGameComponent,
                           public IPackInfoCB,
                           public IPuzzleBoardModelCB,
                           public IPuzzleBoardViewCB,
                           public IPackAnimatorCB,
                           public IHoveringBlockerManagerCB,
                           public IFallingBubbleBoard {
public:
    using Cell = PositionTemplate<short>;
    using BubbleType = BubbleBase::BubbleType;
    using GridSize = PuzzleBoardModel::GridSize;

    static constexpr int32_t kRotatingObjective = 5;

    // _physics builds the board bubbles' colliders; _ceilingHolder (may be null)
    // holds the ceiling; the rotation link reads _rotation only on a rotating
    // board (objective type 5). The layers are borrowed.
    PuzzleBoardManager(IPackColliderFactory* _physics, IPuzzleBoardCB* _owner, IPuzzleBoardRotationCB* _rotation,
                       PlayAreaWalls* _ceilingHolder, GridSize _gridSize, int32_t _cellWidth,
                       const Engine::Vec2& _origin, int32_t _objectiveType, int32_t _levelKind,
                       Cell _rotationCentreCell, Engine::Node* _boardLayer, Engine::Node* _frontLayer,
                       Engine::Node* _topLayer);
    ~PuzzleBoardManager() override;
    PuzzleBoardManager(const PuzzleBoardManager&) = delete;
    PuzzleBoardManager& operator=(const PuzzleBoardManager&) = delete;

    // The owner's operations.

    // A turned board moves the bubbles' pictures to their bodies; then the view
    // and the managers step.
    void Update(uint32_t _dtMs) override;
    // Builds the level's board from its details; a generated level takes its
    // pages from _infiniteLevels' list. False, logged, when the level's board
    // does not read (the board stays empty).
    bool LoadLevel(const MapDescriptionLevelDetails& _details, const InfiniteLevelManager* _infiniteLevels);
    void ResetBoard();
    // Applies a queued contact; false when its touched cell is empty or its
    // attach cell is taken (nothing changes). _acted: a power shot met kind 8,
    // or a type-1 hit acted.
    bool ProcessHit(const PackHitEvent& _event, bool& _acted);
    // Attaches the shot at its shot cell; true for a power shot, which changes
    // nothing; false when a bubble is already there.
    bool TryAttachShot(const PackHitEvent& _event);
    void ProcessPendingPops();
    // The scroll's frame step: the model's scroll check, then, while a scroll
    // runs, row shifts as the board's top edge passes the target, and the
    // bubbles' pictures follow their bodies.
    void ScrollStep();
    void DropPendingFloaters();
    bool IsCellOccupiedAt(const Engine::Vec2& _position);
    bool CanAttachAt(const Engine::Vec2& _position);
    // Wildcard shots (kinds 33 and 56) first take the next queued bubble, or a
    // random colour; _shotType keeps the replacement.
    bool LandShotAtTop(BubbleType& _shotType, const Engine::Vec2& _position);
    PuzzleBoardBubble* GetBubbleAt(Cell _cell) const override;
    bool IsOnBoardAt(Cell _cell) const;
    bool IsInsideBoard(Cell _cell) const;
    // The centre bubble's node on a rotating board; null otherwise.
    BubbleGraphicsNode* GetForecastBubble() const;
    // The aim's preview as highlight type _highlightType (one per aim line):
    // what the shot of _shotKind would act on. The type is cleared before it is traced again.
    void TraceAim(int32_t _highlightType, Cell _hitCell, Cell _landingCell, int32_t _shotKind,
                  const Engine::StraightLine& _aimSegment);
    void ClearAimHighlight(int32_t _type);
    // Scroll speeds: 1.5 and 3.0 in play; the intro's progress (0 to 1) gives
    // 1 to 5, and reaching 5 tells the pack animations.
    void SetNormalScrollSpeed();
    void SetFastScrollSpeed();
    void SetMaxIntroScrollSpeed();
    void SetIntroScrollSpeed(float _progress);
    float GetScrollSpeed() const { return m_scrollSpeed; }
    const ScrollInfo& GetScrollInfo() const { return *m_scrollInfo; }
    // The pixel y of row 0's bodies, or of the ceiling guard without any.
    float GetBoardTop() const;
    PackAnimationsManager& GetPackAnimations() { return *m_packAnimationsManager; }
    bool IsScrollEnabled() const;
    void SetScrollEnabled(bool _on);
    void SetIntroMode(bool _on);
    bool HasForecastRows() const;
    int32_t CountBubbles() const;
    int32_t CountSpecialBubbles() const;
    uint32_t CountPendingPackEvents() const;
    void RefreshBoard();
    // The bubble animations' pop-started listener: the cell's popped mark ends.
    void OnBubbleAnimationDone(const Cell* _cell, const BubbleType* _type);
    void OnShotTouchedPackBubble(Cell _cell, Cell _targetCell, const Engine::Vec2& _cellCentre,
                                 const Engine::Vec2& _direction, float _shotValue);
    void OnShotHitsMultiHitBubble(Cell _cell, Cell _targetCell, const Engine::Vec2& _cellCentre,
                                  const Engine::Vec2& _direction, bool _withImpact, float _shotValue);
    void PlayHitWave(Cell _cell, uint32_t _repeats, uint32_t _period, float _fromScale, float _toScale);
    // A type-3 hit: the views are shown again with their bodies placed.
    void OnUnattachedShot(const PackHitEvent& _event);
    // A falling bubble's fall ended on _contact (null: off the screen).
    void OnFallingBubbleLanded(const BubbleType& _type, IActor* _contact);
    int32_t ClearBoardBubbles(const Engine::Vec2& _position);

    // The shot queue's operations, forwarded.
    void AdvanceQueue(int32_t _shotsLeft, bool _forceRandom) { m_shotQueue->AdvanceQueue(_shotsLeft, _forceRandom); }
    bool IsQueueEntryUsable(const BubbleType& _type, bool _recount)
    {
        return m_shotQueue->IsQueueEntryUsable(_type, _recount);
    }
    void FillQueue(bool _forceRandom) { m_shotQueue->FillQueue(_forceRandom); }
    void RollReserve(bool _forceRandom) { m_shotQueue->RollReserve(_forceRandom); }
    void NextShotTypeInto(BubbleType& _out, bool _forceRandom) { m_shotQueue->NextShotTypeInto(_out, _forceRandom); }
    static void CopyShotType(BubbleType& _out, const BubbleType& _in) { ShotQueue::CopyShotType(_out, _in); }
    void SkipEmptyEntries() { m_shotQueue->SkipEmptyEntries(); }
    const BubbleType& GetCurrentEntry() const { return m_shotQueue->GetCurrentEntry(); }
    const BubbleType& PeekNextEntry() const { return m_shotQueue->PeekNextEntry(); }
    const BubbleType& GetReserveEntry() const { return m_shotQueue->GetReserveEntry(); }
    const std::vector<BubbleType>& GetQueueEntries() const { return m_shotQueue->GetQueueEntries(); }
    void CopyOtherEntries(std::vector<BubbleType>& _out) const { m_shotQueue->CopyOtherEntries(_out); }
    bool ContainsShotType(const BubbleType& _type, bool _skipCurrent) const
    {
        return m_shotQueue->ContainsShotType(_type, _skipCurrent);
    }
    const BubbleType& GetCurrentBackup() const { return m_shotQueue->GetCurrentBackup(); }
    const BubbleType& GetReserveBackup() const { return m_shotQueue->GetReserveBackup(); }
    BubbleType GetBackupEntry(int32_t _index) const { return m_shotQueue->GetBackupEntry(_index); }
    void SetCurrentEntry(const BubbleType& _type) { m_shotQueue->SetCurrentEntry(_type); }
    void SetReserveEntry(const BubbleType& _type) { m_shotQueue->SetReserveEntry(_type); }
    void SetQueueEntries(const std::vector<BubbleType>& _entries) { m_shotQueue->SetQueueEntries(_entries); }
    void SetEntry(const BubbleType& _type, int32_t _index, bool _random) { m_shotQueue->SetEntry(_type, _index, _random); }
    void ClearCurrentEntry() { m_shotQueue->ClearCurrentEntry(); }
    int32_t GetRandomColour() { return m_shotQueue->GetRandomColour(); }
    int32_t GetBoardRandomColour() { return m_shotQueue->GetBoardRandomColour(); }
    // Also tells the owner when an entry changed.
    bool RefreshForBoard();

    PuzzleBoardModel& GetModel() { return *m_model; }
    HoveringBlockerManager& GetHoveringBlockerManager() { return *m_hoveringBlockerManager; }
    BoardGeometry& GetGeometry() { return *m_geometry; }
    PuzzleBoardView& GetView() { return *m_view; }
    ShotQueue& GetShotQueue() { return *m_shotQueue; }
    BubbleLogic& GetLogic() { return *m_bubbleLogic; }
    bool IsRotating() const { return m_rotating; }

    // IPackInfoCB (GetParity also answers IPuzzleBoardViewCB).

    bool GetParity() override;
    bool IsCellOccupied(Cell _cell) override;
    bool IsCollectCell(Cell _cell) override;
    bool HasTiedFallingActors(Cell _cell) override;
    void PushFallingBubbles(Cell _cell, const Engine::Vec2& _velocity) override;
    void OnPackInfoIdle() override {}
    bool HasFallingBubble(Cell _cell) override;

    // IFallingBubbleBoard (GetBubbleAt and IsCellOccupied above).

    bool IsValidCell(Cell _cell) const override { return IsInsideBoard(_cell); }
    Cell WorldToGrid(const Engine::Vec2& _pixel) const override;
    Engine::Vec2 GridToWorld(Cell _cell) const override;
    // Passed on as a fall that ended on the bucket (null: off the screen).
    void OnFallingBubbleRemoved(const BubbleType& _type, ActorBucket* _lastBucket) override;

    // IPuzzleBoardViewCB.

    void EnableScroll() override;
    void GetActiveColours(Engine::Array<int32_t>& _colours) override;

    // IPackAnimatorCB.

    void OnPackAnimationStep(Cell _cell, float _scale) override;

    // IHoveringBlockerManagerCB.

    bool FindFreeCell(const Engine::Array<Cell>& _occupied, Cell& _out) override;
    void MoveBlocker(HoveringBlocker* _blocker, const Cell& _from, const Cell& _to, int32_t _delayMs) override;
    Engine::Vec2 GetCellPosition(Cell _cell) override;

    // IPuzzleBoardModelCB.

    bool OnBoardSettled() override;
    void OnBoardChanged(bool _withPosition) override;
    void OnBubbleChanged(ActorPackBubble* _bubble, Cell _cell, bool _withPosition) override;
    void OnBubbleAttached(Cell _cell, ActorPackBubble* _bubble) override;
    void OnMatch(const Engine::Vec2& _position, const BubbleType& _shot, int32_t _count, int32_t _bounces,
                 int32_t _info) override;
    void OnNoMatch(const BubbleType& _shot, Cell _cell, bool _quiet) override;
    void OnBoardChange(const BubbleType& _type, Cell _cell, int32_t _value, int32_t _colour) override;
    void OnAreaCellHit(Cell _cell, Cell _centre, int32_t _distance) override;
    void OnBubblePopped(const BubblePopInfo& _info) override;
    void OnBubbleReleased(Cell _cell, const Engine::Vec2& _velocity, const BubbleType& _type, float _level,
                          float _maxLevel) override;
    void SpawnFallingBubbleAt(Cell _cell, const BubbleType& _type, const Engine::Vec2& _offset,
                              float _angle) override;
    void OnBubblesDropped(int32_t _count, const Engine::Vec2& _position) override;
    void OnBubbleTransferred(Cell _from, Cell _to, int32_t _order, const BubbleType& _type) override;
    void ScrollDown(bool _atLimit, int16_t _rowShift, int16_t _rowOffset) override;
    void ScrollUp(bool _atLimit, int16_t _rowShift, int16_t _rowOffset) override;
    void OnRowsShifted(int16_t _rowShift, int16_t _rowOffset, float _remaining) override;
    void PlayCellAnimation(uint32_t _assetId, Cell _cell, uint32_t _delay) override;
    void PlayPopNode(const BubbleType& _type, Cell _cell, uint32_t _delay) override;
    void PlayBubblePopEffect(const Engine::Vec2& _position, const BubbleType& _type) override;
    void ShiftPulsesUp(int32_t _rows) override;
    void ShiftPulsesDown(int32_t _rows) override;
    bool IsScrolling() override;
    void OnForecastingChanged() override;
    void OnBossCellFound(Cell _cell) override;
    void ShowBubble(ActorPackBubble* _bubble) override;
    void OnCoveredCellHit(Cell _cell) override;
    bool IsCoveredByBlocker(Cell _cell) override;
    void GetHoveringBlockerCells(Engine::Array<Cell>& _cells) override;
    void OnCellCleared(Cell _cell, uint32_t _delay) override;
    void SquashPack(Cell _cell, int32_t _radius, float _amplitude) override;
    void GetScrollRemaining(float& _remaining, float& _target) override;
    void AddDirectedLineBubble(ActorPackBubble* _bubble) override;
    void OnBubbleStruck(ActorPackBubble* _bubble, Cell _cell, float _strength) override;
    void OnLinkedBubbleRemoved(ActorPackBubble* _bubble) override;
    void PlayCellEffect(uint32_t _assetId, Cell _cell, int32_t _colour, uint32_t _delay, int32_t _soundId) override;
    HoveringBlocker* GetHoveringBlockerAt(Cell _cell) override;
    int32_t GetObjectiveType() override;
    void OnDirectionChanged(Cell _cell, int32_t _direction) override;
    void OnCoreHit(Cell _cell, int32_t _kind) override;
    void PulseCountdown(Cell _cell, uint32_t _period, uint32_t _randomGap, float _fromScale, float _toScale) override;
    void UpdateCountdownPulse(Cell _cell, uint32_t _period, float _fromScale, float _toScale) override;
    void StopPulse(Cell _cell) override;
    void HideBubble(Cell _cell) override;
    Engine::Vec2 GetCellPosition(Cell _cell, bool _rotated) override;
    Cell WorldToCell(const Engine::Vec2& _position) override;
    // The cell's pixel centre lies within x 16..624 and y 70..640.
    bool IsCellOnScreen(Cell _cell) override;
    void OnBubbleCreated(Cell _cell, ActorPackBubble* _bubble) override;
    void AddFreeBubble(ActorPackBubble* _bubble, const FreeBubbleInfo& _info) override;
    void OnBubbleRemoved(ActorPackBubble* _bubble) override;
    bool FindFallingBubbles(Cell _cell, Engine::Array<IActor*>& _actors) override;
    void OnShotAttached(Cell _cell, Cell _targetCell, const Engine::Vec2& _cellCentre, const Engine::Vec2& _direction,
                        float _shotValue) override;
    BubbleType GetCurrentShotType() override;
    int32_t GetCurrentColour() override;
    int32_t GetTransformValue() override;
    bool RefreshShotQueue() override;
    void OnTimeBonus(Cell _cell, int32_t _step) override;
    void OnConversionLaunched(ActorPackBubble* _source, const BubbleType& _type, Cell _sourceCell, Cell _target,
                              uint32_t _delay) override;
    void PlayCollectEffectA(ActorPackBubble* _bubble, uint32_t _delay) override;
    void PlayCollectEffectB(ActorPackBubble* _bubble, uint32_t _delay) override;
    PhysicsWorld* GetPhysicsWorld() override;
    int32_t GetNextForecastPage() override;
    BubbleLogic* GetBubbleLogic() override;
    void OnSpecialBubbleTriggered(ActorPackBubble* _bubble, int32_t _data) override;
    void OnBubbleSet(ActorPackBubble* _bubble) override;
    void OnBlastCentre(const Engine::Vec2& _position, const BubbleType& _type, uint32_t _effectId) override;
    void ReleaseHeld(bool _idle) override;
    bool WantsHeldRelease() override;
    void AttachCellOverlay(Cell _cell) override;

private:
    // The bubble's picture follows its body on a turned board.
    void SyncBubbleViewToBody(ActorPackBubble* _bubble, Cell _cell, float _angle);
    // Collect animation A or B at the bubble's cell.
    Engine::FlashPlayerNode* PlayCollectEffect(ActorPackBubble* _bubble, uint32_t _assetId, uint32_t _delay);
    // A descriptor revealed by its bubble's first change shows what it hid.
    bool RevealHidden(ActorPackBubble* _bubble);
    void PlayCentreAnimation(int32_t _group);
    // Scrolling (PuzzleBoardManagerScroll.cpp).
    void StartScrollMotion(int32_t _direction, float _speed);
    void SetBoardVelocity(const Engine::Vec2& _velocity);
    b2Body* GetCeilingBody() const;
    // Also makes the geometry follow the moving board.
    bool IsScrollTargetReached();
    // True when the model goes on scrolling.
    bool ShiftRows(int16_t _rows, int32_t _direction);
    void FinishScroll();
    // The ceiling guard's lower edge goes to the top edge of row 0.
    void PlaceCeiling();

    IPuzzleBoardCB* m_owner;
    Engine::Node* m_boardLayer;
    std::unique_ptr<ScrollInfo> m_scrollInfo;
    std::unique_ptr<BoardGeometry> m_geometry;
    std::unique_ptr<BoardRotationLink> m_rotationLink;
    std::unique_ptr<PackBubblePool> m_actorPool;
    ActorCeiling* m_ceiling;
    std::unique_ptr<PuzzleBoardModel> m_model;
    std::unique_ptr<BubbleLogic> m_bubbleLogic;
    std::unique_ptr<PuzzleBoardView> m_view;
    std::unique_ptr<ShotQueue> m_shotQueue;
    std::unique_ptr<SquidgyPackManager> m_squidgyPackManager;
    std::unique_ptr<PackAnimationsManager> m_packAnimationsManager;
    std::unique_ptr<HoveringBlockerManager> m_hoveringBlockerManager;
    int32_t m_objectiveType;
    float m_lastAngle = 0.0f;
    float m_scrollSpeed = 1.5f;
    bool m_scrollMoving = false;
    // True while the model moves its rows between grid and forecast.
    bool m_shiftingRows = false;
    // Metres per second, physics y up.
    Engine::Vec2 m_scrollVelocity{0.0f, 0.0f};
    bool m_rotating;
    GridSize m_gridSize;
    Cell m_rotationCentreCell;
};

} // namespace Kelvane::Fizzgrove
