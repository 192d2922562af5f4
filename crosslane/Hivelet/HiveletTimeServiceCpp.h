#pragma once
#include "crosslane/Hivelet/HiveletTimeService.h"
#include "engine/Signals/SignalListener.h"

#include <memory>

namespace zcs {
class NetworkTime;
}

namespace Kelvane::Crosslane_Legacy::Hivelet {

// The time service over the cloud client's network time, made with the platform
// service's identity between Start and Stop. One instance per process: the
// network time's results find it through the current-instance pointer.
class HiveletTimeServiceCpp : public HiveletTimeService, public SignalListener {
    KELVANE_SERVICE(HiveletTimeServiceCpp, HiveletTimeService)

public:
    // _allowAtOnce false: the first request from update waits 30 s.
    // _resyncOnActivation: each return to the foreground clears synced and requests.
    HiveletTimeServiceCpp(bool _allowAtOnce, bool _resyncOnActivation);
    ~HiveletTimeServiceCpp() override;

    // Online, with an access token and nothing out: fires onSyncStarted and fetches.
    void RequestTime() override;
    void Start() override;
    void Stop() override;
    bool IsNetworkTimeSynced() override;
    void FetchNetworkTime() override;
    uint64_t GetNetworkTime() override;

private:
    void OnBecameActive();

    std::unique_ptr<zcs::NetworkTime> m_networkTime;
    bool m_resyncOnActivation;
};

} // namespace Kelvane::Crosslane_Legacy::Hivelet
