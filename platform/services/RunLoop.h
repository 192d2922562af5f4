#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace Kelvane::Platform {

// The main thread's run loop: calls posted from any thread, one-shot and repeating timers, and
// the pumps of other event loops (the web view's), all run on the main thread by Drain, which the
// host calls once a frame. Timers read its clock, the monotonic one unless a test takes a manual
// clock and moves it by hand.
class RunLoop
{
public:
    using TimerId = std::uint64_t;

    // The process's loop; it lives until the process ends.
    static RunLoop& Main();
    // The thread that started the process.
    static bool IsMainThread();

    // Runs the call in a later Drain, in the order posted. Any thread.
    void Post(std::function<void()> _call);
    // Called on the posting thread after every Post, so that a host asleep until its next frame
    // wakes for the call; null stops it. Main thread; the call must be safe from any thread.
    void SetWakeHandler(std::function<void()> _wake);

    // Main thread only. A timer fires in the first Drain (or manual clock move) at or after its
    // time; a repeating one is due again one interval after the time it was due.
    TimerId AddTimer(double _seconds, bool _repeats, std::function<void()> _call);
    // Forgets the timer; harmless for one already fired or cancelled, also from its own call.
    void CancelTimer(TimerId _timer);
    bool HasTimer(TimerId _timer) const { return m_timers.count(_timer) != 0; }

    // Called by every Drain until removed.
    int AddPump(std::function<void()> _pump);
    void RemovePump(int _pump);

    // Posted calls, then due timers, then the pumps; true when a posted call, a timer or a pump
    // ran (a pump's loop, a movie's or a web view's, may have work at any pass).
    bool Drain();

    // Seconds on the loop's clock.
    double Now() const;
    // Seconds from now until the earliest timer is due (0 when one is overdue); nullopt without
    // timers.
    std::optional<double> SecondsUntilNextTimer() const;
    // Tests: the clock stands at _seconds and moves only through AdvanceClock; nullopt goes back
    // to the monotonic clock. Timers keep their due times.
    void UseManualClock(std::optional<double> _seconds);
    // Moves the manual clock, firing each timer due on the way at its own time, in time order.
    void AdvanceClock(double _seconds);

private:
    RunLoop() = default;

    struct Timer
    {
        double due;
        double interval; // 0: one-shot
        std::function<void()> call;
    };
    // Fires the earliest timer due by _until; false when none is.
    bool FireNextTimer(double _until);

    mutable std::mutex m_postedLock;
    std::vector<std::function<void()>> m_posted;
    std::map<TimerId, Timer> m_timers;
    TimerId m_nextTimer = 1;
    std::map<int, std::function<void()>> m_pumps;
    int m_nextPump = 1;
    std::optional<double> m_manualClock;
    std::function<void()> m_wake; // guarded by m_postedLock
};

} // namespace Kelvane::Platform
