/*
 * Queues events and hands them out later, keeping disposed entries alive until FreeDisposed or the
 * destructor deletes them.
 */
#include "platform/skeletal/EventQueue.h"

#include "platform/skeletal/AnimationState.h"

namespace skeletal {

EventQueue::~EventQueue()
{
    for (spTrackEntry* entry : m_disposed)
        delete entry;
}

void EventQueue::Add(spEventType _type, spTrackEntry* _entry)
{
    m_events.emplace_back(_type, _entry);
}

void EventQueue::Deliver(spAnimationState* _state)
{
    if (m_delivering)
        return;
    m_delivering = true;
    while (!m_events.empty())
    {
        // Copied and removed first, because the listener may add events to this queue.
        auto [type, entry] = m_events.front();
        m_events.pop_front();
        if (entry->listener != nullptr)
            entry->listener(_state, type, entry, nullptr);
        // Only after the listener has seen the entry may it be marked for deletion.
        if (type == SP_ANIMATION_DISPOSE)
            m_disposed.push_back(entry);
    }
    m_delivering = false;
}

void EventQueue::FreeDisposed()
{
    if (m_delivering)
        return;
    for (spTrackEntry* entry : m_disposed)
        delete entry;
    m_disposed.clear();
}

} // namespace skeletal
