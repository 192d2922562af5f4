/*
 * Paces frames by due times instead of call times, so small delays do not add up; Fire schedules
 * through Pass before calling its target.
 */
#include "platform/host/DisplayLink.h"

namespace Kelvane::Host {

void DisplayLink::Start(IDisplayLinkTarget& _target)
{
    if (m_target != nullptr)
        return;
    m_target = &_target;
    m_firstFramePending = true;
}

void DisplayLink::Stop()
{
    m_target = nullptr;
}

double DisplayLink::SecondsUntilDue(double _now) const
{
    if (m_firstFramePending || _now >= m_nextDue)
        return 0.0;
    return m_nextDue - _now;
}

void DisplayLink::Pass(double _now)
{
    const double due = m_firstFramePending ? _now : m_nextDue;
    m_firstFramePending = false;
    // With a frame due at 1.000, firing at 1.005 makes the next due at 1.0167, but firing at 1.050
    // makes it 1.0667.
    m_nextDue = _now - due >= kFrameSeconds ? _now + kFrameSeconds : due + kFrameSeconds;
}

void DisplayLink::Fire(double _now, double _timestamp)
{
    if (m_target == nullptr)
        return;
    Pass(_now);
    ++m_frameCount;
    // The target may stop (or stop and restart) the link from inside its frame.
    m_target->Tick(DisplayLinkTime{_timestamp, kFrameSeconds});
}

} // namespace Kelvane::Host
