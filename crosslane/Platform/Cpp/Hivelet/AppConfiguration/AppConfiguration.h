#pragma once
#include "crosslane/Service.h"
#include "engine/Signals/Signal.h"

#include <cstdint>
#include <string>

namespace Kelvane::Crosslane_Legacy::Hivelet {

// The kit's service for the cloud client's remote app configuration: fetches
// the player's configuration document and reports it, or the failure, on the
// main thread.
class AppConfiguration : public Service {
    KELVANE_SERVICE(AppConfiguration, Service)

public:
    // The fetched document's text, checked and decoded by the cloud client.
    Signal1<const std::string&> onFetched;
    // The cloud app configuration's error code and message.
    Signal2<int32_t, const std::string&> onFetchFailed;

    // Drops the cloud object; a fetch still out is not reported.
    virtual void Destroy() = 0;
    virtual void Fetch() = 0;
    // Makes the cloud object with the platform service's identity.
    virtual void Create() = 0;
};

} // namespace Kelvane::Crosslane_Legacy::Hivelet
