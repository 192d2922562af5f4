#pragma once
#include "crosslane/ServerError.h"
#include "crosslane/Service.h"
#include "engine/Signals/Signal.h"

#include <cstdint>

namespace Kelvane::Crosslane_Legacy {

// The server's clock for timed content, which must not trust the device clock:
// the difference between the two measured at the last synchronisation, and the
// date of the server time then. A variant says how it synchronises.
class TimeService : public Service {
    KELVANE_SERVICE(TimeService, Service)

public:
    // The server time of each successful synchronisation.
    Signal1<uint32_t> onTimeSynced;
    Signal0 onSyncStarted;
    // Null on success.
    Signal1<const ServerError*> onSyncFinished;

    virtual void RequestTime() = 0;
    virtual uint32_t GetNow() const { return m_now; }
    virtual uint32_t GetStartOfWeek() const { return m_startOfWeek; }
    virtual uint32_t GetEndOfWeek() const { return m_endOfWeek; }
    // Day of the year, 0-365.
    virtual uint32_t GetDay() const { return m_day; }
    virtual uint32_t GetWeek() const { return m_week; }
    // 0-11.
    virtual uint32_t GetMonth() const { return m_month; }
    virtual uint32_t GetYear() const { return m_year; }

    // Device time plus the last measured offset; the device time before any
    // synchronisation.
    uint32_t GetServerTime() const;
    int64_t GetOffset() const { return m_offset; }
    // A synchronisation succeeded since the last reset.
    bool IsSynced() const { return m_synced; }

protected:
    // Takes a server time: offset, date fields, synced.
    void SetServerTime(uint32_t _serverTime);
    void ClearSynced() { m_synced = false; }

private:
    int64_t m_offset = 0;
    uint32_t m_now = 0;
    uint32_t m_startOfWeek = 0;
    uint32_t m_endOfWeek = 0;
    uint32_t m_day = 0;
    uint32_t m_week = 0;
    uint32_t m_month = 0;
    uint32_t m_year = 0;
    bool m_synced = false;
};

} // namespace Kelvane::Crosslane_Legacy
