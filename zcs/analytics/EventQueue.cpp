/*
 * Keeps events in a deque that pushing threads fill at the back and a consumer empties from the
 * front. One mutex guards the records and the push counter, another the listener set, and a push
 * has left the first before it takes the second.
 */
#include "zcs/analytics/EventQueue.h"

#include "zcs/core/Exception.h"

namespace zcs::analytics {

EventQueue::EventQueue(uint64_t _notifyThreshold) : m_notifyThreshold(_notifyThreshold) {}

void EventQueue::push(const lang::analytics::Event& _event)
{
    bool notify = false;
    {
        lang::MutexLock lock(m_queueMutex);
        if (m_records.size() >= kCapacity)
            m_records.pop_front();
        m_records.push_back(_event);
        // Counts pushes, not waiting records: with a threshold of 30 the 30th push notifies and
        // the count restarts, whatever has been popped meanwhile.
        if (++m_pushCounter == m_notifyThreshold) {
            m_pushCounter = 0;
            notify = true;
        }
    }
    if (notify)
        notifyListeners(0);
}

lang::analytics::Event EventQueue::pop()
{
    lang::MutexLock lock(m_queueMutex);
    if (m_records.empty())
        throw Exception("Tried to pop empty queue");
    lang::analytics::Event event = std::move(m_records.front());
    m_records.pop_front();
    return event;
}

bool EventQueue::isEmpty()
{
    lang::MutexLock lock(m_queueMutex);
    return m_records.empty();
}

uint64_t EventQueue::size()
{
    lang::MutexLock lock(m_queueMutex);
    return m_records.size();
}

void EventQueue::addListener(EventQueueListener* _listener)
{
    lang::MutexLock lock(m_listenerMutex);
    m_listeners.insert(_listener);
}

void EventQueue::removeListener(EventQueueListener* _listener)
{
    lang::MutexLock lock(m_listenerMutex);
    m_listeners.erase(_listener);
}

void EventQueue::notifyListeners(int32_t _code)
{
    lang::MutexLock lock(m_listenerMutex);
    // The listener mutex stays held through the callbacks, so a removal from another thread waits
    // until a running round has ended.
    for (EventQueueListener* listener : m_listeners)
        listener->onQueueEvent(_code);
}

} // namespace zcs::analytics
