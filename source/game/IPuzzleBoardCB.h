#pragma once
#include "engine/Collections/Array.h"
#include "engine/Core/Vector.h"
#include "source/common/PositionTemplate.h"
#include "source/game/levelfile/BubbleBase.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

class ActorPackBubble;
class IActor;
class PhysicsWorld;
struct BubblePopInfo;

// The end-of-level drop of the bubbles left on the board reports to the level through this.
class IFinalBubbleDropCB {
protected:
    ~IFinalBubbleDropCB() = default;
};

// What the board manager reports to the level that owns it, in slot order.
// Most operations relay a board-model report unchanged (IPuzzleBoardModelCB
// names its arguments); positions are pixels of the design view.
class IPuzzleBoardCB : public IFinalBubbleDropCB {
public:
    using Cell = PositionTemplate<short>;
    using BubbleType = BubbleBase::BubbleType;

    // A bubble leaving the board to fall: its descriptor and the peeplet its picture showed.
    struct ReleasedBubble {
        BubbleType type;
        int32_t peepletVariant = 0;
    };

    // After the manager marked the bubble popped and hid it.
    virtual void OnBubblePopped(const BubblePopInfo& _info) = 0;
    // True once the level's end check has begun.
    virtual bool OnBoardSettled() = 0;
    virtual void OnMatch(const Engine::Vec2& _position, const BubbleType& _shot, int32_t _count, int32_t _bounces,
                         int32_t _info) = 0;
    virtual void OnNoMatch(const BubbleType& _shot, Cell _cell, bool _quiet) = 0;
    virtual void OnBoardChange(const BubbleType& _type, Cell _cell, int32_t _value, int32_t _colour) = 0;
    virtual void OnAreaCellHit(Cell _cell, Cell _centre, int32_t _distance) = 0;
    virtual void PlayBubblePopEffect(const Engine::Vec2& _position, const BubbleType& _type) = 0;
    virtual void OnBlastCentre(const Engine::Vec2& _position, const BubbleType& _type, uint32_t _effectId) = 0;
    // _velocity is the cell's pixel position when the model gave none.
    virtual void OnBubbleReleased(Cell _cell, const Engine::Vec2& _position, const Engine::Vec2& _velocity,
                                  const ReleasedBubble& _bubble) = 0;
    virtual void OnSpawnFallingBubble(const Engine::Vec2& _position, const BubbleType& _type,
                                      const Engine::Vec2& _offset, float _angle) = 0;
    virtual void OnBubblesDropped(int32_t _count, const Engine::Vec2& _position) = 0;
    virtual void OnBubbleTransferred(const Engine::Vec2& _from, const Engine::Vec2& _to, int32_t _order,
                                     const BubbleType& _type) = 0;
    // The board starts to move up (down) the screen.
    virtual void OnScrollDownStarted(bool _atLimit) = 0;
    virtual void OnScrollUpStarted(bool _atLimit) = 0;
    virtual void OnRowsScrolled(int32_t _rows, bool _downward) = 0;
    virtual void OnScrollFinished() = 0;
    virtual void OnForecastingChanged() = 0;
    virtual void OnBossCellFound(Cell _cell) = 0;
    // A falling bubble ended its fall on _contact (null: it left the screen).
    virtual void OnClockBubblePopped(const BubbleType& _type, IActor* _contact) = 0;
    // A multi-cell bubble of kind 15 to 18 was hit.
    virtual void OnCollectiblePopped(Cell _cell, int32_t _amount) = 0;
    // The falling bubbles tied to the cell.
    virtual bool CollectFallingBubblesAt(Cell _cell, Engine::Array<IActor*>& _actors) = 0;
    virtual bool HasFallingBubbleAt(Cell _cell) = 0;
    virtual void OnBubbleStruck(ActorPackBubble* _bubble, Cell _cell, float _strength) = 0;
    virtual void OnLinkedBubbleRemoved(ActorPackBubble* _bubble) = 0;
    // The shot queue replaced an entry whose colour left the board.
    virtual void OnShotQueueChanged() = 0;
    virtual void OnTimeBonus(Cell _cell, int32_t _step) = 0;
    virtual void OnConversionLaunched(ActorPackBubble* _source, const BubbleType& _type, Cell _sourceCell,
                                      Cell _target, uint32_t _delay) = 0;
    virtual void OnCollectEffectA(ActorPackBubble* _bubble, uint32_t _delay) = 0;
    virtual void OnCollectEffectB(ActorPackBubble* _bubble, uint32_t _delay) = 0;
    virtual void OnSpecialBubbleTriggered(ActorPackBubble* _bubble, int32_t _data) = 0;
    virtual void OnBubbleSet(ActorPackBubble* _bubble) = 0;
    virtual int32_t GetNextForecastPage() = 0;
    virtual int32_t GetObjectiveType() = 0;
    virtual PhysicsWorld* GetPhysicsWorld() = 0;
    // A bubble's picture left the board.
    virtual void UpdateEmptyTopCellsDisplay() = 0;
    virtual void SetBoardIdle(bool _idle) = 0;
    virtual bool IsAngerMeterCharged() = 0;

protected:
    ~IPuzzleBoardCB() = default;
};

} // namespace Kelvane::Fizzgrove
