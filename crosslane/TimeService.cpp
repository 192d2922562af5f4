/*
 * Turns one known server time into an offset from the device clock and adds it on later reads, so
 * the result keeps advancing between synchronisations.
 */
#include "crosslane/TimeService.h"

#include "engine/Core/Time.h"

namespace Kelvane::Crosslane_Legacy {

uint32_t TimeService::GetServerTime() const
{
    return static_cast<uint32_t>(static_cast<int64_t>(uint32_t(Engine::Time::Now())) + m_offset);
}

void TimeService::SetServerTime(uint32_t _serverTime)
{
    m_now = _serverTime;
    // Signed, because the device may be ahead: server 1000 and device 1300 give -300.
    m_offset = static_cast<int64_t>(_serverTime) - static_cast<int64_t>(uint32_t(Engine::Time::Now()));
    const Engine::Time::Date date = Engine::Time::GetDate(Engine::Time(_serverTime));
    m_day = date.m_dayOfYear;
    m_month = static_cast<uint32_t>(date.m_month);
    m_year = date.m_year;
    m_synced = true;
}

} // namespace Kelvane::Crosslane_Legacy
