#pragma once
#include "source/common/PositionTemplate.h"
#include "source/game/levelfile/BubbleBase.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

class ActorPackBubble;
class IPackEventCB;

// One deferred action on the pack: activating, damaging, dropping or bursting a
// board bubble, changing the bubble of a cell, or an overlay animation. The
// pack-event manager makes, merges, runs and deletes every event; an event acts
// through the board model's IPackEventCB. A bubble event whose bubble is no
// longer on the board does nothing.
class PackEvent {
public:
    // The event types; activation types follow the bubble's kind.
    enum eEvent : uint32_t {
        eEvent_Activate = 0, // any other kind: never run
        eEvent_ActivateStats = 1,
        eEvent_ActivateKind11 = 2,
        eEvent_ActivateKind36 = 3,
        eEvent_ActivateKind37 = 4,
        eEvent_PackBurst = 5,
        eEvent_ActivateKind5 = 6,
        eEvent_ActivateKind46 = 7,
        eEvent_ActivateKind47 = 8,
        eEvent_Prime = 9,
        eEvent_ActivateKind44 = 10,
        eEvent_ActivateKind51 = 11,
        eEvent_ActivateKind54 = 12,
        eEvent_ActivateKind64 = 13,
        eEvent_ActivateKind65 = 14,
        eEvent_Damage = 15,
        eEvent_GridBubbleChange = 16,
        eEvent_Drop = 17,
        eEvent_Burst = 18,
        eEvent_BubbleOverlay = 19,
        eEvent_PackOverlay = 20,
        eEvent_ActivateKind9 = 21,
        eEvent_Count = 22,
    };

    PackEvent(bool _isGridEvent, eEvent _type, bool _relayFlag, bool _popWhenDone, uint32_t _delay);
    virtual ~PackEvent() = default;
    PackEvent(const PackEvent&) = delete;
    PackEvent& operator=(const PackEvent&) = delete;

    // Takes in an equal event queued later: the sooner delay, both flags, one more merge.
    virtual void Merge(const PackEvent& _other);
    // The action, then its follow-up.
    virtual void Execute(IPackEventCB* /*_callback*/) {}
    virtual void Finish(IPackEventCB* /*_callback*/) {}
    virtual BubbleBase::BubbleType GetResultBubble() const { return BubbleBase::kEmptyType; }

    // Counts the delay down; true when the event is due (at once for a delay of
    // 0, even with _dt 0). A fired event is never due again.
    bool Update(uint32_t _dt);
    // Marks the event fired, then Execute and Finish.
    void Run(IPackEventCB* _callback);

    bool IsGridEvent() const { return m_isGridEvent; }
    eEvent GetType() const { return m_type; }
    uint32_t GetDelay() const { return m_delay; }
    uint32_t GetMergeCount() const { return m_mergeCount; }
    bool GetPopWhenDone() const { return m_popWhenDone; }
    bool HasFired() const { return m_fired; }
    bool GetRelayFlag() const { return m_relayFlag; }

protected:
    const bool m_isGridEvent;
    const eEvent m_type;
    uint32_t m_delay;
    uint32_t m_mergeCount = 1;
    bool m_popWhenDone;
    bool m_fired = false;
    bool m_relayFlag;

private:
    friend class PackEventManager;
    // Taken out of the queue while a pass runs; deleted when the pass ends.
    bool m_removed = false;
};

// An event on one board bubble (not owned).
class PackEventBubble : public PackEvent {
public:
    PackEventBubble(ActorPackBubble* _bubble, eEvent _type, bool _relayFlag, bool _popWhenDone, uint32_t _delay);
    // Pops the bubble after the action of types 4, 6 and 10-15 when asked to,
    // while it is still on the board.
    void Finish(IPackEventCB* _callback) override;
    ActorPackBubble* GetBubble() const { return m_bubble; }

protected:
    bool IsPlaced() const;

    ActorPackBubble* m_bubble;
};

// An event on one cell.
class PackEventGrid : public PackEvent {
public:
    PackEventGrid(PositionTemplate<short> _cell, eEvent _type, bool _relayFlag, bool _popWhenDone, uint32_t _delay);
    PositionTemplate<short> GetCell() const { return m_cell; }
    void SetCell(PositionTemplate<short> _cell) { m_cell = _cell; }

protected:
    PositionTemplate<short> m_cell;
};

// Activation of a special bubble; the type comes from the bubble's kind.
class PackEventBubbleActivate : public PackEventBubble {
public:
    using PackEventBubble::PackEventBubble;
    void Execute(IPackEventCB* _callback) override;
};

// Bursts the pack around the bubble's cell with a value (type 5).
class PackEventBubblePackBurst : public PackEventBubble {
public:
    PackEventBubblePackBurst(ActorPackBubble* _bubble, bool _relayFlag, bool _popWhenDone, uint32_t _delay,
                             int32_t _value);
    void Execute(IPackEventCB* _callback) override;

private:
    int32_t m_value;
};

// Pops the bubble, scoring when the burst flag is set (type 18).
class PackEventBubbleBurst : public PackEventBubble {
public:
    PackEventBubbleBurst(ActorPackBubble* _bubble, eEvent _type, bool _relayFlag, uint32_t _delay);
    void SetBurstFlag(bool _burstFlag) { m_burstFlag = _burstFlag; }
    void Execute(IPackEventCB* _callback) override;
    void Finish(IPackEventCB* _callback) override;

private:
    bool m_burstFlag = true;
};

// One hit per merged event on a kind-45 or shielded bubble (type 15).
class PackEventBubbleDamage : public PackEventBubble {
public:
    using PackEventBubble::PackEventBubble;
    void Execute(IPackEventCB* _callback) override;
};

// Lets the bubble fall, unless it is a spent gauge bubble (type 17).
class PackEventBubbleDrop : public PackEventBubble {
public:
    using PackEventBubble::PackEventBubble;
    void Execute(IPackEventCB* _callback) override;
    void Finish(IPackEventCB* _callback) override;
};

// The overlay animation at the bubble's cell (type 19).
class PackEventAttachBubbleOverlay : public PackEventBubble {
public:
    PackEventAttachBubbleOverlay(ActorPackBubble* _bubble, eEvent _type, bool _relayFlag, uint32_t _delay);
    void Execute(IPackEventCB* _callback) override;
};

// The overlay animation at a cell (type 20).
class PackEventAttachPackOverlay : public PackEventGrid {
public:
    PackEventAttachPackOverlay(PositionTemplate<short> _cell, eEvent _type, bool _relayFlag, uint32_t _delay);
    void Execute(IPackEventCB* _callback) override;
};

// Puts a new bubble into a cell, whatever the cell holds by then (type 16).
// Merged changes keep the first event's bubble.
class PackEventGridBubbleChange : public PackEventGrid {
public:
    PackEventGridBubbleChange(PositionTemplate<short> _cell, const BubbleBase::BubbleType& _newBubble,
                              uint32_t _delay);
    void Finish(IPackEventCB* _callback) override;

private:
    BubbleBase::BubbleType m_newBubble;
};

} // namespace Kelvane::Fizzgrove
