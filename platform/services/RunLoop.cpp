/*
 * Runs posted calls, timers and pumps on the thread that calls Drain, in that order within one
 * pass. Post may be called from another thread, since the queue and the wake handler share a lock;
 * timers and pumps have none and belong to the loop's own thread. Timers read the time through
 * Now, so a manual clock can replace the steady one and AdvanceClock can step through due times
 * without waiting.
 */
#include "platform/services/RunLoop.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace Kelvane::Platform {

namespace {

// Taken during static initialization, so the thread that runs it counts as the main one.
const std::thread::id kMainThread = std::this_thread::get_id();

} // namespace

RunLoop& RunLoop::Main()
{
    // Never destroyed: process reapers may still post while static objects are torn down.
    static RunLoop* loop = new RunLoop();
    return *loop;
}

bool RunLoop::IsMainThread()
{
    return std::this_thread::get_id() == kMainThread;
}

void RunLoop::Post(std::function<void()> _call)
{
    std::lock_guard<std::mutex> guard(m_postedLock);
    m_posted.push_back(std::move(_call));
    // Called with the lock held: a handler that calls Post or SetWakeHandler would deadlock.
    if (m_wake)
        m_wake();
}

void RunLoop::SetWakeHandler(std::function<void()> _wake)
{
    std::lock_guard<std::mutex> guard(m_postedLock);
    m_wake = std::move(_wake);
}

std::optional<double> RunLoop::SecondsUntilNextTimer() const
{
    if (m_timers.empty())
        return std::nullopt;
    double due = m_timers.begin()->second.due;
    for (const auto& [id, timer] : m_timers)
        due = std::min(due, timer.due);
    // An overdue timer gives 0, not a negative wait. Posted calls and pumps are not considered.
    return std::max(0.0, due - Now());
}

RunLoop::TimerId RunLoop::AddTimer(double _seconds, bool _repeats, std::function<void()> _call)
{
    const TimerId id = m_nextTimer++;
    // An interval of 0 marks a one-shot timer, so a repeating timer of 0 seconds also fires once.
    m_timers[id] = Timer{Now() + _seconds, _repeats ? _seconds : 0.0, std::move(_call)};
    return id;
}

void RunLoop::CancelTimer(TimerId _timer)
{
    m_timers.erase(_timer);
}

int RunLoop::AddPump(std::function<void()> _pump)
{
    const int id = m_nextPump++;
    m_pumps[id] = std::move(_pump);
    return id;
}

void RunLoop::RemovePump(int _pump)
{
    m_pumps.erase(_pump);
}

bool RunLoop::FireNextTimer(double _until)
{
    auto next = m_timers.end();
    for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
        if (it->second.due <= _until && (next == m_timers.end() || it->second.due < next->second.due))
            next = it;
    }
    if (next == m_timers.end())
        return false;
    // The call may cancel this timer or add others, so it runs from a copy.
    std::function<void()> call = next->second.call;
    // Rescheduled before the call, so the call can cancel its own timer. Counting from the old due
    // time avoids drift and catches up: due 1.0, interval 0.5 and _until 2.2 fire at 1.0, 1.5 and
    // 2.0.
    if (next->second.interval > 0.0)
        next->second.due += next->second.interval;
    else
        m_timers.erase(next);
    call();
    return true;
}

bool RunLoop::Drain()
{
    std::vector<std::function<void()>> posted;
    {
        std::lock_guard<std::mutex> guard(m_postedLock);
        // Swapped out so the calls run without the lock and may post; what they post waits for the
        // next pass.
        posted.swap(m_posted);
    }
    for (const std::function<void()>& call : posted)
        call();
    const double now = Now();
    // A timer that keeps falling due within this pass (a tiny repeating interval) waits for the
    // next one instead of holding the frame.
    std::size_t fired = 0;
    while (fired < 1000 && FireNextTimer(now))
        ++fired;
    for (auto it = m_pumps.begin(); it != m_pumps.end();) {
        const int id = it->first;
        std::function<void()> pump = it->second;
        pump();
        // The pump may have removed itself or others, so the position is found again by id. A pump
        // added meanwhile has a higher id and still runs in this pass.
        it = m_pumps.upper_bound(id);
    }
    return !posted.empty() || fired > 0 || !m_pumps.empty();
}

double RunLoop::Now() const
{
    if (m_manualClock.has_value())
        return *m_manualClock;
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void RunLoop::UseManualClock(std::optional<double> _seconds)
{
    m_manualClock = _seconds;
}

// Leaves the clock manual afterwards. From 0 with a repeating 0.5 timer, advancing 1.2 fires at
// 0.5 and 1.0 and ends at 1.2.
void RunLoop::AdvanceClock(double _seconds)
{
    if (!m_manualClock.has_value())
        m_manualClock = Now();
    const double target = Now() + _seconds;
    auto earliestDue = [this, target]() -> std::optional<double> {
        std::optional<double> earliest;
        for (const auto& [id, timer] : m_timers) {
            if (timer.due <= target && (!earliest || timer.due < *earliest))
                earliest = timer.due;
        }
        return earliest;
    };
    while (const std::optional<double> due = earliestDue()) {
        // Each call sees its own due time as Now; an overdue timer must not turn the clock back.
        if (*due > *m_manualClock)
            m_manualClock = *due;
        FireNextTimer(*due);
    }
    m_manualClock = target;
}

} // namespace Kelvane::Platform
