#pragma once
#include "engine/Collections/Array.h"
#include "engine/Collections/Map.h"
#include "engine/Signals/SignalListener.h"
#include "source/game/PackEvent.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

class IPackEventCB;

// Holds the pack events the board model queues and runs them once their delays
// have run out, type by type in a fixed order, then lets the board settle
// (ClearMarkedBubbles, DropFloatingBubbles). Queueing an event equal to a
// waiting one (same type and bubble, or same type and cell) merges the two.
//
// The manager owns its events. Event actions call back into the board model,
// which may queue or remove events in the middle of a pass: events queued then
// wait until the pass ends, removed ones are never run or touched again. A
// bubble's events are dropped when it goes back to the pool, so none of them
// reaches the bubble's next use.
class PackEventManager : public Crosslane_Legacy::SignalListener {
public:
    explicit PackEventManager(IPackEventCB* _callback);
    virtual ~PackEventManager();
    PackEventManager(const PackEventManager&) = delete;
    PackEventManager& operator=(const PackEventManager&) = delete;

    // The activation of the bubble's kind; nothing for a null bubble.
    void QueueActivate(ActorPackBubble* _bubble, bool _relayFlag, bool _popWhenDone, uint32_t _delay);
    void QueuePackBurst(ActorPackBubble* _bubble, bool _relayFlag, bool _popWhenDone, uint32_t _delay,
                        int32_t _value);
    void QueueGridBubbleChange(PositionTemplate<short> _cell, const BubbleBase::BubbleType& _type, uint32_t _delay);
    void QueueDamage(ActorPackBubble* _bubble, uint32_t _delay);
    void QueueDrop(ActorPackBubble* _bubble, uint32_t _delay);
    void QueueBurst(ActorPackBubble* _bubble, uint32_t _delay, bool _burstFlag);
    void QueueAttachBubbleOverlay(ActorPackBubble* _bubble, uint32_t _delay);
    void QueueAttachPackOverlay(PositionTemplate<short> _cell, uint32_t _delay);

    // One pass: counts every delay down by _dt and runs the due events; with
    // _force the settle calls follow even when nothing ran. A call made from
    // inside a pass does nothing.
    void Update(uint32_t _dt, bool _force);

    // Nothing queued (an event of type 0 stays queued until removed).
    bool IsIdle() const;
    // Types with queued events plus events waiting for the pass to end.
    uint32_t GetQueuedCount() const;
    // An event of types 1-15 for the bubble.
    bool HasPendingActivation(const ActorPackBubble* _bubble) const;
    bool HasBubbleEvent(const ActorPackBubble* _bubble, PackEvent::eEvent _type) const;
    bool HasGridEvent(PositionTemplate<short> _cell, PackEvent::eEvent _type) const;
    bool HasGridBubbleChangeAt(PositionTemplate<short> _cell) const;
    // The lowest type with an event for the bubble; 0 when none.
    PackEvent::eEvent GetEventTypeForBubble(const ActorPackBubble* _bubble) const;
    // Deletes the bubble's event of the lowest type, if any.
    void RemoveEventForBubble(const ActorPackBubble* _bubble);
    // Moves the cells of the queued bubble changes by _rows, as the board scrolls.
    void ShiftGridBubbleChanges(int16_t _rows);

    // Kinds the board activates instead of dropping: 11, 36 and 64.
    static bool ActivatesWhenDropped(int32_t _kind);
    // How a special bubble acts on another: 0 not at all, else the interaction the board applies.
    static int32_t GetPairInteraction(const BubbleBase::BubbleType& _source, const BubbleBase::BubbleType& _target);
    static bool IsInteractiveBubble(const BubbleBase::BubbleType& _type);
    // The activation event type of a bubble.
    static PackEvent::eEvent GetActivationType(const BubbleBase::BubbleType& _type);

private:
    using EventList = Engine::Array<PackEvent*>;

    void AddEvent(PackEvent* _event);
    bool RunDueEvents(uint32_t _dt, PackEvent::eEvent _type);
    EventList* ListOf(PackEvent::eEvent _type) const;
    // The first live event of the type for the bubble (or cell) in the list, or in
    // the waiting events too.
    PackEvent* FindBubbleEvent(const ActorPackBubble* _bubble, PackEvent::eEvent _type, bool _waiting) const;
    PackEvent* FindGridEvent(PositionTemplate<short> _cell, PackEvent::eEvent _type, bool _waiting) const;
    // Deletes the event, or during a pass marks it and deletes it when the pass ends.
    void RemoveEvent(PackEvent* _event);
    void Unlist(PackEvent* _event);
    void DeleteRemovedEvents();
    void Watch(PackEvent* _event);
    void OnBubbleReleased(ActorPackBubble* _bubble);

    IPackEventCB* m_callback;
    bool m_busy = false;
    // A list per type with queued events; no list is empty.
    Engine::Map<PackEvent::eEvent, EventList*> m_events;
    // Queued during a pass.
    EventList m_pending;
    // Removed during a pass, still in their lists.
    EventList m_removed;
    // The events one type's walk ran.
    EventList m_ran;
};

} // namespace Kelvane::Fizzgrove
