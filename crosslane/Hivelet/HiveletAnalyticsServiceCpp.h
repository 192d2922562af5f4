#pragma once
#include "crosslane/Hivelet/HiveletAnalyticsService.h"

namespace zcs {
class Analytics;
}

namespace Kelvane::Crosslane_Legacy::Hivelet {

// Sends each event through the cloud analytics of the current session. While
// detached the events whose turn comes are dropped unsent.
class HiveletAnalyticsServiceCpp : public HiveletAnalyticsService {
    KELVANE_SERVICE(HiveletAnalyticsServiceCpp, HiveletAnalyticsService)

public:
    using HiveletAnalyticsService::HiveletAnalyticsService;

    void DetachBackend() override { m_analytics = nullptr; }
    // The platform's analytics object of the current session (none without one);
    // it must stay until DetachBackend, which the application calls before it
    // installs another session.
    void AttachBackend() override;
    // The name and, per key, the first value of the key's last parameter; a
    // failure of the cloud analytics is swallowed.
    void LogToBackend(const Event& _event) override;

private:
    zcs::Analytics* m_analytics = nullptr;
};

} // namespace Kelvane::Crosslane_Legacy::Hivelet
