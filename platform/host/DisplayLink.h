#pragma once

#include <cstdint>

namespace Kelvane::Host {

// When a frame fires: seconds on the host's clock, and the frame period.
struct DisplayLinkTime
{
    double timestamp = 0.0;
    double duration = 0.0;
};

class IDisplayLinkTarget
{
public:
    virtual ~IDisplayLinkTarget() = default;
    virtual void Tick(const DisplayLinkTime& _time) = 0;
};

// Stands in for the display's refresh timer: while started, the host's run loop fires it at
// 60 frames a second and it calls its target once a frame. Paced in a window; offscreen the
// host fires it back to back on a clock of its own that advances one period a frame.
class DisplayLink
{
public:
    static constexpr int kFramesPerSecond = 60;
    static constexpr double kFrameSeconds = 1.0 / kFramesPerSecond;

    // Starts calling _target; the first frame is due at once. Nothing when already running
    // (the first target stays).
    void Start(IDisplayLinkTarget& _target);
    // No more calls until the next Start.
    void Stop();
    bool IsRunning() const { return m_target != nullptr; }

    // Seconds from _now until the next frame is due; 0 when it is due (or overdue).
    double SecondsUntilDue(double _now) const;
    // One frame at _now: schedules the next one period after this one's due time, or one
    // period from now when the loop fell behind by a whole frame (a stall costs frames, never
    // a burst of catch-up frames), then calls the target with _timestamp, the time the frame
    // shows (_now on the host's real clock; the frame's own on a clock stepped by frames).
    void Fire(double _now, double _timestamp);
    // A frame at _now that the target sits out (it has nothing new to show): scheduled as Fire
    // schedules, without the call.
    void Pass(double _now);
    std::uint64_t GetFrameCount() const { return m_frameCount; }

private:
    IDisplayLinkTarget* m_target = nullptr;
    bool m_firstFramePending = false;
    double m_nextDue = 0.0;
    std::uint64_t m_frameCount = 0;
};

} // namespace Kelvane::Host
