#pragma once
#include "crosslane/TimeService.h"

#include <cstdint>

namespace Kelvane::Crosslane_Legacy::Hivelet {

// The time service synchronised through the cloud client's network time: at
// Start, on request, and every 30 s from update while unsynchronised and online.
// One request is out at a time.
class HiveletTimeService : public TimeService {
    KELVANE_SERVICE(HiveletTimeService, TimeService)

public:
    // Retries a synchronisation at most every 30 s while started, unsynchronised,
    // online and idle.
    void update(float _frameTimeMs) override;

    virtual void Start() = 0;
    virtual void Stop() = 0;
    virtual bool IsNetworkTimeSynced() = 0;
    virtual void FetchNetworkTime() = 0;
    // The network time object's own server seconds; 0 before it synchronised.
    virtual uint64_t GetNetworkTime() = 0;

protected:
    explicit HiveletTimeService(bool _allowAtOnce);

    // The registered connectivity service reports a link.
    static bool IsOnline();
    // The fetch's two endings.
    void OnFetchSucceeded(uint64_t _serverTime);
    void OnFetchFailed();

    bool m_started = false;
    bool m_requestInFlight = false;

private:
    uint32_t m_nextAttemptTime = 0;
};

} // namespace Kelvane::Crosslane_Legacy::Hivelet
