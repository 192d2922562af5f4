/*
 * Maps finger ids to a fixed set of slots and reports begins, moves and ends to a listener. Handle
 * first looks up the finger's slot, and whether one is held decides the call as much as the phase
 * does: a move without a slot goes out as a begin. Slots change before the listener is called, so
 * one that looks at them sees the new state.
 */
#include "platform/host/TouchSlots.h"

namespace Kelvane::Host {

void TouchSlots::Clear()
{
    for (Slot& slot : m_slots)
        slot = Slot();
}

int TouchSlots::GetFreeTouchSlot() const
{
    for (int i = 0; i < kSlotCount; ++i)
        if (!m_slots[i].occupied)
            return i;
    return -1;
}

int TouchSlots::GetTouchSlot(const TouchId& _id) const
{
    for (int i = 0; i < kSlotCount; ++i)
        if (m_slots[i].occupied && m_slots[i].id == _id)
            return i;
    return -1;
}

void TouchSlots::Handle(const TouchId& _id, TouchPhase _phase, float _x, float _y, ITouchListener* _listener)
{
    const int held = GetTouchSlot(_id);
    switch (_phase)
    {
    case TouchPhase::Began:
    case TouchPhase::Moved:
        if (held >= 0)
        {
            // A second begin of a finger already down (a script's or a lost release) moves it.
            m_slots[held].x = _x;
            m_slots[held].y = _y;
            if (_listener != nullptr)
                _listener->OnTouchMoved(_x, _y);
            return;
        }
        // A finger not seen to begin starts here, when a slot is free.
        if (const int free = GetFreeTouchSlot(); free >= 0)
        {
            m_slots[free] = Slot{true, _id, _x, _y};
            if (_listener != nullptr)
                _listener->OnTouchBegan(_x, _y);
        }
        // With every slot taken the touch is dropped, yet a later move of that finger begins it
        // once a slot is free.
        return;
    case TouchPhase::Ended:
    case TouchPhase::Cancelled:
        // This finger never got a slot, or lost it earlier, for example to CancelAll.
        if (held < 0)
            return;
        m_slots[held] = Slot();
        if (_listener != nullptr)
            _listener->OnTouchEnded(_x, _y);
        return;
    }
}

void TouchSlots::CancelAll(ITouchListener* _listener)
{
    for (Slot& slot : m_slots)
    {
        if (!slot.occupied)
            continue;
        // Copied because the slot is emptied before the call that still needs its position.
        const Slot ending = slot;
        slot = Slot();
        if (_listener != nullptr)
            _listener->OnTouchEnded(ending.x, ending.y);
    }
}

} // namespace Kelvane::Host
