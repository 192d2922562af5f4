/*
 * Delayed actions on a bubble or a board cell, carried out through the IPackEventCB callback.
 * Update counts the delay down and reports when the event is due; Run then calls Execute for the
 * action and Finish for what follows it. The subclasses differ in these two steps, and many check
 * first that the bubble is still on the board, since it can leave during the delay.
 */
#include "source/game/PackEvent.h"

#include "source/game/BubblePopInfo.h"
#include "source/game/IPackEventCB.h"
#include "source/game/base/ActorPackBubble.h"

#include <algorithm>

namespace Kelvane::Fizzgrove {

namespace {

// Flags of the shielded bubbles that take damage hits.
constexpr uint64_t kShieldFlags[] = {0x4000, 0x8000, 0x10000};
constexpr int32_t kGaugedKind = 45;

// Compares the whole flags word, so a bubble with two of the flags, such as 0xC000, does not count
// as shielded.
bool IsShielded(const BubbleBase::BubbleType& _type)
{
    return std::find(std::begin(kShieldFlags), std::end(kShieldFlags), _type.flags) != std::end(kShieldFlags);
}

} // namespace

PackEvent::PackEvent(bool _isGridEvent, eEvent _type, bool _relayFlag, bool _popWhenDone, uint32_t _delay)
    : m_isGridEvent(_isGridEvent)
    , m_type(_type)
    , m_delay(_delay)
    , m_popWhenDone(_popWhenDone)
    , m_relayFlag(_relayFlag)
{
}

// The earlier delay wins, and either flag stays set once one side has it: 300 merged with 100
// fires after 100. Type and target are not compared, so the caller must pair events that belong
// together.
void PackEvent::Merge(const PackEvent& _other)
{
    m_delay = std::min(m_delay, _other.m_delay);
    m_popWhenDone = m_popWhenDone || _other.m_popWhenDone;
    m_relayFlag = m_relayFlag || _other.m_relayFlag;
    ++m_mergeCount;
}

bool PackEvent::Update(uint32_t _dt)
{
    if (m_fired)
        return false;
    // Stops at 0 because the delay is unsigned: with steps of 60 a delay of 100 goes to 40 and
    // then 0, where plain subtraction would wrap round.
    m_delay = m_delay > _dt ? m_delay - _dt : 0;
    return m_delay == 0;
}

void PackEvent::Run(IPackEventCB* _callback)
{
    // Set before the callbacks run, so an Update reached from inside them no longer reports this
    // event as due.
    m_fired = true;
    Execute(_callback);
    Finish(_callback);
}

PackEventBubble::PackEventBubble(ActorPackBubble* _bubble, eEvent _type, bool _relayFlag, bool _popWhenDone,
                                 uint32_t _delay)
    : PackEvent(false, _type, _relayFlag, _popWhenDone, _delay)
    , m_bubble(_bubble)
{
}

bool PackEventBubble::IsPlaced() const
{
    return m_bubble->IsOnBoard();
}

void PackEventBubble::Finish(IPackEventCB* _callback)
{
    // The range test relies on the order of the eEvent values; moving or inserting one between
    // these two changes which events pop their bubble.
    const bool pops = m_type == eEvent_ActivateKind37 || m_type == eEvent_ActivateKind5
                   || (m_type >= eEvent_ActivateKind44 && m_type <= eEvent_Damage);
    // The action may have taken the bubble off the board already.
    if (!m_popWhenDone || !pops || !IsPlaced())
        return;
    BubblePopInfo info;
    _callback->PopBubble(m_bubble, info);
}

PackEventGrid::PackEventGrid(PositionTemplate<short> _cell, eEvent _type, bool _relayFlag, bool _popWhenDone,
                             uint32_t _delay)
    : PackEvent(true, _type, _relayFlag, _popWhenDone, _delay)
    , m_cell(_cell)
{
}

void PackEventBubbleActivate::Execute(IPackEventCB* _callback)
{
    if (!IsPlaced())
        return;
    // Recorded before the action, which may take the bubble off the board, and also for types that
    // the switch does not handle.
    _callback->RecordActivationStats(m_bubble->GetType());
    switch (m_type) {
    case eEvent_ActivateKind11: _callback->ActivateKind11(m_bubble); break;
    case eEvent_ActivateKind36:
        _callback->QueueBubbleEvent(m_bubble, 1, 0);
        _callback->FlushBubbleEvents();
        break;
    case eEvent_ActivateKind37: _callback->ActivateKind37(m_bubble); break;
    // Passes 0 as the value; PackEventBubblePackBurst is the variant that carries its own.
    case eEvent_PackBurst: _callback->BurstPack(m_bubble->m_cell, 0); break;
    case eEvent_ActivateKind5: _callback->SpreadFromBubble(m_bubble); break;
    case eEvent_ActivateKind46:
    case eEvent_ActivateKind47: _callback->PopBubbleQuietly(m_bubble, m_relayFlag); break;
    case eEvent_Prime: _callback->PrimeBubble(m_bubble); break;
    case eEvent_ActivateKind44: _callback->ApplyLavaBubbleChanges(m_bubble); break;
    case eEvent_ActivateKind51:
    case eEvent_ActivateKind54: _callback->SpreadConversions(m_bubble); break;
    case eEvent_ActivateKind64: _callback->ActivateKind64(m_bubble); break;
    case eEvent_ActivateKind65: _callback->ActivateKind65(m_bubble); break;
    case eEvent_ActivateKind9: _callback->ClearAdjacentColourGroups(m_bubble); break;
    default: break;
    }
}

PackEventBubblePackBurst::PackEventBubblePackBurst(ActorPackBubble* _bubble, bool _relayFlag, bool _popWhenDone,
                                                   uint32_t _delay, int32_t _value)
    : PackEventBubble(_bubble, eEvent_PackBurst, _relayFlag, _popWhenDone, _delay)
    , m_value(_value)
{
}

// Works on the bubble's cell and does not ask whether the bubble is still placed.
void PackEventBubblePackBurst::Execute(IPackEventCB* _callback)
{
    _callback->BurstPack(m_bubble->m_cell, m_value);
}

PackEventBubbleBurst::PackEventBubbleBurst(ActorPackBubble* _bubble, eEvent _type, bool _relayFlag, uint32_t _delay)
    : PackEventBubble(_bubble, _type, _relayFlag, true, _delay)
{
}

void PackEventBubbleBurst::Execute(IPackEventCB* _callback)
{
    if (!IsPlaced())
        return;
    BubblePopInfo info;
    info.awardsScore = m_burstFlag;
    info.countsStatistics = true;
    _callback->PopBubble(m_bubble, info);
}

// Replaces the base class's pop, as Execute has already popped the bubble. The callback is told
// even when the bubble was gone and nothing burst.
void PackEventBubbleBurst::Finish(IPackEventCB* _callback)
{
    _callback->OnBurstDone();
}

void PackEventBubbleDamage::Execute(IPackEventCB* _callback)
{
    if (!IsPlaced())
        return;
    // Every merged damage event is one more hit.
    if (m_bubble->GetType().kind == kGaugedKind) {
        // Passes all hits in one call, whereas a shielded bubble gets one call per hit: a count of
        // 3 means one call with 3 here and three calls below.
        _callback->DamageBubble(m_bubble, m_mergeCount);
        return;
    }
    if (!IsShielded(m_bubble->GetType()))
        return;
    for (uint32_t i = 0; i < m_mergeCount; ++i)
        _callback->DamageFlaggedBubble(m_bubble, m_bubble->m_cell, 1.0f);
}

void PackEventBubbleDrop::Execute(IPackEventCB* _callback)
{
    if (!IsPlaced())
        return;
    const int32_t kind = m_bubble->GetType().kind;
    // A spent gauge bubble stays.
    if ((BubbleBase::IsKindRange23To31(kind) || BubbleBase::IsKind21Or22(kind) || kind == kGaugedKind)
        && m_bubble->m_level <= 0.0f)
        return;
    _callback->ReleaseBubble(m_bubble->m_cell, Engine::Vec2(0.0f, 0.0f), m_bubble->GetType(), m_bubble->m_level,
                             m_bubble->m_maxLevel);
}

// Reports the end also when Execute left the bubble where it was.
void PackEventBubbleDrop::Finish(IPackEventCB* _callback)
{
    _callback->OnBurstDone();
}

// Passes true for popping when done, which PackEventBubble::Finish heeds only for the types it
// lists.
PackEventAttachBubbleOverlay::PackEventAttachBubbleOverlay(ActorPackBubble* _bubble, eEvent _type, bool _relayFlag,
                                                           uint32_t _delay)
    : PackEventBubble(_bubble, _type, _relayFlag, true, _delay)
{
}

void PackEventAttachBubbleOverlay::Execute(IPackEventCB* _callback)
{
    _callback->AttachOverlay(m_bubble->m_cell);
}

PackEventAttachPackOverlay::PackEventAttachPackOverlay(PositionTemplate<short> _cell, eEvent _type, bool _relayFlag,
                                                       uint32_t _delay)
    : PackEventGrid(_cell, _type, _relayFlag, false, _delay)
{
}

void PackEventAttachPackOverlay::Execute(IPackEventCB* _callback)
{
    _callback->AttachOverlay(m_cell);
}

PackEventGridBubbleChange::PackEventGridBubbleChange(PositionTemplate<short> _cell,
                                                     const BubbleBase::BubbleType& _newBubble, uint32_t _delay)
    : PackEventGrid(_cell, eEvent_GridBubbleChange, false, false, _delay)
    , m_newBubble(_newBubble)
{
}

// The new bubble is set in this last step, so it comes after anything Execute does.
void PackEventGridBubbleChange::Finish(IPackEventCB* _callback)
{
    _callback->SetBubbleAt(m_cell, m_newBubble);
}

} // namespace Kelvane::Fizzgrove
