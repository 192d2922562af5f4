#pragma once
#include "engine/Collections/Array.h"
#include "engine/Core/Vector.h"
#include "source/common/PositionTemplate.h"
#include "source/game/levelfile/BubbleBase.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

class ActorPackBubble;
class BubbleLogic;
class HoveringBlocker;
class IActor;
class PhysicsWorld;
struct BubblePopInfo;
struct FreeBubbleInfo;

// Everything the board model reports or asks outward, in slot order; the board
// manager implements it. The model relies only on what each comment says.
// Delays are milliseconds, positions pixels of the design view.
class IPuzzleBoardModelCB {
public:
    using Cell = PositionTemplate<short>;
    using BubbleType = BubbleBase::BubbleType;

    // True once the level's end check has begun (conversions are then skipped).
    virtual bool OnBoardSettled() = 0;
    // Every bubble's view shows its descriptor again.
    virtual void OnBoardChanged(bool _withPosition) = 0;
    virtual void OnBubbleChanged(ActorPackBubble* _bubble, Cell _cell, bool _withPosition) = 0;
    // A landed (or ticked) bubble is shown settled in its cell.
    virtual void OnBubbleAttached(Cell _cell, ActorPackBubble* _bubble) = 0;
    virtual void OnMatch(const Engine::Vec2& _position, const BubbleType& _shot, int32_t _count, int32_t _bounces,
                         int32_t _info) = 0;
    // _quiet: no feedback for the miss.
    virtual void OnNoMatch(const BubbleType& _shot, Cell _cell, bool _quiet) = 0;
    virtual void OnBoardChange(const BubbleType& _type, Cell _cell, int32_t _value, int32_t _colour) = 0;
    virtual void OnAreaCellHit(Cell _cell, Cell _centre, int32_t _distance) = 0;
    virtual void OnBubblePopped(const BubblePopInfo& _info) = 0;
    // A falling bubble takes the cell's place; (0, 0) velocity means none.
    virtual void OnBubbleReleased(Cell _cell, const Engine::Vec2& _velocity, const BubbleType& _type, float _level,
                                  float _maxLevel) = 0;
    virtual void SpawnFallingBubbleAt(Cell _cell, const BubbleType& _type, const Engine::Vec2& _offset,
                                      float _angle) = 0;
    virtual void OnBubblesDropped(int32_t _count, const Engine::Vec2& _position) = 0;
    // A bubble's picture flies from one cell to another, _order pop steps late.
    virtual void OnBubbleTransferred(Cell _from, Cell _to, int32_t _order, const BubbleType& _type) = 0;
    virtual void ScrollDown(bool _atLimit, int16_t _rowShift, int16_t _rowOffset) = 0;
    virtual void ScrollUp(bool _atLimit, int16_t _rowShift, int16_t _rowOffset) = 0;
    virtual void OnRowsShifted(int16_t _rowShift, int16_t _rowOffset, float _remaining) = 0;
    virtual void PlayCellAnimation(uint32_t _assetId, Cell _cell, uint32_t _delay) = 0;
    virtual void PlayPopNode(const BubbleType& _type, Cell _cell, uint32_t _delay) = 0;
    virtual void PlayBubblePopEffect(const Engine::Vec2& _position, const BubbleType& _type) = 0;
    virtual void ShiftPulsesUp(int32_t _rows) = 0;
    virtual void ShiftPulsesDown(int32_t _rows) = 0;
    // True while a scroll runs.
    virtual bool IsScrolling() = 0;
    virtual void OnForecastingChanged() = 0;
    virtual void OnBossCellFound(Cell _cell) = 0;
    virtual void ShowBubble(ActorPackBubble* _bubble) = 0;
    // The blocker over the cell reacts.
    virtual void OnCoveredCellHit(Cell _cell) = 0;
    virtual bool IsCoveredByBlocker(Cell _cell) = 0;
    virtual void GetHoveringBlockerCells(Engine::Array<Cell>& _cells) = 0;
    // Effects tied to the cell are released after the delay.
    virtual void OnCellCleared(Cell _cell, uint32_t _delay) = 0;
    virtual void SquashPack(Cell _cell, int32_t _radius, float _amplitude) = 0;
    virtual void GetScrollRemaining(float& _remaining, float& _target) = 0;
    virtual void AddDirectedLineBubble(ActorPackBubble* _bubble) = 0;
    virtual void OnBubbleStruck(ActorPackBubble* _bubble, Cell _cell, float _strength) = 0;
    virtual void OnLinkedBubbleRemoved(ActorPackBubble* _bubble) = 0;
    virtual void PlayCellEffect(uint32_t _assetId, Cell _cell, int32_t _colour, uint32_t _delay,
                                int32_t _soundId) = 0;
    virtual HoveringBlocker* GetHoveringBlockerAt(Cell _cell) = 0;
    virtual int32_t GetObjectiveType() = 0;
    // The kind-65 bubble's view turns to the direction (1-6).
    virtual void OnDirectionChanged(Cell _cell, int32_t _direction) = 0;
    // A multi-cell bubble of kind 15 to 18 was hit.
    virtual void OnCoreHit(Cell _cell, int32_t _kind) = 0;
    // Countdown pulses: period in ms and the scale range.
    virtual void PulseCountdown(Cell _cell, uint32_t _period, uint32_t _randomGap, float _fromScale,
                                float _toScale) = 0;
    virtual void UpdateCountdownPulse(Cell _cell, uint32_t _period, float _fromScale, float _toScale) = 0;
    virtual void StopPulse(Cell _cell) = 0;
    virtual void HideBubble(Cell _cell) = 0;
    // The pixel centre of the cell, turned with the board when _rotated.
    virtual Engine::Vec2 GetCellPosition(Cell _cell, bool _rotated) = 0;
    virtual Cell WorldToCell(const Engine::Vec2& _position) = 0;
    // The cell's pixel centre lies in the playfield.
    virtual bool IsCellOnScreen(Cell _cell) = 0;
    // The new bubble gets a view.
    virtual void OnBubbleCreated(Cell _cell, ActorPackBubble* _bubble) = 0;
    virtual void AddFreeBubble(ActorPackBubble* _bubble, const FreeBubbleInfo& _info) = 0;
    // The bubble's view goes.
    virtual void OnBubbleRemoved(ActorPackBubble* _bubble) = 0;
    virtual bool FindFallingBubbles(Cell _cell, Engine::Array<IActor*>& _actors) = 0;
    // The shot's flight ends at the cell.
    virtual void OnShotAttached(Cell _cell, Cell _targetCell, const Engine::Vec2& _cellCentre,
                                const Engine::Vec2& _direction, float _shotValue) = 0;
    // The shot queue's entry after the current one.
    virtual BubbleType GetCurrentShotType() = 0;
    // A colour for recolouring: the spawn logic's random colour.
    virtual int32_t GetCurrentColour() = 0;
    // A random colour among those on the board.
    virtual int32_t GetTransformValue() = 0;
    virtual bool RefreshShotQueue() = 0;
    // Announces a chained pop.
    virtual void OnTimeBonus(Cell _cell, int32_t _step) = 0;
    virtual void OnConversionLaunched(ActorPackBubble* _source, const BubbleType& _type, Cell _sourceCell,
                                      Cell _target, uint32_t _delay) = 0;
    virtual void PlayCollectEffectA(ActorPackBubble* _bubble, uint32_t _delay) = 0;
    virtual void PlayCollectEffectB(ActorPackBubble* _bubble, uint32_t _delay) = 0;
    virtual PhysicsWorld* GetPhysicsWorld() = 0;
    // The forecast page of an endless level to show next.
    virtual int32_t GetNextForecastPage() = 0;
    // The level's spawn logic.
    virtual BubbleLogic* GetBubbleLogic() = 0;
    // The view's effect for a special bubble going off; _data is the kind's own value (0 for none).
    virtual void OnSpecialBubbleTriggered(ActorPackBubble* _bubble, int32_t _data) = 0;
    virtual void OnBubbleSet(ActorPackBubble* _bubble) = 0;
    virtual void OnBlastCentre(const Engine::Vec2& _position, const BubbleType& _type, uint32_t _effectId) = 0;
    virtual void ReleaseHeld(bool _idle) = 0;
    virtual bool WantsHeldRelease() = 0;
    // The board view plays its overlay animation at the cell (a column blast's sweep).
    virtual void AttachCellOverlay(Cell _cell) = 0;

protected:
    ~IPuzzleBoardModelCB() = default;
};

} // namespace Kelvane::Fizzgrove
