#pragma once
#include "crosslane/Hivelet/ServiceConfig.h"
#include "crosslane/Hivelet/SessionService.h"
#include "crosslane/Service.h"

#include <memory>

namespace Kelvane::Crosslane_Legacy::Hivelet {

// Hosts the cloud services client in the game: pumps its event queue from the
// frame loop, so every cloud result reaches the game on the main thread, passes
// foreground and background changes on, and keeps the one cloud identity the
// kit's other cloud wrappers are made with.
class HiveletPlatform : public Service {
    KELVANE_SERVICE(HiveletPlatform, Service)

public:
    virtual void Shutdown() = 0;
    // The configuration is not read here: the session service is made from it.
    virtual void Initialise(const ServiceConfig& _config, bool _analytics, const char* _organisation,
                            const char* _application) = 0;
    virtual void SetActive(bool _active) = 0;
    virtual bool EnableSystemLog() = 0;
    virtual bool DisableSystemLog() = 0;
    // Makes the session's cloud session the identity of every later cloud object.
    virtual void SetSession(const std::shared_ptr<SessionService>& _session) = 0;
};

} // namespace Kelvane::Crosslane_Legacy::Hivelet
