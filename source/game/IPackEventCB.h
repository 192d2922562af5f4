#pragma once
#include "engine/Core/Vector.h"
#include "source/common/PositionTemplate.h"
#include "source/game/levelfile/BubbleBase.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

class ActorPackBubble;
struct BubblePopInfo;

// What the pack events do to the board, implemented by the board model. The
// events call these when they run; the pack-event manager calls the two
// settle operations after a pass.
class IPackEventCB {
public:
    // Null when the cell is empty.
    virtual ActorPackBubble* GetBubbleAt(PositionTemplate<short> _cell) = 0;
    virtual void SetBubbleAt(PositionTemplate<short> _cell, const BubbleBase::BubbleType& _type) = 0;
    virtual void PopBubbleQuietly(ActorPackBubble* _bubble, bool _relayFlag) = 0;
    virtual void SpreadFromBubble(ActorPackBubble* _bubble) = 0;
    virtual void ApplyLavaBubbleChanges(ActorPackBubble* _bubble) = 0;
    virtual void DamageBubble(ActorPackBubble* _bubble, uint32_t _hits) = 0;
    virtual void ActivateKind37(ActorPackBubble* _bubble) = 0;
    virtual void BurstPack(PositionTemplate<short> _cell, int32_t _value) = 0;
    virtual void ActivateKind11(ActorPackBubble* _bubble) = 0;
    virtual void ActivateKind64(ActorPackBubble* _bubble) = 0;
    virtual void ActivateKind65(ActorPackBubble* _bubble) = 0;
    virtual void QueueBubbleEvent(ActorPackBubble* _bubble, int32_t _first, int32_t _second) = 0;
    virtual void FlushBubbleEvents() = 0;
    // (0, 0) means no position.
    virtual void DropFloatingBubbles(const Engine::Vec2& _position) = 0;
    // True when any bubble was marked.
    virtual bool ClearMarkedBubbles() = 0;
    virtual void PopBubble(ActorPackBubble* _bubble, BubblePopInfo& _info) = 0;
    virtual void PrimeBubble(ActorPackBubble* _bubble) = 0;
    virtual void OnBurstDone() = 0;
    virtual void RecordActivationStats(const BubbleBase::BubbleType& _type) = 0;
    virtual void DamageFlaggedBubble(ActorPackBubble* _bubble, PositionTemplate<short> _cell, float _strength) = 0;
    virtual void SpreadConversions(ActorPackBubble* _bubble) = 0;
    virtual bool ClearAdjacentColourGroups(ActorPackBubble* _bubble) = 0;
    // Makes the cell's bubble a falling one with the given descriptor and gauge.
    virtual bool ReleaseBubble(PositionTemplate<short> _cell, const Engine::Vec2& _velocity,
                               const BubbleBase::BubbleType& _type, float _level, float _maxLevel) = 0;
    // The board view's overlay animation at a cell (through the board manager).
    virtual void AttachOverlay(PositionTemplate<short> _cell) = 0;

protected:
    ~IPackEventCB() = default;
};

} // namespace Kelvane::Fizzgrove
