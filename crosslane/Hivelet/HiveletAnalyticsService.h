#pragma once
#include "crosslane/Analytics/AnalyticsService.h"

namespace Kelvane::Crosslane_Legacy::Hivelet {

// The analytics service whose backend is the current cloud session's analytics:
// attached when the application starts its cloud services, detached when it
// stops them.
class HiveletAnalyticsService : public AnalyticsService {
    KELVANE_SERVICE(HiveletAnalyticsService, AnalyticsService)

public:
    using AnalyticsService::AnalyticsService;

    virtual void DetachBackend() = 0;
    virtual void AttachBackend() = 0;
};

} // namespace Kelvane::Crosslane_Legacy::Hivelet
