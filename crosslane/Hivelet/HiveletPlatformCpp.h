#pragma once
#include "crosslane/Hivelet/HiveletPlatform.h"

#include <memory>

namespace zcs {
class Analytics;
class Session;
}

namespace Kelvane::Crosslane_Legacy::Hivelet {

// The platform service over the cloud client's host hooks. Its state is
// process-wide, as there is one platform per process; main thread only.
class HiveletPlatformCpp : public HiveletPlatform {
    KELVANE_SERVICE(HiveletPlatformCpp, HiveletPlatform)

public:
    // Runs the cloud client's host update: the real time since the previous one,
    // at most 0.2 s; the registry's frame time is not used.
    void update(float _frameTimeMs) override;

    // Drops the identity and the objects made with it and terminates the client.
    void Shutdown() override;
    // Starts the cloud client; its last step makes the store's transaction observer
    // watch the process's store (set before, when there is one).
    void Initialise(const ServiceConfig& _config, bool _analytics, const char* _organisation,
                    const char* _application) override;
    void SetActive(bool _active) override;
    bool EnableSystemLog() override;
    bool DisableSystemLog() override;
    // _session must be a SessionServiceCpp; replaces the identity and remakes the
    // network time (and analytics) objects with it.
    void SetSession(const std::shared_ptr<SessionService>& _session) override;

    // The identity; empty before the first SetSession.
    static std::shared_ptr<zcs::Session> GetIdentity();
    // The analytics object of the current session; null with the switch off or before a session.
    static zcs::Analytics* GetAnalytics();
};

} // namespace Kelvane::Crosslane_Legacy::Hivelet
