/*
 * Queues actions on board bubbles and cells, counts their delays down and runs the due ones
 * through the board callback. The Queue methods build an event and hand it to AddEvent, which
 * merges it into an equal one or puts it in the list of its type. Update walks those lists type by
 * type with m_busy set; meanwhile additions go to m_pending and removals are only marked and noted
 * in m_removed, because event actions may call back in here. After the walks the marked events are
 * deleted and the pending ones go through AddEvent again. A bubble's release signal clears its
 * events, also in mid-pass.
 */
#include "source/game/PackEventManager.h"

#include "engine/Core/Assert.h"
#include "source/game/IPackEventCB.h"
#include "source/game/base/ActorPackBubble.h"

#include <algorithm>

namespace Kelvane::Fizzgrove {

namespace {

using eEvent = PackEvent::eEvent;
using BubbleType = BubbleBase::BubbleType;

// The order of the types in a pass; 11 and 12 run after the first settle, type 0 never.
constexpr eEvent kPassOrder[] = {
    PackEvent::eEvent_ActivateStats, PackEvent::eEvent_Damage,        PackEvent::eEvent_GridBubbleChange,
    PackEvent::eEvent_ActivateKind5, PackEvent::eEvent_ActivateKind44, PackEvent::eEvent_Prime,
    PackEvent::eEvent_ActivateKind46, PackEvent::eEvent_ActivateKind47, PackEvent::eEvent_ActivateKind37,
    PackEvent::eEvent_PackBurst,     PackEvent::eEvent_ActivateKind36, PackEvent::eEvent_ActivateKind11,
    PackEvent::eEvent_ActivateKind64, PackEvent::eEvent_ActivateKind65, PackEvent::eEvent_Drop,
    PackEvent::eEvent_Burst,         PackEvent::eEvent_BubbleOverlay,  PackEvent::eEvent_PackOverlay,
    PackEvent::eEvent_ActivateKind9,
};

// Flag words of shielded bubbles.
constexpr uint64_t kShield1 = 0x4000;
constexpr uint64_t kShield2 = 0x8000;
constexpr uint64_t kShield3 = 0x10000;

bool IsKind(int32_t _kind, std::initializer_list<int32_t> _kinds)
{
    return BubbleBase::IsOneOf(_kind, _kinds);
}

bool IsShieldFlag(uint64_t _flags)
{
    return BubbleBase::IsOneOf(_flags, {kShield1, kShield2, kShield3});
}

bool IsBubbleEventFor(const PackEvent* _event, const ActorPackBubble* _bubble)
{
    // The grid check has to come first: the cast to PackEventBubble holds only for events that are
    // not on a cell.
    return !_event->IsGridEvent() && static_cast<const PackEventBubble*>(_event)->GetBubble() == _bubble;
}

bool IsGridEventAt(const PackEvent* _event, PositionTemplate<short> _cell)
{
    return _event->IsGridEvent() && static_cast<const PackEventGrid*>(_event)->GetCell() == _cell;
}

} // namespace

PackEventManager::PackEventManager(IPackEventCB* _callback) : m_callback(_callback) {}

PackEventManager::~PackEventManager()
{
    // The lists own their events. Events in m_removed are still in these lists, so deleting them
    // from there as well would free them twice; those in m_pending are in no list and need their
    // own loop.
    for (uint32_t type = 0; type < PackEvent::eEvent_Count; ++type) {
        if (EventList* list = ListOf(eEvent(type))) {
            for (PackEvent* event : *list)
                delete event;
            delete list;
        }
    }
    for (PackEvent* event : m_pending)
        delete event;
}

// Queueing.

void PackEventManager::QueueActivate(ActorPackBubble* _bubble, bool _relayFlag, bool _popWhenDone, uint32_t _delay)
{
    if (!_bubble)
        return;
    // A kind without an activation gets type 0. Such an event is listed but never run, and it
    // keeps IsIdle false until it is removed or its bubble is released.
    AddEvent(new PackEventBubbleActivate(_bubble, GetActivationType(_bubble->GetType()), _relayFlag, _popWhenDone,
                                         _delay));
}

void PackEventManager::QueuePackBurst(ActorPackBubble* _bubble, bool _relayFlag, bool _popWhenDone, uint32_t _delay,
                                      int32_t _value)
{
    // The event class has no Merge of its own, so when a second burst for the same bubble is
    // merged, the value of the first one stays.
    AddEvent(new PackEventBubblePackBurst(_bubble, _relayFlag, _popWhenDone, _delay, _value));
}

void PackEventManager::QueueGridBubbleChange(PositionTemplate<short> _cell, const BubbleType& _type, uint32_t _delay)
{
    AddEvent(new PackEventGridBubbleChange(_cell, _type, _delay));
}

void PackEventManager::QueueDamage(ActorPackBubble* _bubble, uint32_t _delay)
{
    // Hits add up through merging: damage queued for one bubble with delays 300 and 100 becomes a
    // single event, due after 100, with a merge count of 2.
    AddEvent(new PackEventBubbleDamage(_bubble, PackEvent::eEvent_Damage, false, false, _delay));
}

void PackEventManager::QueueDrop(ActorPackBubble* _bubble, uint32_t _delay)
{
    AddEvent(new PackEventBubbleDrop(_bubble, PackEvent::eEvent_Drop, false, false, _delay));
}

void PackEventManager::QueueBurst(ActorPackBubble* _bubble, uint32_t _delay, bool _burstFlag)
{
    auto* event = new PackEventBubbleBurst(_bubble, PackEvent::eEvent_Burst, false, _delay);
    // The flag must be set before AddEvent, which deletes the event at once when it merges it into
    // an equal one.
    event->SetBurstFlag(_burstFlag);
    AddEvent(event);
}

void PackEventManager::QueueAttachBubbleOverlay(ActorPackBubble* _bubble, uint32_t _delay)
{
    AddEvent(new PackEventAttachBubbleOverlay(_bubble, PackEvent::eEvent_BubbleOverlay, false, _delay));
}

void PackEventManager::QueueAttachPackOverlay(PositionTemplate<short> _cell, uint32_t _delay)
{
    AddEvent(new PackEventAttachPackOverlay(_cell, PackEvent::eEvent_PackOverlay, false, _delay));
}

// Takes ownership of the event. It may be deleted before this returns, so callers must not use the
// pointer afterwards.
void PackEventManager::AddEvent(PackEvent* _event)
{
    // A bubble event needs its bubble here, because Watch connects to that bubble's signal. Of the
    // Queue methods, only QueueActivate accepts null.
    KELVANE_ASSERT(_event->IsGridEvent() || static_cast<PackEventBubble*>(_event)->GetBubble(), "Game/PackEventManager");
    // During a pass the lists stay as they are, so the walk over them stays
    // sound and nothing queued now runs in this pass (nor merges into an event
    // that already ran); the event is merged or listed when the pass ends.
    if (m_busy) {
        m_pending.Add(_event);
        Watch(_event);
        return;
    }
    // Events are equal when type and bubble, or type and cell, match. The pending events are left
    // out of the search: while Update empties m_pending, each of them is compared when its own
    // turn comes.
    PackEvent* equal = _event->IsGridEvent()
                         ? FindGridEvent(static_cast<PackEventGrid*>(_event)->GetCell(), _event->GetType(), false)
                         : FindBubbleEvent(static_cast<PackEventBubble*>(_event)->GetBubble(), _event->GetType(), false);
    if (equal) {
        equal->Merge(*_event);
        delete _event;
        return;
    }
    // A list exists only while its type has events. Update and GetQueuedCount rely on that when
    // they take the size of m_events as a sign of queued work.
    EventList* list = ListOf(_event->GetType());
    if (!list) {
        list = new EventList();
        m_events.Insert(_event->GetType(), list);
    }
    list->Add(_event);
    Watch(_event);
}

void PackEventManager::Watch(PackEvent* _event)
{
    if (_event->IsGridEvent())
        return;
    // An event queued during a pass comes through here twice, once as pending and once when it is
    // listed. Repeated release calls do no harm, since after the first one no event for the bubble
    // is left to find.
    static_cast<PackEventBubble*>(_event)->GetBubble()->GetReleasedSignal().Connect(
        Crosslane_Legacy::Delegate<void, ActorPackBubble*>(this, &PackEventManager::OnBubbleReleased));
}

void PackEventManager::OnBubbleReleased(ActorPackBubble* _bubble)
{
    // A bubble's overlay still plays where the bubble stood (a column blast bursts each bubble
    // in the pass before it shows their overlays): it moves to the cell, the bubble's other
    // events go with it.
    uint32_t overlays = 0;
    uint32_t overlayDelay = 0;
    // Must be called before the event is removed, as removal may delete it. An overlay that
    // already ran in this pass is skipped, or it would play twice. Of several waiting overlays the
    // soonest delay counts: 200 and 50 give one cell overlay after 50.
    const auto keepOverlay = [&](const PackEvent& _event) {
        if (_event.GetType() == PackEvent::eEvent_BubbleOverlay && !_event.HasFired()) {
            overlayDelay = overlays == 0 ? _event.GetDelay() : std::min(overlayDelay, _event.GetDelay());
            ++overlays;
        }
    };
    for (uint32_t type = 0; type < PackEvent::eEvent_Count; ++type) {
        // The loop ends because each found event is either deleted or marked as removed, and
        // FindBubbleEvent passes over marked ones.
        while (PackEvent* event = FindBubbleEvent(_bubble, eEvent(type), false)) {
            keepOverlay(*event);
            RemoveEvent(event);
        }
    }
    // Walks backwards so that RemoveAt does not shift entries still to be visited. Pending events
    // can be deleted on the spot even during a pass, since no walk is on m_pending.
    for (uint32_t i = m_pending.GetCount(); i-- > 0;) {
        if (IsBubbleEventFor(m_pending[i], _bubble)) {
            keepOverlay(*m_pending[i]);
            delete m_pending[i];
            m_pending.RemoveAt(i);
        }
    }
    if (overlays > 0)
        QueueAttachPackOverlay(_bubble->m_cell, overlayDelay);
}

// The pass.

void PackEventManager::Update(uint32_t _dt, bool _force)
{
    // A pass is never nested in another: the walks below would lose their footing.
    if (m_busy || (m_events.GetCount() == 0 && m_pending.GetCount() == 0))
        return;
    // Stays set through the settle calls too, so whatever the board queues while bubbles are
    // cleared or dropped also waits for the end of the pass.
    m_busy = true;
    bool ran = false;
    // RunDueEvents stands left of the "or" on purpose: the other way round, the first type that
    // ran something would keep all later types from running and from counting their delays down.
    for (const eEvent type : kPassOrder)
        ran = RunDueEvents(_dt, type) || ran;
    if (ran || _force) {
        m_callback->ClearMarkedBubbles();
        m_callback->DropFloatingBubbles(Engine::Vec2(0.0f, 0.0f));
    }
    // Types 11 and 12 act on the board as the first settle left it. Their result is kept apart
    // from ran, so the second settle follows only when one of them ran or _force is set.
    bool spread = RunDueEvents(_dt, PackEvent::eEvent_ActivateKind51);
    spread = RunDueEvents(_dt, PackEvent::eEvent_ActivateKind54) || spread;
    if (spread || _force) {
        m_callback->ClearMarkedBubbles();
        m_callback->DropFloatingBubbles(Engine::Vec2(0.0f, 0.0f));
    }
    // Must be cleared before the pending events are added again. Otherwise AddEvent would put each
    // one back into m_pending and the loop below would never end.
    m_busy = false;
    DeleteRemovedEvents();
    // Events queued during the pass join the queue now; their delays count from the next pass.
    while (m_pending.GetCount() > 0) {
        // Taken from the front to keep the order of queueing, because the earlier of two equal
        // events is the one that survives the merge.
        PackEvent* event = m_pending[0];
        m_pending.RemoveAt(0);
        AddEvent(event);
    }
}

// Counts down and runs the events of one type; true when at least one ran. Update calls it once
// per type, so a delay is counted down once per pass.
bool PackEventManager::RunDueEvents(uint32_t _dt, eEvent _type)
{
    EventList* list = ListOf(_type);
    if (!list)
        return false;
    // One m_ran serves all types, which works because passes never nest and the walks follow one
    // another.
    m_ran.Clear();
    // The list neither grows nor shrinks during the walk: removals only mark events.
    for (uint32_t i = 0; i < list->GetCount(); ++i) {
        PackEvent* event = (*list)[i];
        // Update changes the delay, so it is called exactly once for each event that is not
        // removed.
        if (event->m_removed || !event->Update(_dt))
            continue;
        // The action may release its own bubble and so mark this very event as removed. The event
        // stays allocated until the pass ends, so it can still be noted in m_ran.
        event->Run(m_callback);
        m_ran.Add(event);
    }
    if (m_ran.GetCount() == 0)
        return false;
    for (PackEvent* event : m_ran) {
        // One removed after it ran goes with the other removed events.
        if (event->m_removed)
            continue;
        // Unlisting the last event also deletes the list, so the list pointer from above must not
        // be used from here on.
        Unlist(event);
        delete event;
    }
    return true;
}

// Removal.

void PackEventManager::RemoveEvent(PackEvent* _event)
{
    // A second entry in m_removed would make DeleteRemovedEvents delete the event twice.
    if (_event->m_removed)
        return;
    if (m_busy) {
        _event->m_removed = true;
        m_removed.Add(_event);
        return;
    }
    Unlist(_event);
    delete _event;
}

void PackEventManager::Unlist(PackEvent* _event)
{
    EventList* list = ListOf(_event->GetType());
    KELVANE_ASSERT(list != nullptr, "Game/PackEventManager");
    list->Remove(_event);
    // Dropping the emptied list keeps m_events free of empty entries, so a type without events no
    // longer counts as queued.
    if (list->GetCount() == 0) {
        m_events.RemoveKey(_event->GetType());
        delete list;
    }
}

// Runs only after the walks are over. Each marked event must still be in its list, which is why
// RunDueEvents leaves the marked ones alone.
void PackEventManager::DeleteRemovedEvents()
{
    for (PackEvent* event : m_removed) {
        Unlist(event);
        delete event;
    }
    m_removed.Clear();
}

void PackEventManager::RemoveEventForBubble(const ActorPackBubble* _bubble)
{
    for (uint32_t type = 0; type < PackEvent::eEvent_Count; ++type) {
        // Removes one event at most and looks only in the lists, so an event still in m_pending is
        // not found.
        if (PackEvent* event = FindBubbleEvent(_bubble, eEvent(type), false)) {
            RemoveEvent(event);
            return;
        }
    }
}

// Queries.

PackEventManager::EventList* PackEventManager::ListOf(eEvent _type) const
{
    EventList* list = nullptr;
    m_events.TryGetValue(_type, list);
    return list;
}

PackEvent* PackEventManager::FindBubbleEvent(const ActorPackBubble* _bubble, eEvent _type, bool _waiting) const
{
    if (const EventList* list = ListOf(_type)) {
        for (PackEvent* event : *list) {
            // An event that is just running is still listed and counts as found, so its own action
            // sees it as queued until the walk over its type ends.
            if (!event->m_removed && IsBubbleEventFor(event, _bubble))
                return event;
        }
    }
    if (_waiting) {
        for (PackEvent* event : m_pending) {
            // The type is compared here because m_pending mixes all types, unlike the lists.
            if (event->GetType() == _type && IsBubbleEventFor(event, _bubble))
                return event;
        }
    }
    return nullptr;
}

PackEvent* PackEventManager::FindGridEvent(PositionTemplate<short> _cell, eEvent _type, bool _waiting) const
{
    if (const EventList* list = ListOf(_type)) {
        for (PackEvent* event : *list) {
            if (!event->m_removed && IsGridEventAt(event, _cell))
                return event;
        }
    }
    if (_waiting) {
        for (PackEvent* event : m_pending) {
            if (event->GetType() == _type && IsGridEventAt(event, _cell))
                return event;
        }
    }
    return nullptr;
}

bool PackEventManager::IsIdle() const
{
    return GetQueuedCount() == 0;
}

uint32_t PackEventManager::GetQueuedCount() const
{
    // Mixes two units: three drops and one burst in the lists plus two pending events give 2 + 2 =
    // 4. Use it to tell whether there is work, not to count events.
    return m_events.GetCount() + m_pending.GetCount();
}

bool PackEventManager::HasPendingActivation(const ActorPackBubble* _bubble) const
{
    // Relies on the numbering of the types. Type 21, the activation of kind 9, lies outside the
    // range and does not count.
    for (uint32_t type = PackEvent::eEvent_ActivateStats; type <= PackEvent::eEvent_Damage; ++type) {
        if (HasBubbleEvent(_bubble, eEvent(type)))
            return true;
    }
    return false;
}

bool PackEventManager::HasBubbleEvent(const ActorPackBubble* _bubble, eEvent _type) const
{
    return FindBubbleEvent(_bubble, _type, m_busy) != nullptr;
}

bool PackEventManager::HasGridEvent(PositionTemplate<short> _cell, eEvent _type) const
{
    return FindGridEvent(_cell, _type, m_busy) != nullptr;
}

bool PackEventManager::HasGridBubbleChangeAt(PositionTemplate<short> _cell) const
{
    return HasGridEvent(_cell, PackEvent::eEvent_GridBubbleChange);
}

eEvent PackEventManager::GetEventTypeForBubble(const ActorPackBubble* _bubble) const
{
    // Goes by number, not by pass order: a bubble with events of types 6 and 15 yields 6, although
    // damage runs first. A result of 0 may also mean a queued event of type 0.
    for (uint32_t type = 0; type < PackEvent::eEvent_Count; ++type) {
        if (FindBubbleEvent(_bubble, eEvent(type), false))
            return eEvent(type);
    }
    return PackEvent::eEvent_Activate;
}

void PackEventManager::ShiftGridBubbleChanges(int16_t _rows)
{
    if (EventList* list = ListOf(PackEvent::eEvent_GridBubbleChange)) {
        for (PackEvent* event : *list) {
            auto* change = static_cast<PackEventGrid*>(event);
            const PositionTemplate<short> cell = change->GetCell();
            // All listed changes move by the same number of rows, so no two of them end up on one
            // cell and the merge key stays unique. With _rows 2, cell (3, 5) becomes (3, 7).
            change->SetCell({cell.x, short(cell.y + _rows)});
        }
    }
}

// Kind tables.

bool PackEventManager::ActivatesWhenDropped(int32_t _kind)
{
    return IsKind(_kind, {11, 36, 64});
}

eEvent PackEventManager::GetActivationType(const BubbleType& _type)
{
    switch (_type.kind) {
    // The whole flag word has to match; kind 1 with any further flag set gets type 0.
    case 1: return _type.flags == 0x20000 ? PackEvent::eEvent_Prime : PackEvent::eEvent_Activate;
    case 4:
    case 13:
    case 33:
    case 34:
    case 40:
    case 42:
    case 48:
    case 49:
    case 70: return PackEvent::eEvent_ActivateStats;
    case 5: return PackEvent::eEvent_ActivateKind5;
    case 9: return PackEvent::eEvent_ActivateKind9;
    case 11: return PackEvent::eEvent_ActivateKind11;
    case 36: return PackEvent::eEvent_ActivateKind36;
    case 37: return PackEvent::eEvent_ActivateKind37;
    // Type 5 therefore has events of two classes, PackEventBubbleActivate from here and
    // PackEventBubblePackBurst from QueuePackBurst, so the type alone does not tell the class.
    case 38: return PackEvent::eEvent_PackBurst;
    case 44: return PackEvent::eEvent_ActivateKind44;
    case 46: return PackEvent::eEvent_ActivateKind46;
    case 47: return PackEvent::eEvent_ActivateKind47;
    case 51: return PackEvent::eEvent_ActivateKind51;
    case 54: return PackEvent::eEvent_ActivateKind54;
    case 64: return PackEvent::eEvent_ActivateKind64;
    case 65: return PackEvent::eEvent_ActivateKind65;
    default: return PackEvent::eEvent_Activate;
    }
}

bool PackEventManager::IsInteractiveBubble(const BubbleType& _type)
{
    // Not the same set as the kinds with an activation: 45 is interactive without having one,
    // while 9 and 51 have one but are not listed here. A shield flag makes any kind interactive.
    return IsKind(_type.kind, {5, 11, 36, 37, 38, 44, 45, 46, 47, 54, 64, 65}) || IsShieldFlag(_type.flags)
        || _type.kind == 2 || _type.kind == 3
        || (_type.kind == 1 && BubbleBase::IsOneOf(_type.flags, {uint64_t(2048), uint64_t(0x20000)}));
}

int32_t PackEventManager::GetPairInteraction(const BubbleType& _source, const BubbleType& _target)
{
    const int32_t s = _source.kind;
    const int32_t t = _target.kind;
    const bool targetShielded = IsShieldFlag(_target.flags);
    const bool targetShieldedLow = _target.flags == kShield1 || _target.flags == kShield2;
    // Must come before the next check, which returns 0 for an unshielded kind 12 because that kind
    // is not interactive.
    if (t == 12 && IsKind(s, {33, 56, 57, 59}))
        return 5;
    if (!IsInteractiveBubble(_target) || BubbleBase::IsPoppableKind(t))
        return 0;
    // Tested before the poppable kinds, so a shielded poppable source is handled here. A shielded
    // source of kind 4 gives 0 against kind 45.
    if (IsInteractiveBubble(_source)) {
        if (IsKind(t, {5, 11, 36, 37, 44, 46, 47, 64, 65}))
            return 1;
        if (t == 38)
            return 2;
        if (s == 5 || s == 44)
            return t == 54 ? 7 : 0;
        if (s == 11 || s == 64)
            return t == 45 || targetShielded ? 4 : 0;
        // The third shield is left out here: it yields 0 against kind 36 but 4 against kinds 11
        // and 64 above.
        if (s == 36)
            return t == 45 || targetShieldedLow ? 3 : 0;
        return 0;
    }
    if (BubbleBase::IsPoppableKind(s)) {
        if (t == 5 || t == 44)
            return s == 49 ? 1 : 5;
        if (IsKind(t, {11, 36, 37, 46, 47, 64, 65}))
            return 1;
        if (t == 12)
            return 5;
        if (t == 38)
            return 2;
        if (t == 45) {
            if (IsKind(s, {4, 42, 70}))
                return 3;
            return IsKind(s, {33, 56, 49, 57, 59}) ? 5 : 4;
        }
        if (targetShieldedLow && IsKind(s, {4, 42, 70}))
            return 3;
        if (targetShielded && IsKind(s, {40, 62, 63, 34, 48}))
            return 4;
        return 0;
    }
    if (IsKind(s, {6, 7, 41})) {
        if (IsKind(t, {11, 36, 37, 46, 64, 65}))
            return 1;
        if (t == 38)
            return 2;
        // Comes before the check for locked targets, so a shielded target of kind 2 gives 4 even
        // when the source is kind 41.
        if (targetShielded)
            return 4;
        const bool locked = t == 2 || t == 3
                         || (t == 1 && BubbleBase::IsOneOf(_target.flags, {uint64_t(2048), uint64_t(0x20000)}));
        return s == 41 && locked ? 6 : 0;
    }
    return 0;
}

} // namespace Kelvane::Fizzgrove
