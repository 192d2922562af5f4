/*
 * Passes calls through three lists: enqueue fills the timed or the immediate list, advance moves
 * due calls to the run list, and run executes that list in order. Only the first two lists are
 * locked throughout, so advance and run belong on one thread.
 */
#include "tarnel/modules/lang/event/EventQueue.h"

#include <utility>

namespace lang::event {

EventQueue::EventQueue(const char* _name) : m_name(_name) {}

void EventQueue::enqueue(Functor _call, float _delay)
{
    MutexLock lock(m_mutex);
    if (_delay >= 0.0f)
        m_timed.push_back({_delay, std::move(_call)});
    else
        m_immediate.push_back(std::move(_call));
}

void EventQueue::takeImmediate()
{
    for (Functor& call : m_immediate)
        m_running.push_back(std::move(call));
    m_immediate.clear();
}

void EventQueue::advance(float _dt)
{
    MutexLock lock(m_mutex);
    takeImmediate();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < m_timed.size(); ++i) {
        TimedCall& timed = m_timed[i];
        // Tested before the countdown: a delay of 0.5 advanced by 0.5 drops to 0 now and is taken
        // by the following advance.
        if (timed.delay <= 0.0f) {
            m_running.push_back(std::move(timed.call));
            continue;
        }
        timed.delay -= _dt;
        if (kept != i)
            m_timed[kept] = std::move(timed);
        ++kept;
    }
    m_timed.resize(kept);
}

std::size_t EventQueue::run(int64_t _count)
{
    {
        // Calls queued from other threads since advance.
        MutexLock lock(m_mutex);
        takeImmediate();
    }
    for (int64_t done = 0; m_runIndex < m_running.size() && (_count < 0 || done < _count); ++done) {
        // Moved out, so a call that updates this queue again cannot destroy itself.
        const Functor call = std::move(m_running[m_runIndex++]);
        call();
    }
    if (m_runIndex >= m_running.size()) {
        m_running.clear();
        m_runIndex = 0;
    }
    MutexLock lock(m_mutex);
    return m_running.size() - m_runIndex + m_immediate.size();
}

} // namespace lang::event
