#pragma once
#include "crosslane/Service.h"
#include "engine/Signals/Signal.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Kelvane::Crosslane_Legacy {

// The device's login to the social network: opening a session with read
// permissions, the access token and what it grants, and closing it. The social
// network creates it and registers it; the registry updates and deletes it.
// Main thread only.
class FBSessionService : public Service {
    KELVANE_SERVICE(FBSessionService, Service)

public:
    enum State : std::int32_t {
        eNoSession = 0,  // no token when the service was made
        eTokenCached = 1, // a token was kept when the service was made
        eOpening = 2,
        eOpen = 3,       // logged in, or the token was renewed
        eFailed = 4,     // an error or a cancelled login
        eClosed = 5,     // logged out
    };

    virtual bool Initialise(const std::string& _appId, const std::string& _text) = 0;
    virtual std::int32_t GetState() const = 0;
    virtual bool HasAccessToken() const = 0;
    // Empty when there is none.
    virtual std::string GetAccessToken() const = 0;
    virtual std::string GetGraphApiVersion() const = 0;
    // False without a token.
    virtual bool HasPermission(const std::string& _permission) const = 0;
    // Passes through eOpening, then ends open or failed when the network answers.
    virtual void Open(const std::vector<std::string>& _readPermissions) = 0;
    // Logs out and emits eClosed, also without a session.
    virtual void Close() = 0;

    // Every new state, in order.
    Signal1<std::int32_t> onStateChanged;
};

} // namespace Kelvane::Crosslane_Legacy
